// hdrgen: writes the rename header that maps the library's internal function
// names to one build's exported names, or the part of the public header that
// declares one ISA build's functions. The number of arguments picks the mode.

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "args.h"
#include "exit_status.h"
#include "generator.h"
#include "names.h"
#include "output.h"

namespace tolva {
namespace {

constexpr const char* toolName = "hdrgen";

void printUsage(std::FILE* err, const char* invokedAs) {
  std::fprintf(err,
               "Generate a header for renaming functions\n"
               "Usage : %s <atr prefix> <DP width> <SP width> [<isa>]\n"
               "\n"
               "Generate a part of header for library functions\n"
               "Usage : %s <atr prefix> <DP width> <SP width> <vdouble type> <vfloat type> <vint type> "
               "<vint2 type> <Macro to enable> [<isa>]\n"
               "\n",
               invokedAs, invokedAs);
}

enum class Mode { usage, rename, prototype };

// Three or four arguments rename; eight or more declare, the ninth being the
// ISA only when it is the last one.
Mode modeFor(int argumentCount) {
  if (argumentCount == 3 || argumentCount == 4) return Mode::rename;
  if (argumentCount >= 8) return Mode::prototype;
  return Mode::usage;
}

// What one invocation names: the exported names of one build.
struct Build {
  const char* prefix;  // the atr prefix of the variant build
  const char* widthDP;
  const char* widthSP;
  const char* isa;  // null when the names carry no ISA part

  [[nodiscard]] const char* width(Precision precision) const { return precision == Precision::dp ? widthDP : widthSP; }
  [[nodiscard]] std::string name(std::string_view variant, const funcSpec& row, Precision precision,
                                 std::string_view tag) const {
    return exportedName(variant, row, precision, width(precision), tag, isa);
  }
};

// A lone "-" stands for the empty prefix, which a build system cannot pass.
const char* atrPrefix(const char* argument) { return std::strcmp(argument, "-") == 0 ? "" : argument; }

// ---- Rename header ---------------------------------------------------------

// One pass of x macros over the table; with y macros, each x line is followed
// by the y line that names the prefixed variant.
void emitRenamePass(Output& out, const Build& build, Precision precision, const char* xVariant, bool withY) {
  for (const funcSpec& row : catalogueRows()) {
    const std::string stem = internalStem(row, precision);
    const std::string tag = exportTag(row);
    out.print("#define x%s %s\n", stem.c_str(), build.name(xVariant, row, precision, tag).c_str());
    if (withY) out.print("#define y%s %s\n", stem.c_str(), build.name(build.prefix, row, precision, tag).c_str());
  }
}

void emitRenameHeader(Output& out, const Build& build) {
  out.print("#ifndef DETERMINISTIC\n\n");
  emitRenamePass(out, build, Precision::dp, "", true);
  out.print("\n");
  emitRenamePass(out, build, Precision::sp, "", true);
  out.print("\n#else //#ifndef DETERMINISTIC\n\n");
  emitRenamePass(out, build, Precision::dp, build.prefix, false);
  out.print("\n");
  emitRenamePass(out, build, Precision::sp, build.prefix, false);
  out.print("\n#endif // #ifndef DETERMINISTIC\n");
}

// ---- Prototype header ------------------------------------------------------

// A copy of a type name fit to stand inside an identifier.
std::string escapeSpace(std::string_view typeName) {
  std::string escaped(typeName);
  for (char& c : escaped)
    if (c == ' ') c = '_';
  return escaped;
}

struct VectorType {
  const char* name;     // as it stands where it is a type
  std::string escaped;  // as it stands inside an identifier
};

struct Declarations {
  Build build;
  VectorType vdouble;
  VectorType vfloat;
  const char* vint;
  const char* guardMacro;
  bool svePairs;  // pairs are the SVE tuple types, not structures

