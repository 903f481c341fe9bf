// Every byte the generators print, for a set of command lines that covers
// every generator, mode and argument count, both precisions, the "sve"
// forms, the "-" prefix and odd width texts, against the outputs committed
// under golden/. Each case has <name>.out, its standard output, and, when it
// fails with its usage text, <name>.err; a case with an .err file exits with
// status 255, one without with status 0.
//
// A deliberate change to the table or to a format shows as a diff of these
// files: scripts/regenerate-golden rewrites them from the tools of the build
// (it runs this test with TOLVA_UPDATE_GOLDEN=1).

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "generator_test.h"

namespace tolva::test {
namespace {

namespace fs = std::filesystem;

// The golden files are read from, and in an update run written to, the source directory that
// TOLVA_SOURCE_DIR names, so the working directory of the test does not matter.
const fs::path goldenDir = fs::path(TOLVA_SOURCE_DIR) / "tests" / "generators" / "golden";

// One command line and the name its expectations are filed under. Names must be unique: two cases
// of one name would share their golden files, and GoogleTest rejects duplicate parameter names.
struct GoldenCase {
  // Serves as the stem of the golden files, as the test's name once its dashes are replaced, and
  // as the text PrintTo shows for the parameter.
  const char* name;
  // Must be a name from generators.def, since generatorPath throws for any other.
  const char* tool;
  // The arguments after the tool's name. An empty string is an element of its own, so the case
  // vnamegen-empty-texts has four arguments, not none.
  std::vector<std::string> args;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// GoldenCase. Without it a failing case would be described by a dump of the bytes of the struct.
void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const GoldenCase cases[] = {
    {"hdrgen-usage", "hdrgen", {"alt_", "2", "4", "__m128d", "__m128"}},
    {"hdrgen-rename", "hdrgen", {"alt_", "2", "4"}},
    {"hdrgen-rename-isa", "hdrgen", {"alt_", "2", "4", "sse2"}},
    {"hdrgen-rename-dash-prefix", "hdrgen", {"-", "2", "4", "sse2"}},
    {"hdrgen-rename-sve-odd-widths", "hdrgen", {"-", "08", "4x", "sve"}},
    {"hdrgen-rename-empty-texts", "hdrgen", {"--", "", "-x", ""}},
    {"hdrgen-rename-empty-prefix", "hdrgen", {"", "2", "4", "avx2"}},
    {"hdrgen-prototype", "hdrgen", {"alt_", "2", "4", "__m128d", "__m128", "__m128i", "__m128i", "__SSE2__"}},
    {"hdrgen-prototype-isa", "hdrgen", {"alt_", "2", "4", "__m128d", "__m128", "__m128i", "__m128i", "__SSE2__", "sse2"}},
    {"hdrgen-prototype-sve", "hdrgen", {"-", "2", "4", "svfloat64_t", "svfloat32_t", "svint32_t", "svint32_t", "__ARM_FEATURE_SVE", "sve"}},
    {"hdrgen-prototype-sve-macro-only", "hdrgen", {"p_", "2", "4", "svfloat64_t", "svfloat32_t", "svint32_t", "svint32_t", "__ARM_FEATURE_SVE", "SVE"}},
    {"hdrgen-prototype-sve-isa-only", "hdrgen", {"p_", "2", "4", "__m128d", "__m128", "__m128i", "__m128i", "__SSE2__", "sve"}},
    {"hdrgen-prototype-ten-arguments", "hdrgen", {"p_", "2", "4", "__m128d", "__m128", "__m128i", "__m128i", "__SSE2__", "sve", "extra"}},
    {"hdrgen-prototype-no-double", "hdrgen", {"-", "2", "4", "-", "__m128", "__m128i", "__m128i", "__SSE2__", "sse2"}},
    {"hdrgen-prototype-dash-vfloat", "hdrgen", {"-", "2", "4", "__m128d", "-", "__m128i", "__m128i", "M", "sse2"}},
    {"hdrgen-prototype-vsx-odd-widths", "hdrgen", {"-", "08", "4x", "vector double", "vector float", "vector int", "vector int", "__VSX__"}},
    {"hdrgen-prototype-blanks", "hdrgen", {"-", "2", "4", "vector unsigned  int", "a\tb", "vector int", "x", "__VSX__", "vsx"}},
    {"hdrgen-prototype-percent", "hdrgen", {"%", "%s", "%d", "%s", "%s", "%s", "%s", "%n", "%s"}},

    {"selgen-usage", "selgen", {"2", "4", "__m128d", "__m128", "__m128i"}},
    {"selgen-one-isa", "selgen", {"2", "4", "__m128d", "__m128", "__m128i", "sse2"}},
    {"selgen-three-isas", "selgen", {"2", "4", "__m128d", "__m128", "__m128i", "sse2", "sse4", "avx2128"}},
    {"selgen-repeated-isa", "selgen", {"8", "16", "__m512d", "__m512", "__m256i", "avx512f", "avx512f"}},
    {"selgen-vsx", "selgen", {"2", "4", "vector double", "vector float", "vector int", "vsx"}},
    {"selgen-odd-widths", "selgen", {"x", "-4", "vector double", "vector float", "vector int", "", "vsx"}},
    {"selgen-widths-not-numbers", "selgen", {"two", " 8x", "a", "b", "c", "isa"}},
    {"selgen-widths-clamped", "selgen", {"99999999999999999999", "-99999999999", "%s", "%d", "%n", "isa"}},

    {"vnamegen-usage", "vnamegen", {"sse2", "b", "2"}},
    {"vnamegen-sse2", "vnamegen", {"sse2", "b", "2", "4"}},
    {"vnamegen-extra-arguments", "vnamegen", {"avx512f", "e", "8", "16", "extra"}},
    {"vnamegen-sve", "vnamegen", {"sve", "s", "2", "4"}},
    {"vnamegen-upper-case-sve", "vnamegen", {"SVE", "s", "08", "4x"}},
    {"vnamegen-empty-texts", "vnamegen", {"", "", "", ""}},
    {"vnamegen-odd-texts", "vnamegen", {"odd", "%s", "-2", "two words"}},

    {"lanegen-usage", "lanegen", {"sse2", "b"}},
    {"lanegen-double", "lanegen", {"sse2", "b", "2"}},
    {"lanegen-single", "lanegen", {"sse2", "b", "-4"}},
    {"lanegen-sve-single", "lanegen", {"sve", "s", "-4"}},
    {"lanegen-sve-double-extra-argument", "lanegen", {"sve", "s", "2", "extra"}},
    {"lanegen-upper-case-sve", "lanegen", {"SVE", "s", "08"}},
    {"lanegen-zero-width", "lanegen", {"avx2", "d", "0"}},
    {"lanegen-blank-before-sign", "lanegen", {"x", "y", " -4"}},
    {"lanegen-single-odd-width", "lanegen", {"x", "y", "-4x"}},
    {"lanegen-width-not-a-number", "lanegen", {"x", "y", "two"}},
    {"lanegen-plus-sign", "lanegen", {"x", "y", "+8"}},
    {"lanegen-width-beyond-range", "lanegen", {"x", "%d", "-99999999999"}},
    {"lanegen-empty-texts", "lanegen", {"", "", ""}},

    {"fwdgen-usage", "fwdgen", {"2", "__m128d", "__m128i", "b"}},
    {"fwdgen-usage-lone-one", "fwdgen", {"1"}},
    {"fwdgen-lone-zero", "fwdgen", {"0"}},
    {"fwdgen-double", "fwdgen", {"2", "__m128d", "__m128i", "b", "sse2"}},
    {"fwdgen-single", "fwdgen", {"-4", "__m128", "__m128i", "b", "sse2"}},
    {"fwdgen-zero-width", "fwdgen", {"0", "__m128d", "__m128i", "", "sse2"}},
    {"fwdgen-avx2-single", "fwdgen", {"-8", "__m256", "__m256i", "d", "avx2"}},
    {"fwdgen-vsx-empty-extension", "fwdgen", {"two", "vector double", "vector int", "z", ""}},
    {"fwdgen-most-negative-width", "fwdgen", {"-99999999999", "%s", "%d", "b", "%n"}},
    {"fwdgen-skeleton", "fwdgen", {"-8", "a", "b", "c", "d", "e"}},

    {"declgen-usage", "declgen", {"b", "2", "4", "c"}},
    {"declgen-unknown-letter", "declgen", {"b", "2", "4", "s", "x", "x"}},
    {"declgen-width-not-a-power-of-two", "declgen", {"b", "2", "6"}},
    {"declgen-width-with-sign", "declgen", {"b", "+2", "4"}},
    {"declgen-build-after-a-gap", "declgen", {"b", "2", "4", "d", "4", "8"}},
    {"declgen-x86-and-advsimd", "declgen", {"b", "2", "4", "c", "4", "8", "d", "4", "8", "e", "8", "16", "n", "2", "4"}},
    {"declgen-advsimd-with-short-vectors", "declgen", {"n", "2", "4", "n", "1", "2"}},
    {"declgen-sse2-only", "declgen", {"b", "2", "4"}},
    {"declgen-x86-up-to-avx2", "declgen", {"b", "2", "4", "c", "4", "8", "d", "4", "8"}},
};
// clang-format on

bool updating() { return std::getenv("TOLVA_UPDATE_GOLDEN") != nullptr; }

// The fixture holds no state and only fixes the parameter type. Each entry of cases becomes a test
// of its own, which can be filtered, and can fail, apart from the others.
class GoldenOutput : public ::testing::TestWithParam<GoldenCase> {};

// Runs one case and then takes one of two paths: with TOLVA_UPDATE_GOLDEN set it writes what the
// tool printed, otherwise it compares status, standard output and standard error with the golden
// files.
TEST_P(GoldenOutput, ByteForByte) {
  const GoldenCase& c = GetParam();
  RunOptions asNamed;
  // The path from generatorPath depends on where the build put the executable. The bare name keeps
  // the text in the .err files the same for every build directory.
  asNamed.zerothArgument = c.tool;  // the usage text names the tool so
  const ProcessResult result = runTool(generatorPath(c.tool), c.args, asNamed);
  const fs::path out = goldenDir / (std::string(c.name) + ".out");
  const fs::path err = goldenDir / (std::string(c.name) + ".err");
  // This branch returns before any expectation, so an update run records whatever the tools print,
  // right or wrong. Checking it takes a second run without the variable, or a look at the diff.
  if (updating()) {
    writeFile(out, result.out);
    // An empty standard error must not produce a file: the comparison below takes the mere
    // existence of the .err file as the sign of a failing case, and an empty one would make it
    // expect status 255.
    if (!result.err.empty()) writeFile(err, result.err);
    return;
  }
  // The expectation comes from the committed files, not from the result, so a tool that starts to
  // fail, or stops failing, is noticed even if its standard output is unchanged.
  const bool fails = fs::exists(err);
  EXPECT_EQ(result.status, fails ? 255 : 0);
  // Whole files: a difference anywhere fails, and the message shows both.
  EXPECT_EQ(result.out, readFile(out));
  // Without an .err file the tool must print nothing to standard error, so a stray warning in a
  // successful run fails the case too. The conditional reads the file only when it exists.
  EXPECT_EQ(result.err, fails ? readFile(err) : "");
}

// The last argument names each test after its case, for example
// Generators/GoldenOutput.ByteForByte/hdrgen_usage. By default GoogleTest would number them, and
// the numbers would shift whenever a case is inserted.
INSTANTIATE_TEST_SUITE_P(Generators, GoldenOutput, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<GoldenCase>& param) {
                           std::string name = param.param.name;
                           // GoogleTest does not allow dashes in parameter names, so
                           // "hdrgen-rename-isa" becomes "hdrgen_rename_isa". The golden files
                           // keep the dashes. Two case names that differ only in dash against
                           // underscore would therefore collide here.
                           for (char& ch : name)
                             if (ch == '-') ch = '_';
                           return name;
                         });

// A golden file left behind by a renamed or dropped case would pin nothing.
TEST(GoldenFiles, EachBelongsToACase) {
  std::set<std::string> names;
  for (const GoldenCase& c : cases) names.insert(c.name);
  // The stem drops the extension, so hdrgen-usage.out and hdrgen-usage.err both belong to the case
  // hdrgen-usage. Any other entry in the directory, even a stray backup file, fails the test.
  for (const fs::directory_entry& entry : fs::directory_iterator(goldenDir))
    EXPECT_TRUE(names.contains(entry.path().stem().string())) << entry.path();
}

}  // namespace
}  // namespace tolva::test
