// One ISA's part of the public header: behind the macro that enables the
// ISA, the pair type and the declarations of every function, first in double
// precision, then in single precision.

#include <cstring>
#include <string>

#include "hdrgen.h"
#include "shapes.h"
#include "widths.h"

namespace tolva {
namespace {

struct VectorType {
  const char* name;      // as it stands where it is a type
  std::string pairType;  // the pair of two of them, an identifier
};

struct Declarations {
  BuildNames build;
  PerPrecision<VectorType> vector;
  const char* vint;
  const char* guardMacro;
  bool svePairs;  // pairs are the SVE tuple types, not structures
};

constexpr PerPrecision<const char*> sveTupleType{"svfloat64x2_t", "svfloat32x2_t"};

void emitPairTypedef(Output& out, const Declarations& decl, Precision precision) {
  const VectorType& type = decl.vector[precision];
  const char* pair = type.pairType.c_str();
  out.print("#ifndef %s_DEFINED\n", pair);
  if (decl.svePairs) {
    out.print("typedef %s %s;\n", sveTupleType[precision], pair);
  } else {
    out.print("typedef struct {\n");
    out.print("  %s x, y;\n", type.name);
    out.print("} %s;\n", pair);
  }
  out.print("#define %s_DEFINED\n", pair);
  out.print("#endif\n");
}

std::string spell(Operand operand, const Declarations& decl, Precision precision) {
  switch (operand) {
    case Operand::vector: return decl.vector[precision].name;
    case Operand::intVector: return decl.vint;
    case Operand::pair: return decl.vector[precision].pairType;
    case Operand::integer: return "int";
    case Operand::pointer: return "void *";
    case Operand::elementPointer:
    case Operand::nothing: break;  // vector-ABI forms only
  }
  return {};
}

void emitDeclaration(Output& out, const Declarations& decl, const Prototype& prototype, Precision precision,
                     const std::string& name) {
  const std::string result = spell(prototype.result, decl, precision);
  // A pointer result is written as C declares it: void *name.
  const char* space = prototype.result == Operand::pointer ? "" : " ";
  const std::string params = parameterList(
      prototype, [&](Operand operand) { return spell(operand, decl, precision); }, false);
  out.print("IMPORT CONST %s%s%s(%s);\n", result.c_str(), space, name.c_str(), params.c_str());
}

// Each function is declared under its plain name and then under the name
// with the atr prefix, except the int shapes in double precision, which have
// no prefixed twin there.
void emitDeclarations(Output& out, const Declarations& decl, Precision precision) {
  for (const funcSpec& row : catalogueRows()) {
    const PrototypeShape* shape = shapeOf(row);
    if (shape == nullptr || (precision == Precision::sp && !shape->declaredInSinglePrecision)) continue;
    const std::string tag = declaredTag(row);
    emitDeclaration(out, decl, shape->exported, precision, decl.build.name("", row, precision, tag));
    if (shape->exported.handlesVectors() || precision == Precision::sp)
      emitDeclaration(out, decl, shape->exported, precision, decl.build.name(decl.build.prefix, row, precision, tag));
  }
}

void emitPrecisionSection(Output& out, const Declarations& decl, Precision precision) {
  out.print("\n");
  emitPairTypedef(out, decl, precision);
  out.print("\n");
  emitDeclarations(out, decl, precision);
}

Declarations declarationsFrom(Arguments args) {
  const char* isa = args.size() == 9 ? args[8] : nullptr;
  const std::string_view isaName = isa != nullptr ? isa : "";
  const BuildNames build{atrPrefix(args[0]), {widthInNames(isaName, args[1]), widthInNames(isaName, args[2])}, isa};
  return Declarations{
      .build = build,
      .vector = {{args[3], pairTypeName(args[3])}, {args[4], pairTypeName(args[4])}},
      .vint = args[5],
      .guardMacro = args[7],
      .svePairs = std::strcmp(args[7], "__ARM_FEATURE_SVE") == 0,
  };
}

}  // namespace

// A vdouble type of "-" leaves out the double-precision section, for an ISA
// that has no double-precision vectors.
void emitPrototypeHeader(Output& out, Arguments args) {
  const Declarations decl = declarationsFrom(args);
  out.print("#ifdef %s\n", decl.guardMacro);
  if (std::strcmp(decl.vector.dp.name, "-") != 0) emitPrecisionSection(out, decl, Precision::dp);
  emitPrecisionSection(out, decl, Precision::sp);
  out.print("#endif\n");
}

}  // namespace tolva
