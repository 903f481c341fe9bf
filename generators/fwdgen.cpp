// fwdgen: writes, for one ISA build in one precision, the definitions that
// export every function under its name without the ISA part: symbol aliases
// under ENABLE_ALIAS, forwarding functions otherwise.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "args.h"
#include "exit_status.h"
#include "generator.h"
#include "names.h"
#include "output.h"
#include "strformat.h"

namespace tolva {
namespace {

constexpr const char* toolName = "fwdgen";

void printUsage(std::FILE* err, const char* invokedAs) {
  std::fprintf(err, "Usage : %s <vector width> <vector FP type> <vector int type> <mangled ISA> <extension>\n",
               invokedAs);
}

constexpr int shapeCount = 9;

// The C text of each prototype shape, indexed by funcType.
struct TypeTables {
  std::string returnType[shapeCount];
  std::string argType0[shapeCount];  // parameter types, for the alias form
  std::string argType1[shapeCount];  // named parameters, for the forwarding form
};

// clang-format off
constexpr const char* argType2[shapeCount] = {  // arguments of the forwarded call
  "a0", "a0, a1", "a0", "a0, a1", "a0", "a0, a1, a2", "a0", "a0", "a0",
};
// clang-format on

TypeTables typeTables(const char* fp, const char* vint, const char* pair) {
  const std::string one = fp;
  const std::string two = strformat("%s, %s", fp, fp);
  const std::string three = strformat("%s, %s, %s", fp, fp, fp);
  const std::string withInt = strformat("%s, %s", fp, vint);
  const std::string named1 = strformat("%s a0", fp);
  const std::string named2 = strformat("%s a0, %s a1", fp, fp);
  const std::string named3 = strformat("%s a0, %s a1, %s a2", fp, fp, fp);
  const std::string namedInt = strformat("%s a0, %s a1", fp, vint);
  return TypeTables{
      {fp, fp, pair, fp, vint, fp, pair, "int", "void *"},
      {one, two, one, withInt, one, three, one, "int", "int"},
      {named1, named2, named1, namedInt, named1, named3, named1, "int a0", "int a0"},
  };
}

struct Build {
  Precision precision;
  std::string width;  // the magnitude of the width argument
  const char* extension;
  TypeTables types;
};

bool selected(const funcSpec& row, const Build& build) {
  return existsIn(row, build.precision) && row.funcType >= 0 && row.funcType < shapeCount;
}

std::string plainName(const funcSpec& row, const Build& build) {
  return exportedName("", row, build.precision, build.width, exportTag(row), nullptr);
}

std::string isaName(const funcSpec& row, const Build& build) {
  return exportedName("", row, build.precision, build.width, exportTag(row), build.extension);
}

void emitAliases(Output& out, const Build& build) {
  for (const funcSpec& row : catalogueRows()) {
    if (!selected(row, build)) continue;
    out.print("EXPORT CONST %s %s(%s) __attribute__((alias(\"%s\"))) ;\n", build.types.returnType[row.funcType].c_str(),
              plainName(row, build).c_str(), build.types.argType0[row.funcType].c_str(), isaName(row, build).c_str());
  }
}

void emitForwarders(Output& out, const Build& build) {
  for (const funcSpec& row : catalogueRows()) {
    if (!selected(row, build)) continue;
    out.print("EXPORT CONST %s  %s(%s) { return %s(%s); }\n", build.types.returnType[row.funcType].c_str(),
              plainName(row, build).c_str(), build.types.argType1[row.funcType].c_str(), isaName(row, build).c_str(),
              argType2[row.funcType]);
  }
}

const char* guardMacro(Precision precision) {
  return precision == Precision::dp ? "__TOLVASIMDDP_C__" : "__TOLVASIMDSP_C__";
}

Build buildFrom(int argc, char** argv) {
  const std::int32_t width = readWidth(argv[1]);
  const Precision precision = width < 0 ? Precision::sp : Precision::dp;
  // In 64 bits, so that the magnitude of the most negative width is exact.
  const std::int64_t magnitude = width < 0 ? -static_cast<std::int64_t>(width) : width;
  const char* pair = precision == Precision::dp ? "vdouble2" : "vfloat2";
  return Build{precision, std::to_string(magnitude), argc == 6 ? argv[5] : "", typeTables(argv[2], argv[3], pair)};
}

}  // namespace

int fwdgenMain(int argc, char** argv, std::FILE* output, std::FILE* err) {
  Output out(output);
  // A lone "0" lets a build invoke the tool for a configuration that has
  // nothing to alias.
  if (argc == 2 && std::strcmp(argv[1], "0") == 0) return exitSuccess;
  if (argc <= 5) {
    printUsage(err, invokedName(argc, argv, toolName));
    return exitFailure;
  }
  const Build build = buildFrom(argc, argv);
  out.print("#ifdef %s\n", guardMacro(build.precision));
  out.print("#ifdef ENABLE_ALIAS\n");
  // Extra arguments have always produced the bare skeleton of the sections.
  if (argc == 6) {
    emitAliases(out, build);
    out.print("\n");
    out.print("#else // #ifdef ENABLE_ALIAS\n");
    emitForwarders(out, build);
    out.print("\n");
  } else {
    out.print("#else // #ifdef ENABLE_ALIAS\n");
  }
  out.print("#endif // #ifdef ENABLE_ALIAS\n");
  out.print("#endif // #ifdef %s\n", guardMacro(build.precision));
  return out.finish(toolName, err);
}

}  // namespace tolva