  [[nodiscard]] const VectorType& vector(Precision precision) const {
    return precision == Precision::dp ? vdouble : vfloat;
  }
};

void emitPairTypedef(Output& out, const Declarations& decl, Precision precision) {
  const VectorType& type = decl.vector(precision);
  const char* escaped = type.escaped.c_str();
  out.print("#ifndef Tolva_%s_2_DEFINED\n", escaped);
  if (decl.svePairs) {
    out.print("typedef %s Tolva_%s_2;\n", precision == Precision::dp ? "svfloat64x2_t" : "svfloat32x2_t", escaped);
  } else {
    out.print("typedef struct {\n");
    out.print("  %s x, y;\n", type.name);
    out.print("} Tolva_%s_2;\n", escaped);
  }
  out.print("#define Tolva_%s_2_DEFINED\n", escaped);
  out.print("#endif\n");
}

enum class Result { vector, pair, intVector, integer, pointer };
enum class Param { vector, intVector, integer };
enum class Forms { none, plainOnly, plainAndPrefixed };

struct Shape {
  Result result;
  Param params[3];
  int paramCount;
  Forms dp;
  Forms sp;
  bool tagged;  // the int shapes are declared without accuracy tag
};

// clang-format off
// Indexed by funcType. The int shapes have no prefixed double-precision twin,
// and the shapes with an integer vector exist in double precision only.
constexpr Shape shapes[] = {
  /* 0 */ {Result::vector,    {Param::vector},                               1, Forms::plainAndPrefixed, Forms::plainAndPrefixed, true},
  /* 1 */ {Result::vector,    {Param::vector, Param::vector},                2, Forms::plainAndPrefixed, Forms::plainAndPrefixed, true},
  /* 2 */ {Result::pair,      {Param::vector},                               1, Forms::plainAndPrefixed, Forms::plainAndPrefixed, true},
  /* 3 */ {Result::vector,    {Param::vector, Param::intVector},             2, Forms::plainAndPrefixed, Forms::none,             true},
  /* 4 */ {Result::intVector, {Param::vector},                               1, Forms::plainAndPrefixed, Forms::none,             true},
  /* 5 */ {Result::vector,    {Param::vector, Param::vector, Param::vector}, 3, Forms::plainAndPrefixed, Forms::plainAndPrefixed, true},
  /* 6 */ {Result::pair,      {Param::vector},                               1, Forms::plainAndPrefixed, Forms::plainAndPrefixed, true},
  /* 7 */ {Result::integer,   {Param::integer},                              1, Forms::plainOnly,        Forms::plainAndPrefixed, false},
  /* 8 */ {Result::pointer,   {Param::integer},                              1, Forms::plainOnly,        Forms::plainAndPrefixed, false},
};
// clang-format on

const Shape* shapeOf(const funcSpec& row) {
  if (row.funcType < 0 || row.funcType >= static_cast<int>(std::size(shapes))) return nullptr;
  return &shapes[row.funcType];
}

std::string parameterList(const Shape& shape, const Declarations& decl, Precision precision) {
  std::string list;
  for (int i = 0; i < shape.paramCount; ++i) {
    if (i > 0) list += ", ";
    switch (shape.params[i]) {
      case Param::vector: list += decl.vector(precision).name; break;
      case Param::intVector: list += decl.vint; break;
      case Param::integer: list += "int"; break;
    }
  }
  return list;
}

void emitDeclaration(Output& out, const Declarations& decl, const Shape& shape, Precision precision,
                     const std::string& name) {
  const VectorType& vector = decl.vector(precision);
  const std::string params = parameterList(shape, decl, precision);
  switch (shape.result) {
    case Result::vector: out.print("IMPORT CONST %s %s(%s);\n", vector.name, name.c_str(), params.c_str()); break;
    case Result::intVector: out.print("IMPORT CONST %s %s(%s);\n", decl.vint, name.c_str(), params.c_str()); break;
    case Result::pair:
      out.print("IMPORT CONST Tolva_%s_2 %s(%s);\n", vector.escaped.c_str(), name.c_str(), params.c_str());
      break;
    case Result::integer: out.print("IMPORT CONST int %s(%s);\n", name.c_str(), params.c_str()); break;
    case Result::pointer: out.print("IMPORT CONST void *%s(%s);\n", name.c_str(), params.c_str()); break;
  }
}

void emitDeclarations(Output& out, const Declarations& decl, Precision precision) {
  for (const funcSpec& row : catalogueRows()) {
    const Shape* shape = shapeOf(row);
    if (shape == nullptr) continue;
    const Forms forms = precision == Precision::dp ? shape->dp : shape->sp;
    if (forms == Forms::none) continue;
    const std::string tag = shape->tagged ? exportTag(row) : std::string();
    emitDeclaration(out, decl, *shape, precision, decl.build.name("", row, precision, tag));
    if (forms == Forms::plainAndPrefixed)
      emitDeclaration(out, decl, *shape, precision, decl.build.name(decl.build.prefix, row, precision, tag));
  }
}

void emitPrecisionSection(Output& out, const Declarations& decl, Precision precision) {
  out.print("\n");
  emitPairTypedef(out, decl, precision);
  out.print("\n");
  emitDeclarations(out, decl, precision);
}

void emitPrototypeHeader(Output& out, const Declarations& decl) {
  out.print("#ifdef %s\n", decl.guardMacro);
  if (std::strcmp(decl.vdouble.name, "-") != 0) emitPrecisionSection(out, decl, Precision::dp);
  emitPrecisionSection(out, decl, Precision::sp);
  out.print("#endif\n");
}

Declarations declarationsFrom(char** argv, int argumentCount) {
  const char* isa = argumentCount == 9 ? argv[9] : nullptr;
  const bool sve = isa != nullptr && std::strcmp(isa, "sve") == 0;
  // SVE vectors have no fixed width: their names carry "x" in its place.
  const Build build{atrPrefix(argv[1]), sve ? "x" : argv[2], sve ? "x" : argv[3], isa};
  return Declarations{
      .build = build,
      .vdouble = {argv[4], escapeSpace(argv[4])},
      .vfloat = {argv[5], escapeSpace(argv[5])},
      .vint = argv[6],
      .guardMacro = argv[8],
      .svePairs = std::strcmp(argv[8], "__ARM_FEATURE_SVE") == 0,
  };
}

}  // namespace

int hdrgenMain(int argc, char** argv, std::FILE* output, std::FILE* err) {
  Output out(output);
  const int argumentCount = argc - 1;
  const Mode mode = modeFor(argumentCount);
  if (mode == Mode::usage) {
    printUsage(err, invokedName(argc, argv, toolName));
    return exitFailure;
  }
  if (mode == Mode::rename) {
    emitRenameHeader(out, Build{atrPrefix(argv[1]), argv[2], argv[3], argumentCount == 4 ? argv[4] : nullptr});
  } else {
    emitPrototypeHeader(out, declarationsFrom(argv, argumentCount));
  }
  return out.finish(toolName, err);
}

}  // namespace tolva
