// selgen: writes the dispatcher table, one DISPATCH_ macro line per function
// and precision, each listing that function's build for every ISA given.

#include <cstdio>
#include <string>

#include "args.h"
#include "exit_status.h"
#include "generator.h"
#include "names.h"
#include "output.h"

namespace tolva {
namespace {

constexpr const char* toolName = "selgen";

void printUsage(std::FILE* err, const char* invokedAs) {
  std::fprintf(err,
               "Usage : %s <DP width> <SP width> <vdouble type> <vfloat type> <vint type> <isa0> [<isa1> ...]\n"
               "\n",
               invokedAs);
}

struct Dispatch {
  std::string widthDP;
  std::string widthSP;
  const char* vdouble;
  const char* vfloat;
  const char* vint;
  char** isas;  // the ISA names, in command-line order
  int isaCount;

  [[nodiscard]] const std::string& width(Precision precision) const {
    return precision == Precision::dp ? widthDP : widthSP;
  }
  [[nodiscard]] const char* vector(Precision precision) const { return precision == Precision::dp ? vdouble : vfloat; }
};

// The macro's arguments that come before the dispatcher's own names.
enum class HeadTypes { vector, vectorAndPair, vdoubleAndVint, none };
enum class Lines { dpThenSp, spThenDp, dpOnly };

struct Family {
  const char* macro;
  HeadTypes head;
  Lines lines;
  bool tagged;  // the int shapes are dispatched without accuracy tag
};

// clang-format off
constexpr Family families[] = {
  /* 0 */ {"DISPATCH_vf_vf",       HeadTypes::vector,         Lines::dpThenSp, true},
  /* 1 */ {"DISPATCH_vf_vf_vf",    HeadTypes::vector,         Lines::dpThenSp, true},
  /* 2 */ {"DISPATCH_vf2_vf",      HeadTypes::vectorAndPair,  Lines::dpThenSp, true},
  /* 3 */ {"DISPATCH_vf_vf_vi",    HeadTypes::vdoubleAndVint, Lines::dpOnly,   true},
  /* 4 */ {"DISPATCH_vi_vf",       HeadTypes::vdoubleAndVint, Lines::dpOnly,   true},
  /* 5 */ {"DISPATCH_vf_vf_vf_vf", HeadTypes::vector,         Lines::dpThenSp, true},
  /* 6 */ {"DISPATCH_vf2_vf",      HeadTypes::vectorAndPair,  Lines::dpThenSp, true},
  /* 7 */ {"DISPATCH_i_i",         HeadTypes::none,           Lines::spThenDp, false},
  /* 8 */ {"DISPATCH_p_i",         HeadTypes::none,           Lines::spThenDp, false},
};
// clang-format on

const Family* familyOf(const funcSpec& row) {
  if (row.funcType < 0 || row.funcType >= static_cast<int>(std::size(families))) return nullptr;
  return &families[row.funcType];
}

std::string headTypes(const Family& family, const Dispatch& dispatch, Precision precision) {
  const char* vector = dispatch.vector(precision);
  switch (family.head) {
    case HeadTypes::vector: return std::string(vector) + ", ";
    case HeadTypes::vectorAndPair: return std::string(vector) + ", " + pairTypeName(vector) + ", ";
    case HeadTypes::vdoubleAndVint: return std::string(dispatch.vdouble) + ", " + dispatch.vint + ", ";
    case HeadTypes::none: return {};
  }
  return {};
}

void emitLine(Output& out, const Dispatch& dispatch, const Family& family, const funcSpec& row, Precision precision) {
  const std::string& width = dispatch.width(precision);
  const std::string tag = family.tagged ? exportTag(row) : std::string();
  const std::string stem = exportStem(row, precision, width, tag);
  out.print("%s(%s%s, pnt_%s, disp_%s", family.macro, headTypes(family, dispatch, precision).c_str(),
            exportedName("", row, precision, width, tag, nullptr).c_str(), stem.c_str(), stem.c_str());
  for (int i = 0; i < dispatch.isaCount; ++i)
    out.print(", %s", exportedName("", row, precision, width, tag, dispatch.isas[i]).c_str());
  out.print(")\n");
}

void emitRow(Output& out, const Dispatch& dispatch, const funcSpec& row) {
  const Family* family = familyOf(row);
  if (family == nullptr) return;
  const auto emitIfExists = [&](Precision precision) {
    if (existsIn(row, precision)) emitLine(out, dispatch, *family, row, precision);
  };
  switch (family->lines) {
    case Lines::dpThenSp:
      emitIfExists(Precision::dp);
      emitIfExists(Precision::sp);
      break;
    case Lines::spThenDp:
      emitIfExists(Precision::sp);
      emitIfExists(Precision::dp);
      break;
    case Lines::dpOnly: emitIfExists(Precision::dp); break;
  }
}

}  // namespace

int selgenMain(int argc, char** argv, std::FILE* output, std::FILE* err) {
  Output out(output);
  if (argc <= 6) {
    printUsage(err, invokedName(argc, argv, toolName));
    return exitFailure;
  }
  const Dispatch dispatch{
      .widthDP = std::to_string(readWidth(argv[1])),
      .widthSP = std::to_string(readWidth(argv[2])),
      .vdouble = argv[3],
      .vfloat = argv[4],
      .vint = argv[5],
      .isas = argv + 6,
      .isaCount = argc - 6,
  };
  for (const funcSpec& row : catalogueRows()) emitRow(out, dispatch, row);
  return out.finish(toolName, err);
}

}  // namespace tolva
