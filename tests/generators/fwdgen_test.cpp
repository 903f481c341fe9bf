/*
 * Runs the fwdgen generator with different command lines and compares the C text it prints, line
 * by line, with what is expected. The sign of the first argument picks the precision: 2 gives
 * names with d2, -4 gives names with f4. A width of -99999999999 does not fit a 32-bit int and
 * comes out as 2147483648, the magnitude of the lowest one, which an int cannot hold as a positive
 * number. Spacing counts in the expected lines: forwarding definitions have two spaces after the
 * return type, alias declarations one.
 */
#include <string>
#include <vector>

#include "generator_test.h"

namespace tolva::test {
namespace {

const std::string fwdgen = generatorPath("fwdgen");

// clang-format off
const std::vector<Example> examples = {
    {.name = "DoublePrecision",
     .args = {"2", "__m128d", "__m128i", "b", "sse2"},
     .head = {"#ifdef __TOLVASIMDDP_C__", "#ifdef ENABLE_ALIAS"},
     .inOrder = {
         "EXPORT CONST __m128d Tolva_sind2_u35(__m128d) __attribute__((alias(\"Tolva_sind2_u35sse2\"))) ;",
         "EXPORT CONST vdouble2 Tolva_sincosd2_u35(__m128d) __attribute__((alias(\"Tolva_sincosd2_u35sse2\"))) ;",
         "EXPORT CONST __m128d Tolva_ldexpd2(__m128d, __m128i) __attribute__((alias(\"Tolva_ldexpd2_sse2\"))) ;",
         "EXPORT CONST void * Tolva_getPtrd2(int) __attribute__((alias(\"Tolva_getPtrd2_sse2\"))) ;",
         "",
         "#else // #ifdef ENABLE_ALIAS",
         "EXPORT CONST __m128d  Tolva_sind2_u35(__m128d a0) { return Tolva_sind2_u35sse2(a0); }",
         "EXPORT CONST vdouble2  Tolva_sincosd2_u35(__m128d a0) { return Tolva_sincosd2_u35sse2(a0); }",
         "EXPORT CONST __m128d  Tolva_ldexpd2(__m128d a0, __m128i a1) { return Tolva_ldexpd2_sse2(a0, a1); }",
         "EXPORT CONST void *  Tolva_getPtrd2(int a0) { return Tolva_getPtrd2_sse2(a0); }",
         "",
         "#endif // #ifdef ENABLE_ALIAS",
         "#endif // #ifdef __TOLVASIMDDP_C__",
     },
     .absent = {"fast"}},
    {.name = "NegativeWidthSelectsSinglePrecision",
     .args = {"-4", "__m128", "__m128i", "b", "sse2"},
     .head = {"#ifdef __TOLVASIMDSP_C__"},
     .inOrder = {
         "EXPORT CONST vfloat2 Tolva_sincosf4_u35(__m128) __attribute__((alias(\"Tolva_sincosf4_u35sse2\"))) ;",
         "EXPORT CONST __m128 Tolva_fastsinf4_u3500(__m128) __attribute__((alias(\"Tolva_fastsinf4_u3500sse2\"))) ;",
         "EXPORT CONST __m128 Tolva_ldexpf4(__m128, __m128i) __attribute__((alias(\"Tolva_ldexpf4_sse2\"))) ;",
         "EXPORT CONST __m128  Tolva_fastsinf4_u3500(__m128 a0) { return Tolva_fastsinf4_u3500sse2(a0); }",
         "#endif // #ifdef __TOLVASIMDSP_C__",
     }},
    {.name = "ExtraArgumentsGiveTheSkeleton",
     .args = {"-8", "a", "b", "c", "d", "e"},
     .head = {"#ifdef __TOLVASIMDSP_C__", "#ifdef ENABLE_ALIAS", "#else // #ifdef ENABLE_ALIAS",
              "#endif // #ifdef ENABLE_ALIAS", "#endif // #ifdef __TOLVASIMDSP_C__"}},
    {.name = "MostNegativeWidthPrintsItsExactMagnitude",
     .args = {"-99999999999", "v", "i", "b", "isa"},
     .inOrder = {"EXPORT CONST v Tolva_sinf2147483648_u35(v) __attribute__((alias(\"Tolva_sinf2147483648_u35isa\"))) ;"}},
};
// clang-format on

TEST(Fwdgen, Examples) { checkExamples(fwdgen, examples); }

// The zero stands without the type names and suffix that the other runs pass, yet it must count as
// success, with nothing on either stream.
TEST(Fwdgen, LoneZeroExitsAtOnce) {
  const ProcessResult result = runTool(fwdgen, {"0"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
}

TEST(Fwdgen, LongTypeNamesAreWrittenWhole) {
  // The two names differ in letter and length, so a swapped or shortened one cannot match.
  const std::string fp(5000, 'F');
  const std::string vint(3000, 'I');
  const auto lines = generate(fwdgen, {"2", fp, vint, "b", "isa"});
  // The return type and three parameters repeat the name four times, so this single line exceeds
  // 20000 characters.
  EXPECT_TRUE(containsInOrder(lines, {"EXPORT CONST " + fp + "  Tolva_fmad2(" + fp + " a0, " + fp + " a1, " + fp +
                                      " a2) { return Tolva_fmad2_isa(a0, a1, a2); }"}));
  // The alias form mixes both types: 5000 + 5000 + 3000 characters of type names in one line.
  EXPECT_TRUE(containsInOrder(lines, {"EXPORT CONST " + fp + " Tolva_ldexpd2(" + fp + ", " + vint +
                                      ") __attribute__((alias(\"Tolva_ldexpd2_isa\"))) ;"}));
}

}  // namespace
}  // namespace tolva::test
