// The masked wrappers in a real build: the system C compiler compiles them
// for SSE2 inside a source laid out like the library's (clients/), with the
// unmasked functions defined through the rename header, and a test program
// calls the sincos-shape wrappers with masks.

#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "generator_test.h"
#include "masked_names.h"
#include "names.h"

namespace tolva::test {
namespace {

const std::filesystem::path clients = std::filesystem::path(TOLVA_SOURCE_DIR) / "tests" / "generators" / "clients";

// DEFINE_<DP|SP>_<funcType>(x<name>) for every row in both precisions, as the
// library defines every function under its internal name. The client source
// gives each macro a stub body of the row's shape.
std::string unmaskedList() {
  const PerPrecision<std::string> macro{"DEFINE_DP_", "DEFINE_SP_"};
  std::string list;
  for (Precision precision : bothPrecisions)
    for (const funcSpec& row : catalogueRows())
      list += macro[precision] + std::to_string(row.funcType) + "(x" + internalStem(row, precision) + ")\n";
  return list;
}

std::string generated(const std::string& tool, const std::vector<std::string>& args) {
  const ProcessResult result = runTool(tool, args);
  EXPECT_EQ(result.status, 0) << result.err;
  return result.out;
}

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

class MaskedClient : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<TempDir>();
    writeFile(*dir_ / "vabi_rename.h", generated(generatorPath("vnamegen"), {"sse2", "b", "2", "4"}));
    writeFile(*dir_ / "unmasked_list.inc", unmaskedList());
    writeFile(*dir_ / "masked_dp.inc", generated(generatorPath("lanegen"), {"sse2", "b", "2"}));
    writeFile(*dir_ / "masked_sp.inc", generated(generatorPath("lanegen"), {"sse2", "b", "-4"}));
    // The wrappers never read their mask parameter.
    compiled_ =
        run({TOLVA_C_COMPILER, "-std=c11", "-O2", "-Wall", "-Wextra", "-Wno-unused-parameter", "-pedantic", "-Werror",
             "-I", dir_->path().string(), "-c", (clients / "sse2_masked.c").string(), "-o", object().string()});
  }
  static void TearDownTestSuite() { dir_.reset(); }

  void SetUp() override {
#if !defined(__x86_64__)
    GTEST_SKIP() << "the client is written for SSE2";
#endif
    ASSERT_EQ(compiled_.status, 0) << compiled_.err;
  }

  static std::filesystem::path object() { return *dir_ / "masked.o"; }
  static std::filesystem::path path(const std::string& name) { return *dir_ / name; }
  static std::vector<std::string> lines(const std::string& name) { return splitLines(readFile(path(name))); }

  static inline std::unique_ptr<TempDir> dir_;
  static inline ProcessResult compiled_;
};

TEST_F(MaskedClient, ObjectDefinesEveryWrapperAndWeakAlias) {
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

TEST_F(MaskedClient, SincosWrappersStoreExactlyTheActiveLanesInLaneOrder) {
  const std::string program = path("masked_sincos_check").string();
  const ProcessResult linked = run({TOLVA_C_COMPILER, "-std=c11", "-Wall", "-Wextra", "-pedantic", "-Werror",
                                    (clients / "masked_sincos_check.c").string(), object().string(), "-o", program});
  ASSERT_EQ(linked.status, 0) << linked.err;
  const ProcessResult checked = run({program});
  EXPECT_EQ(checked.status, 0) << checked.err;
  EXPECT_EQ(checked.err, "");
}

}  // namespace
}  // namespace tolva::test
