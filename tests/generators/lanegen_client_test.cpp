// The masked wrappers in a real build: a C compiler compiles them with the
// flags of a vector-ABI build, in a source laid out like the library's, with
// the unmasked functions defined through the rename header; the object
// defines every wrapper and alias, and a program calls the wrappers of the
// shapes that store through pointers, and the finite-math aliases of those,
// with every mask. For SSE2 (b), AVX2 (d) and AVX-512F (e) natively, where
// the CPU runs them, and for Advanced SIMD (n) under qemu.

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "masked_names.h"
#include "shapes.h"
#include "vector_abi_library.h"

namespace tolva::test {
namespace {

struct Case {
  Target (*target)();
  VectorAbiBuild build;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.build.isa; }

const Case cases[] = {
    {x86Target, {"sse2", "b", "2", "4", "-msse2"}},
    {x86Target, {"avx2", "d", "4", "8", "-mavx2", "avx2"}},
    {x86Target, {"avx512f", "e", "8", "16", "-mavx512f", "avx512f"}},
    {aarch64Target, {"advsimd", "n", "2", "4", "-march=armv8-a"}},
};

// The symbol types that nm gives each defined symbol of an object.
std::map<std::string, std::string> symbolTypes(const std::filesystem::path& object) {
  const ProcessResult result = shell("nm -P " + shellQuote(object.string()));
  EXPECT_EQ(result.status, 0) << result.err;
  std::map<std::string, std::string> types;
  std::istringstream lines(result.out);
  std::string name, type, rest;
  while (lines >> name >> type && std::getline(lines, rest)) types[name] = type;
  return types;
}

// CHECK_<SINCOS|MODF>_<DP|SP>(function, wrapper) for the masked wrapper of
// every row of a shape that stores through pointers, and for the finite-math
// alias of each such wrapper, which must keep the same promise.
std::string maskedStoresList(const VectorAbiBuild& build) {
  const PerPrecision<VectorAbiTarget> targets{{build.letter, build.widthDP}, {build.letter, build.widthSP}};
  const PerPrecision<std::string> precisionMark{"_DP(", "_SP("};
  std::string list;
  for (Precision precision : bothPrecisions) {
    for (const funcSpec& row : catalogueRows()) {
      if (row.funcType != funcTypeSincos && row.funcType != funcTypeModf) continue;
      if (!hasVectorAbiName(row, precision)) continue;
      const std::string macro =
          std::string(row.funcType == funcTypeSincos ? "CHECK_SINCOS" : "CHECK_MODF") + precisionMark[precision];
      const std::string wrapper = vectorAbiName(VectorAbiVariant::masked, targets[precision], row, precision);
      const auto check = [&](const std::string& function) {
        list.append(macro).append(function).append(", ").append(wrapper).append(")\n");
      };
      check(wrapper);
      if (shapeOf(row)->maskedFiniteAlias)
        check(vectorAbiName(VectorAbiVariant::maskedFinite, targets[precision], row, precision));
    }
  }
  return list;
}

class MaskedClient : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    if (!target_.missing.empty()) GTEST_SKIP() << target_.missing;
    const ProcessResult compiled = compileVectorAbiBuild(target_, GetParam().build, dir_.path());
    ASSERT_EQ(compiled.status, 0) << compiled.out;
  }

  [[nodiscard]] std::filesystem::path object() const { return objectOf(GetParam().build, dir_.path()); }
  [[nodiscard]] std::vector<std::string> lines(const std::string& name) const {
    return splitLines(readFile(dir_ / GetParam().build.name() / name));
  }

  Target target_ = GetParam().target();
  TempDir dir_;
};

TEST_P(MaskedClient, ObjectDefinesEveryWrapperAndWeakAlias) {
  const auto types = symbolTypes(object());
  const std::pair<const char*, Precision> includes[] = {{"masked_dp.inc", Precision::dp},
                                                        {"masked_sp.inc", Precision::sp}};
  for (const auto& [include, precision] : includes) {
    SCOPED_TRACE(include);
    const auto wrappers = maskedDefinitions(lines(include));
    const auto aliases = weakAliases(lines(include));
    EXPECT_EQ(wrappers.size(), maskedCounts(precision).wrappers);
    EXPECT_EQ(aliases.size(), maskedCounts(precision).aliases);
    for (const std::string& name : wrappers) EXPECT_EQ(types.count(name) ? types.at(name) : "none", "T") << name;
    for (const std::string& name : aliases) EXPECT_EQ(types.count(name) ? types.at(name) : "none", "W") << name;
  }
}

// Over an unmasked function that stores every lane.
TEST_P(MaskedClient, StoringWrappersAndTheirAliasesWriteEachActiveLaneAtItsOwnPlaceAndNoOther) {
  const Case& c = GetParam();
  if (!cpuRuns(c.build.cpuFeature))
    GTEST_SKIP() << "this CPU does not run " << c.build.isa << " code; the build was checked";
  writeFile(dir_ / "masked_stores.inc", maskedStoresList(c.build));
  const std::string program = (dir_ / "masked_stores_check").string();
  const ProcessResult linked =
      shell(linker(target_) + " -std=gnu11 -Wall -Wextra -Werror " + c.build.flags + " " + laneCounts(c.build) + " -I" +
            shellQuote(dir_.path().string()) + " -I" + shellQuote(clientSources.string()) + " " +
            shellQuote((clientSources / "masked_stores_check.c").string()) + " " + shellQuote(object().string()) +
            " -o " + shellQuote(program) + " 2>&1");
  ASSERT_EQ(linked.status, 0) << linked.out;
  const ProcessResult checked = runOn(target_, program);
  EXPECT_EQ(checked.status, 0) << checked.err;
  EXPECT_EQ(checked.err, "");
}

INSTANTIATE_TEST_SUITE_P(Builds, MaskedClient, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& param) { return param.param.build.isa; });

}  // namespace
}  // namespace tolva::test
