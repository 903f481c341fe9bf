#include "vabi_names.h"

#include <array>

#include "strformat.h"

namespace tolva {
namespace {

// The parameters after the mask and length, indexed by funcType: "v" for a
// vector, "l" and the element size for a pointer that advances by one element
// per lane. The return value is not encoded.
// clang-format off
constexpr std::array<const char*, vectorAbiShapeCount> vparameterStrDP = {
  "v", "vv", "vl8l8", "vv", "v", "vvv", "vl8",
};
constexpr std::array<const char*, vectorAbiShapeCount> vparameterStrSP = {
  "v", "vv", "vl4l4", "vv", "v", "vvv", "vl4",
};
// clang-format on

bool hasParameterString(const funcSpec& row) { return row.funcType >= 0 && row.funcType < vectorAbiShapeCount; }

const char* parameterString(const funcSpec& row, Precision precision) {
  const auto& table = precision == Precision::dp ? vparameterStrDP : vparameterStrSP;
  return table.at(static_cast<std::size_t>(row.funcType));
}

// Bounds under 2.0 ULP, and exact functions, go untagged.
std::string accuracyTag(const funcSpec& row) { return row.ulp >= 20 ? strformat("_u%d", row.ulp) : std::string(); }

bool isMasked(VectorAbiVariant variant) {
  return variant == VectorAbiVariant::masked || variant == VectorAbiVariant::maskedFinite;
}

bool isFinite(VectorAbiVariant variant) {
  return variant == VectorAbiVariant::unmaskedFinite || variant == VectorAbiVariant::maskedFinite;
}

}  // namespace

std::string_view vectorLengthField(std::string_view isa, std::string_view width) {
  return isa == "sve" ? std::string_view("x") : width;
}

bool hasVectorAbiName(const funcSpec& row, Precision precision) {
  return (row.flags & FLAG_NO_VECTOR_ABI) == 0 && existsIn(row, precision) && hasParameterString(row);
}

std::string vectorAbiName(VectorAbiVariant variant, const VectorAbiTarget& target, const funcSpec& row,
                          Precision precision) {
  std::string name = "_ZGV";
  name += target.isaLetter;
  name += isMasked(variant) ? "M" : "N";
  name += target.vectorLength;
  name += parameterString(row, precision);
  name += '_';
  if (isFinite(variant)) name += "__";
  name += row.name;
  name += floatMark(precision);
  if (isFinite(variant)) name += "_finite";
  if (variant != VectorAbiVariant::unmaskedFinite) name += accuracyTag(row);
  return name;
}

}  // namespace tolva
