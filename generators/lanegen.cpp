// lanegen: writes, for one ISA and one precision, the masked vector-ABI
// variant of every function: a wrapper that takes a mask after the arguments
// of the unmasked function and calls it, with a weak alias under the masked
// finite-math name for the shapes that have one. The sign of the width picks
// the precision.

#include <cstdio>
#include <string>
#include <string_view>

#include "args.h"
#include "exit_status.h"
#include "generator.h"
#include "names.h"
#include "output.h"
#include "vabi_names.h"

namespace tolva {
namespace {

constexpr const char* toolName = "lanegen";

void printUsage(std::FILE* err, const char* invokedAs) {
  std::fprintf(err, "\nUsage : %s <isa> <Mangled ISA> <Vector width>\n\n", invokedAs);
  std::fprintf(err, "This program generates an include file defining masked functions.\n");
}

// The C words of one precision, as the including source defines them.
struct PrecisionTexts {
  const char* vfpname;    // floating vector
  const char* vintname;   // integer vector
  const char* scalar;     // one element
  const char* pointer;    // pointer to elements, the second parameter of the modf shape
  const char* laneCount;  // the macro that gives the number of lanes
  const char* maskAnd;    // the operation that applies a mask of this lane width
  // The mask is stored as 32-bit entries, so a double lane i covers entries
  // 2i and 2i+1 and is read at the first of them.
  const char* maskEntry;
};

// clang-format off
constexpr PrecisionTexts doubleTexts = {"vdouble", "vint",  "double", "double *", "VECTLENDP", "vand_vm_vo64_vm", "i*2"};
constexpr PrecisionTexts singleTexts = {"vfloat",  "vint2", "float",  "float *",  "VECTLENSP", "vand_vm_vo32_vm", "i"};
// clang-format on

const PrecisionTexts& textsOf(Precision precision) { return precision == Precision::dp ? doubleTexts : singleTexts; }

enum class Type { vector, intVector, pointer };
enum class Form { wrapper, wrapperAndAlias, sincosBlock };

struct Shape {
  Form form;
  Type result;
  Type params[3];
  int paramCount;
};

// clang-format off
// Indexed by funcType. The sincos shape returns nothing and stores its two
// results through pointers, so its wrapper is a block of its own that picks
// the active lanes itself.
constexpr Shape shapes[vectorAbiShapeCount] = {
  /* 0 */ {Form::wrapperAndAlias, Type::vector,    {Type::vector},                             1},
  /* 1 */ {Form::wrapperAndAlias, Type::vector,    {Type::vector, Type::vector},               2},
  /* 2 */ {Form::sincosBlock,     Type::vector,    {},                                         0},  // spelt out by its block
  /* 3 */ {Form::wrapper,         Type::vector,    {Type::vector, Type::intVector},            2},
  /* 4 */ {Form::wrapper,         Type::intVector, {Type::vector},                             1},
  /* 5 */ {Form::wrapper,         Type::vector,    {Type::vector, Type::vector, Type::vector}, 3},
  /* 6 */ {Form::wrapperAndAlias, Type::vector,    {Type::vector, Type::pointer},              2},
};
// clang-format on

struct Run {
  Precision precision;
  VectorAbiTarget target;
};

// A negative width selects single precision, and the length field is then the
// text after its first character, the sign.
Run runFrom(char** argv) {
  const char* width = argv[3];
  const bool single = readWidth(width) < 0;
  const std::string_view length = single ? std::string_view(width + 1) : std::string_view(width);
  return Run{single ? Precision::sp : Precision::dp, VectorAbiTarget{argv[2], vectorLengthField(argv[1], length)}};
}

struct RowNames {
  std::string unmasked;      // called, and the target of the alias
  std::string masked;        // the wrapper
  std::string maskedFinite;  // the alias
};

RowNames rowNames(const Run& run, const funcSpec& row) {
  return RowNames{
      vectorAbiName(VectorAbiVariant::unmasked, run.target, row, run.precision),
      vectorAbiName(VectorAbiVariant::masked, run.target, row, run.precision),
      vectorAbiName(VectorAbiVariant::maskedFinite, run.target, row, run.precision),
  };
}

const char* typeName(Type type, const PrecisionTexts& texts) {
  switch (type) {
    case Type::vector: return texts.vfpname;
    case Type::intVector: return texts.vintname;
    case Type::pointer: return texts.pointer;
  }
  return "";
}

void emitWrapper(Output& out, const Shape& shape, const PrecisionTexts& texts, const RowNames& names) {
  const char* result = typeName(shape.result, texts);
  const char* masked = names.masked.c_str();
  const char* unmasked = names.unmasked.c_str();
  const char* p0 = typeName(shape.params[0], texts);
  const char* p1 = typeName(shape.params[1], texts);
  const char* p2 = typeName(shape.params[2], texts);
  switch (shape.paramCount) {
    case 1: out.print("EXPORT CONST %s %s(%s a0, vopmask m) { return %s(a0); }\n", result, masked, p0, unmasked); break;
    case 2:
      out.print("EXPORT CONST %s %s(%s a0, %s a1, vopmask m) { return %s(a0, a1); }\n", result, masked, p0, p1,
                unmasked);
      break;
    case 3:
      out.print("EXPORT CONST %s %s(%s a0, %s a1, %s a2, vopmask m) { return %s(a0, a1, a2); }\n", result, masked, p0,
                p1, p2, unmasked);
      break;
  }
}

// The alias of the one-vector shape has always been declared without the mask
// parameter; the two-parameter shapes list it.
void emitAlias(Output& out, const Shape& shape, const PrecisionTexts& texts, const RowNames& names) {
  const char* result = typeName(shape.result, texts);
  const char* finite = names.maskedFinite.c_str();
  const char* unmasked = names.unmasked.c_str();
  const char* p0 = typeName(shape.params[0], texts);
  const char* p1 = typeName(shape.params[1], texts);
  switch (shape.paramCount) {
    case 1:
      out.print("EXPORT CONST %s %s(%s) __attribute__((weak, alias(\"%s\")));\n", result, finite, p0, unmasked);
      break;
    case 2:
      out.print("EXPORT CONST %s %s(%s, %s, vopmask) __attribute__((weak, alias(\"%s\")));\n", result, finite, p0, p1,
                unmasked);
      break;
  }
}

// The unmasked function stores every lane; the wrapper stores the results of
// the active lanes one after another, in lane order. The scalable ISA has
// masked stores of its own and only forwards.
void emitSincosBlock(Output& out, const PrecisionTexts& texts, const RowNames& names) {
  const char* masked = names.masked.c_str();
  const char* unmasked = names.unmasked.c_str();
  out.print("#ifndef ENABLE_SVE\n");
  out.print("EXPORT void %s(%s a0, %s *a1, %s *a2, vopmask m) {\n", masked, texts.vfpname, texts.scalar, texts.scalar);
  out.print("  %s s[%s], c[%s];\n", texts.scalar, texts.laneCount, texts.laneCount);
  out.print("  int32_t mbuf[VECTLENSP];\n");
  out.print("  %s(a0, s, c);\n", unmasked);
  out.print("  vstoreu_v_p_vi2(mbuf, vcast_vi2_vm(%s(m, vcast_vm_i_i(-1, -1))));\n", texts.maskAnd);
  out.print("  for(int i=0;i<%s;i++) {\n", texts.laneCount);
  out.print("    if (mbuf[%s]) { *a1++ = s[i]; *a2++ = c[i]; }\n", texts.maskEntry);
  out.print("  }\n");
  out.print("}\n");
  out.print("#else /* ENABLE_SVE */\n");
  out.print("EXPORT void %s(%s a0, %s *a1, %s *a2, vopmask m) {   return %s(a0, a1, a2); }\n", masked, texts.vfpname,
            texts.scalar, texts.scalar, unmasked);
  out.print("#endif/* ENABLE_SVE */\n");
}

void emitRow(Output& out, const Run& run, const funcSpec& row) {
  if (!hasVectorAbiName(row, run.precision)) return;
  const Shape& shape = shapes[row.funcType];
  const PrecisionTexts& texts = textsOf(run.precision);
  const RowNames names = rowNames(run, row);
  switch (shape.form) {
    case Form::wrapper: emitWrapper(out, shape, texts, names); break;
    case Form::wrapperAndAlias:
      emitWrapper(out, shape, texts, names);
      emitAlias(out, shape, texts, names);
      break;
    case Form::sincosBlock: emitSincosBlock(out, texts, names); break;
  }
}

}  // namespace

int lanegenMain(int argc, char** argv, std::FILE* output, std::FILE* err) {
  Output out(output);
  if (argc < 4) {
    printUsage(err, invokedName(argc, argv, toolName));
    return exitFailure;
  }
  const Run run = runFrom(argv);
  for (const funcSpec& row : catalogueRows()) emitRow(out, run, row);
  return out.finish(toolName, err);
}

}  // namespace tolva
