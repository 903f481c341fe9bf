// selgen: writes the dispatcher table, one DISPATCH_ macro line per function
// and precision, each listing that function's build for every ISA given.

#include "selgen.h"

#include <string>

#include "generator.h"
#include "names.h"
#include "shapes.h"
#include "widths.h"

namespace tolva {
namespace {

struct DispatchTable {
  PerPrecision<std::string> width;  // read as numbers, printed as they read
  PerPrecision<const char*> vector;
  const char* vint;
  Arguments isas;  // in command-line order
};

// The macro spells the shape, result first: DISPATCH_vf_vf_vi for V f(V, I).
const char* macroLetters(Operand operand) {
  switch (operand) {
    case Operand::vector: return "vf";
    case Operand::pair: return "vf2";
    case Operand::intVector: return "vi";
    case Operand::integer: return "i";
    case Operand::pointer: return "p";
    case Operand::elementPointer:
    case Operand::nothing: break;  // vector-ABI forms only
  }
  return "";
}

std::string macroName(const Prototype& prototype) {
  std::string macro = "DISPATCH_";
  macro += macroLetters(prototype.result);
  for (const Operand operand : prototype.parameters()) {
    macro += '_';
    macro += macroLetters(operand);
  }
  return macro;
}

// The types the macro needs to define the dispatcher: the vector type, then
// the pair type of a pair result, then the integer vector of a shape that
// has one. The int shapes need none.
std::string headTypes(const Prototype& prototype, const DispatchTable& table, Precision precision) {
  if (!prototype.handlesVectors()) return {};
  const char* vector = table.vector[precision];
  std::string head = std::string(vector) + ", ";
  if (prototype.result == Operand::pair) head += pairTypeName(vector) + ", ";
  if (prototype.uses(Operand::intVector)) head += std::string(table.vint) + ", ";
  return head;
}

void emitLine(Output& out, const DispatchTable& table, const Prototype& prototype, const funcSpec& row,
              Precision precision) {
  const std::string& width = table.width[precision];
  const std::string tag = declaredTag(row);
  const std::string stem = exportStem(row, precision, width, tag);
  out.print("%s(%s%s, pnt_%s, disp_%s", macroName(prototype).c_str(), headTypes(prototype, table, precision).c_str(),
            exportedName("", row, precision, width, tag, nullptr).c_str(), stem.c_str(), stem.c_str());
  for (const char* isa : table.isas) out.print(", %s", exportedName("", row, precision, width, tag, isa).c_str());
  out.print(")\n");
}

// The int shapes are listed single precision first.
void emitRow(Output& out, const DispatchTable& table, const funcSpec& row) {
  const PrototypeShape* shape = shapeOf(row);
  if (shape == nullptr) return;
  const auto emitIn = [&](Precision precision) {
    if (existsIn(row, precision)) emitLine(out, table, shape->exported, row, precision);
  };
  if (!shape->exported.handlesVectors()) {
    emitIn(Precision::sp);
    emitIn(Precision::dp);
    return;
  }
  emitIn(Precision::dp);
  if (shape->declaredInSinglePrecision) emitIn(Precision::sp);
}

void emit(Output& out, Arguments args) {
  const DispatchTable table{
      .width = {std::to_string(readWidth(args[0])), std::to_string(readWidth(args[1]))},
      .vector = {args[2], args[3]},
      .vint = args[4],
      .isas = args.subspan(5),
  };
  for (const funcSpec& row : catalogueRows()) emitRow(out, table, row);
}

}  // namespace

const GeneratorCommand selgenCommand{selgenCommandLine, nullptr, emit};

}  // namespace tolva
