// Every byte of the generators' output, against reference programs that
// print each line form with its format written out literally (reference/).
// The worked examples pin the references down; these cases then carry the
// check to every row and to the odd argument values.

#include <string>
#include <vector>

#include "generator_test.h"

namespace tolva::test {
namespace {

// Runs each generator and its reference program with the same arguments and demands identical
// output. The functions below build one list of cases per generator, and the instantiations at the
// end feed those lists to the single parameterized test. A Case therefore holds both program paths
// besides the arguments. Odd values such as empty strings, signs, percent signs and surplus
// arguments are in the lists because the references define the expected result for them as well.
struct Case {
  std::string tool;
  std::string reference;
  std::vector<std::string> args;
};

// GoogleTest finds this printer through the namespace of Case, so it has to stay beside it.
// Brackets make empty arguments and inner spaces visible. If the path has no slash, rfind gives
// npos, and adding 1 wraps to 0, which keeps the whole string.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.tool.substr(c.tool.rfind('/') + 1);
  for (const std::string& arg : c.args) *os << " [" << arg << "]";
}

class MatchesReference : public ::testing::TestWithParam<Case> {};

TEST_P(MatchesReference, ByteForByte) {
  const Case& c = GetParam();
  const ProcessResult tool = runTool(c.tool, c.args);
  const ProcessResult reference = runTool(c.reference, c.args);
  // A failing reference has no output worth comparing, so the test stops here; the later checks go
  // on after a failure and report status, stderr and output together.
  ASSERT_EQ(reference.status, 0);
  EXPECT_EQ(tool.status, 0);
  EXPECT_EQ(tool.err, "");
  EXPECT_EQ(tool.out, reference.out);
}

// Three or four arguments exercise the rename macros, eight or more the prototypes. Some cases set
// the guard macro and the ISA name against each other, since the reference takes the typedef form
// from the first and the x widths from the second. The case with "extra" has ten arguments, for
// which the reference uses no ISA at all.
std::vector<Case> hdrgenCases() {
  const std::string tool = HDRGEN_PATH, ref = HDRGEN_REF_PATH;
  return {
      {tool, ref, {"alt_", "2", "4"}},
      {tool, ref, {"alt_", "2", "4", "sse2"}},
      {tool, ref, {"-", "08", "4x", "sve"}},
      {tool, ref, {"--", "", "-x", ""}},
      {tool, ref, {"", "2", "4", "avx2"}},
      {tool, ref, {"alt_", "2", "4", "__m128d", "__m128", "__m128i", "__m128i", "__SSE2__", "sse2"}},
      {tool, ref, {"alt_", "2", "4", "__m128d", "__m128", "__m128i", "__m128i", "__SSE2__"}},
      {tool, ref, {"-", "2", "4", "svfloat64_t", "svfloat32_t", "svint32_t", "svint32_t", "__ARM_FEATURE_SVE", "sve"}},
      {tool, ref, {"p_", "2", "4", "svfloat64_t", "svfloat32_t", "svint32_t", "svint32_t", "__ARM_FEATURE_SVE", "SVE"}},
      {tool, ref, {"p_", "2", "4", "__m128d", "__m128", "__m128i", "__m128i", "__SSE2__", "sve"}},
      {tool, ref, {"p_", "2", "4", "__m128d", "__m128", "__m128i", "__m128i", "__SSE2__", "sve", "extra"}},
      {tool, ref, {"-", "2", "4", "-", "__m128", "__m128i", "__m128i", "__SSE2__", "sse2"}},
      {tool, ref, {"-", "2", "4", "__m128d", "-", "__m128i", "__m128i", "M", "sse2"}},
      {tool, ref, {"-", "2", "4", "vector unsigned  int", "a\tb", "vector int", "x", "__VSX__", "vsx"}},
  };
}

std::vector<Case> selgenCases() {
  const std::string tool = SELGEN_PATH, ref = SELGEN_REF_PATH;
  return {
      {tool, ref, {"2", "4", "__m128d", "__m128", "__m128i", "sse2"}},
      {tool, ref, {"2", "4", "__m128d", "__m128", "__m128i", "sse2", "sse4", "avx2128"}},
      {tool, ref, {"8", "16", "__m512d", "__m512", "__m256i", "avx512f", "avx512f"}},
      {tool, ref, {"x", "-4", "vector double", "vector float", "vector int", "", "vsx"}},
  };
}

// The "%s" argument must come out literally, which would fail if an argument were ever used as a
// format.
std::vector<Case> vnamegenCases() {
  const std::string tool = VNAMEGEN_PATH, ref = VNAMEGEN_REF_PATH;
  return {
      {tool, ref, {"sse2", "b", "2", "4"}}, {tool, ref, {"avx512f", "e", "8", "16", "extra"}},
      {tool, ref, {"sve", "s", "2", "4"}},  {tool, ref, {"SVE", "s", "08", "4x"}},
      {tool, ref, {"", "", "", ""}},        {tool, ref, {"odd", "%s", "-2", "two words"}},
  };
}

// The third argument carries the precision in its sign: "0", "+8" and "two" mean double, " -4" and
// "-4x" single. The eleven-digit negative value stays negative even where long has 32 bits,
// because strtol saturates.
std::vector<Case> lanegenCases() {
  const std::string tool = LANEGEN_PATH, ref = LANEGEN_REF_PATH;
  return {
      {tool, ref, {"sse2", "b", "2"}},          {tool, ref, {"sse2", "b", "-4"}},
      {tool, ref, {"sve", "s", "-4"}},          {tool, ref, {"sve", "s", "2", "extra"}},
      {tool, ref, {"SVE", "s", "08"}},          {tool, ref, {"avx2", "d", "0"}},
      {tool, ref, {"x", "y", " -4"}},           {tool, ref, {"x", "y", "-4x"}},
      {tool, ref, {"x", "y", "two"}},           {tool, ref, {"x", "y", "+8"}},
      {tool, ref, {"x", "%d", "-99999999999"}}, {tool, ref, {"", "", ""}},
  };
}

// The reference does not read the fourth argument, so its values are arbitrary. An empty ISA still
// counts as the fifth argument and prints functions, whereas six arguments leave just the guards.
std::vector<Case> fwdgenCases() {
  const std::string tool = FWDGEN_PATH, ref = FWDGEN_REF_PATH;
  return {
      {tool, ref, {"2", "__m128d", "__m128i", "b", "sse2"}},
      {tool, ref, {"-4", "__m128", "__m128i", "b", "sse2"}},
      {tool, ref, {"0", "__m128d", "__m128i", "", "sse2"}},
      {tool, ref, {"-8", "__m256", "__m256i", "d", "avx2"}},
      {tool, ref, {"two", "vector double", "vector int", "z", ""}},
      {tool, ref, {"2", "a", "b", "c", "d", "e"}},
  };
}

INSTANTIATE_TEST_SUITE_P(Hdrgen, MatchesReference, ::testing::ValuesIn(hdrgenCases()));
INSTANTIATE_TEST_SUITE_P(Selgen, MatchesReference, ::testing::ValuesIn(selgenCases()));
INSTANTIATE_TEST_SUITE_P(Vnamegen, MatchesReference, ::testing::ValuesIn(vnamegenCases()));
INSTANTIATE_TEST_SUITE_P(Lanegen, MatchesReference, ::testing::ValuesIn(lanegenCases()));
INSTANTIATE_TEST_SUITE_P(Fwdgen, MatchesReference, ::testing::ValuesIn(fwdgenCases()));

}  // namespace
}  // namespace tolva::test
