/*
 * Works out which vector variants a simd directive yields, and whether a variant's operands each
 * fit one register. Operands are first reduced to lanes with a bit size, and the other functions
 * compare those sizes with the ISA's register widths. directiveClones drops refused forms, then
 * sizes its clones by one characteristic lane; splitOperand later checks every operand of a given
 * clone.
 */
#include "simd_clones.h"

#include <algorithm>
#include <iterator>

namespace tolva {
namespace {

// An operand as the clones pass it: lanes of a width and kind in vector
// registers, or, for a pointer, one linear value.
struct Lane {
  bool integer;
  bool pointer;
  int bits;
};

std::optional<Lane> laneOf(Operand operand, Precision precision) {
  switch (operand) {
    case Operand::vector: return Lane{false, false, elementSize[precision] * 8};
    case Operand::intVector: return Lane{true, false, 32};
    case Operand::elementPointer: return Lane{false, true, 64};
    case Operand::nothing:
    case Operand::pair:
    case Operand::integer:
    case Operand::pointer: break;  // no vector-ABI form has these
  }
  return std::nullopt;
}

// The result's lane, if it has one, comes before those of the parameters; operands without a
// vector-ABI lane are skipped.
std::vector<Lane> lanesOf(const Prototype& form, Precision precision) {
  std::vector<Lane> lanes;
  if (const auto result = laneOf(form.result, precision)) lanes.push_back(*result);
  for (const Operand operand : form.parameters())
    if (const auto lane = laneOf(operand, precision)) lanes.push_back(*lane);
  return lanes;
}

// The result, or the first parameter of a function that returns nothing.
Lane characteristicLane(const Prototype& form, Precision precision) {
  // value_or evaluates its argument even when the result has a lane, so the form needs a first
  // parameter that laneOf accepts.
  return laneOf(form.result, precision).value_or(*laneOf(form.parameters().front(), precision));
}

int registerBits(const VectorIsa& isa, const Lane& lane) { return lane.integer ? isa.integerBits : isa.floatingBits; }

}  // namespace

const VectorIsa* vectorIsa(char letter) {
  const auto* found = std::ranges::find(vectorIsas, letter, &VectorIsa::letter);
  return found != std::end(vectorIsas) ? found : nullptr;
}

bool refusesForm(const Architecture& architecture, const Prototype& form, Precision precision) {
  if (!architecture.equalSizesOnly) return false;
  const std::vector<Lane> lanes = lanesOf(form, precision);
  return std::ranges::any_of(lanes, [&](const Lane& lane) { return lane.bits != lanes.front().bits; });
}

std::vector<Clone> directiveClones(const Prototype& form, Precision precision, std::span<const VectorIsa* const> isas,
                                   std::optional<int> simdlen) {
  std::vector<Clone> clones;
  // The first ISA's architecture decides for the whole list, so the list must not mix
  // architectures.
  if (isas.empty() || refusesForm(*isas.front()->architecture, form, precision)) return clones;
  const Lane characteristic = characteristicLane(form, precision);
  for (const VectorIsa* isa : isas) {
    if (simdlen) {
      // Eight double lanes take 512 bits: x86-64's 128-bit ISA still gets the clone, while AArch64
      // gets none.
      if (isa->architecture->vectorsInPieces || *simdlen * characteristic.bits <= registerBits(*isa, characteristic))
        clones.push_back({isa, *simdlen});
      continue;
    }
    const int lanes = registerBits(*isa, characteristic) / characteristic.bits;
    clones.push_back({isa, lanes});
    // Floats in 128 bits give clones of 4 and 2 lanes; a single lane is not halved, which would
    // give zero.
    if (isa->architecture->halfVectors && lanes > 1) clones.push_back({isa, lanes / 2});
  }
  return clones;
}

std::string splitOperand(const Clone& clone, const Prototype& form, Precision precision) {
  for (const Lane& lane : lanesOf(form, precision)) {
    const int bits = registerBits(*clone.isa, lane);
    // With 8 lanes for 'c', floats fill one 256-bit register, but 32-bit integers need two of 128
    // bits.
    if (lane.pointer || clone.lanes * lane.bits <= bits) continue;
    const char* kind = lane.integer ? "int" : elementSize[precision] == 8 ? "double" : "float";
    return std::string("passes its ")
        .append(std::to_string(clone.lanes))
        .append(" ")
        .append(kind)
        .append(" lanes in ")
        .append(std::to_string(clone.lanes * lane.bits / bits))
        .append(" registers of ")
        .append(std::to_string(bits))
        .append(" bits");
  }
  return {};
}

}  // namespace tolva
