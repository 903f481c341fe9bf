// lanegen: writes the masked vector-ABI variant of every function of one
// precision, each calling the unmasked variant, with weak aliases under the
// masked finite-math names.

#include "lanegen.h"

#include <string>
#include <string_view>

#include "generator.h"
#include "names.h"
#include "shapes.h"
#include "vabi_names.h"
#include "widths.h"

namespace tolva {
namespace {

// The C words of one precision, as the including source defines them.
struct PrecisionTexts {
  const char* vector;
  const char* intVector;
  const char* element;
  const char* elementPointer;
  const char* laneCount;  // the macro that gives the number of lanes
  const char* maskAnd;    // the operation that applies a mask of this lane width
  // The mask is stored as 32-bit entries, so a double lane i covers entries
  // 2i and 2i+1 and is read at the first of them.
  const char* maskEntry;
};

// clang-format off
constexpr PerPrecision<PrecisionTexts> precisionTexts{
  {"vdouble", "vint",  "double", "double *", "VECTLENDP", "vand_vm_vo64_vm", "i*2"},
  {"vfloat",  "vint2", "float",  "float *",  "VECTLENSP", "vand_vm_vo32_vm", "i"},
};
// clang-format on

struct MaskedBuild {
  Precision precision;
  VectorAbiTarget target;
};

MaskedBuild maskedBuildFrom(Arguments args) {
  const SignedWidth width = readSignedWidth(args[2]);
  return MaskedBuild{width.precision, VectorAbiTarget{args[1], widthInNames(args[0], width.lengthText)}};
}

struct RowNames {
  std::string unmasked;      // called, and the target of the alias
  std::string masked;        // the wrapper
  std::string maskedFinite;  // the alias
};

RowNames rowNames(const MaskedBuild& build, const funcSpec& row) {
  return RowNames{
      vectorAbiName(VectorAbiVariant::unmasked, build.target, row, build.precision),
      vectorAbiName(VectorAbiVariant::masked, build.target, row, build.precision),
      vectorAbiName(VectorAbiVariant::maskedFinite, build.target, row, build.precision),
  };
}

std::string spell(Operand operand, const PrecisionTexts& texts) {
  switch (operand) {
    case Operand::vector: return texts.vector;
    case Operand::intVector: return texts.intVector;
    case Operand::elementPointer: return texts.elementPointer;
    case Operand::pair:
    case Operand::integer:
    case Operand::pointer:
    case Operand::nothing: break;  // no masked form has these
  }
  return {};
}

void emitWrapper(Output& out, const Prototype& form, const PrecisionTexts& texts, const RowNames& names) {
  const auto spelt = [&](Operand operand) { return spell(operand, texts); };
  out.print("EXPORT CONST %s %s(%s, vopmask m) { return %s(%s); }\n", spell(form.result, texts).c_str(),
            names.masked.c_str(), parameterList(form, spelt, true).c_str(), names.unmasked.c_str(),
            argumentList(form).c_str());
}

// The alias of a one-parameter function is declared without the mask
// parameter; those of more parameters list it.
void emitAlias(Output& out, const Prototype& form, const PrecisionTexts& texts, const RowNames& names,
               const std::string& target) {
  std::string params = parameterList(
      form, [&](Operand operand) { return spell(operand, texts); }, false);
  if (form.arity > 1) params += ", vopmask";
  out.print("EXPORT CONST %s %s(%s) __attribute__((weak, alias(\"%s\")));\n", spell(form.result, texts).c_str(),
            names.maskedFinite.c_str(), params.c_str(), target.c_str());
}

// The C text of a masked wrapper that stores the results of the active lanes
// only, for a shape whose function stores results through pointers.
struct StoringWrapper {
  std::string signature;  // the wrapper's return type, name and parameters
  std::string buffers;    // the arrays that the unmasked function stores every lane into
  std::string call;       // the call of the unmasked function
  std::string stores;     // what an active lane i copies into the caller's arrays
  bool returnsResult;     // the wrapper returns the call's result r
};

// A function that stores its results through pointers stores every lane; its
// masked variant stores the results of the active lanes only, each at its
// lane's own place, and leaves the places of the other lanes alone, as a
// caller of the vector ABI expects: those places may lie past the end of the
// caller's array. The scalable ISA has masked stores of its own and only
// forwards, in the line that follows this block.
void emitLaneByLaneStores(Output& out, const PrecisionTexts& texts, const StoringWrapper& wrapper) {
  out.print("#ifndef ENABLE_SVE\n");
  out.print("EXPORT %s {\n", wrapper.signature.c_str());
  out.print("  %s;\n", wrapper.buffers.c_str());
  out.print("  int32_t mbuf[VECTLENSP];\n");
  out.print("  %s;\n", wrapper.call.c_str());
  out.print("  vstoreu_v_p_vi2(mbuf, vcast_vi2_vm(%s(m, vcast_vm_i_i(-1, -1))));\n", texts.maskAnd);
  out.print("  for(int i=0;i<%s;i++) {\n", texts.laneCount);
  out.print("    if (mbuf[%s]) %s\n", texts.maskEntry, wrapper.stores.c_str());
  out.print("  }\n");
  if (wrapper.returnsResult) out.print("  return r;\n");
  out.print("}\n");
  out.print("#else /* ENABLE_SVE */\n");
}

// The sincos shape: two result arrays, no result of its own.
void emitSincosBlock(Output& out, const Prototype& form, const PrecisionTexts& texts, const RowNames& names) {
  const char* masked = names.masked.c_str();
  const char* unmasked = names.unmasked.c_str();
  // The pointers declared as C declares them, the star with the name.
  const std::string params = declaredParameters(form, [&](Operand operand, const std::string& name) {
    std::string parameter = operand == Operand::elementPointer ? texts.element : spell(operand, texts);
    parameter += operand == Operand::elementPointer ? " *" : " ";
    parameter += name;
    return parameter;
  });
  const std::string signature = "void " + names.masked + "(" + params + ", vopmask m)";
  const std::string buffers = std::string(texts.element) + " s[" + texts.laneCount + "], c[" + texts.laneCount + "]";
  emitLaneByLaneStores(out, texts,
                       {signature, buffers, names.unmasked + "(a0, s, c)", "{ a1[i] = s[i]; a2[i] = c[i]; }", false});
  out.print("EXPORT void %s(%s, vopmask m) {   return %s(%s); }\n", masked, params.c_str(), unmasked,
            argumentList(form).c_str());
  out.print("#endif/* ENABLE_SVE */\n");
}

// The modf shape: one result array beside the returned result. The storing
// wrapper writes memory, so it is not CONST.
void emitModfBlock(Output& out, const Prototype& form, const PrecisionTexts& texts, const RowNames& names) {
  const auto spelt = [&](Operand operand) { return spell(operand, texts); };
  const std::string vector = texts.vector;
  const std::string signature = vector + " " + names.masked + "(" + parameterList(form, spelt, true) + ", vopmask m)";
  const std::string buffers = std::string(texts.element) + " p[" + texts.laneCount + "]";
  emitLaneByLaneStores(out, texts,
                       {signature, buffers, vector + " r = " + names.unmasked + "(a0, p)", "a1[i] = p[i];", true});
  emitWrapper(out, form, texts, names);
  out.print("#endif/* ENABLE_SVE */\n");
}

void emitRow(Output& out, const MaskedBuild& build, const funcSpec& row) {
  if (!hasVectorAbiName(row, build.precision)) return;
  const Prototype& form = *shapeOf(row)->vectorAbi;
  const PrecisionTexts& texts = precisionTexts[build.precision];
  const RowNames names = rowNames(build, row);
  if (form.result == Operand::nothing) {
    emitSincosBlock(out, form, texts, names);
    return;
  }
  // The finite name of a shape that stores through a pointer aliases the
  // masked wrapper, so that it too leaves the inactive lanes' places alone.
  const bool stores = form.uses(Operand::elementPointer);
  if (stores)
    emitModfBlock(out, form, texts, names);
  else
    emitWrapper(out, form, texts, names);
  if (shapeOf(row)->maskedFiniteAlias) emitAlias(out, form, texts, names, stores ? names.masked : names.unmasked);
}

void emit(Output& out, Arguments args) {
  const MaskedBuild build = maskedBuildFrom(args);
  for (const funcSpec& row : catalogueRows()) emitRow(out, build, row);
}

}  // namespace

const GeneratorCommand lanegenCommand{lanegenCommandLine, nullptr, emit};

}  // namespace tolva
