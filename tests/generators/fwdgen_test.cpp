#include <string>
#include <vector>

#include "generator_test.h"

namespace tolva::test {
namespace {

const std::string fwdgen = FWDGEN_PATH;

TEST(Fwdgen, WorkedExampleDoublePrecision) {
  const auto lines = generate(fwdgen, {"2", "__m128d", "__m128i", "b", "sse2"});
  // 74 rows in double precision, in each of the two sections.
  ASSERT_EQ(lines.size(), 2u + 74u + 2u + 74u + 3u);
  EXPECT_TRUE(containsInOrder(lines, {
                                         "#ifdef __TOLVASIMDDP_C__",
                                         "#ifdef ENABLE_ALIAS",
                                         "EXPORT CONST __m128d Tolva_sind2_u35(__m128d) "
                                         "__attribute__((alias(\"Tolva_sind2_u35sse2\"))) ;",
                                         "EXPORT CONST vdouble2 Tolva_sincosd2_u35(__m128d) "
                                         "__attribute__((alias(\"Tolva_sincosd2_u35sse2\"))) ;",
                                         "EXPORT CONST __m128d Tolva_ldexpd2(__m128d, __m128i) "
                                         "__attribute__((alias(\"Tolva_ldexpd2_sse2\"))) ;",
                                         "EXPORT CONST void * Tolva_getPtrd2(int) "
                                         "__attribute__((alias(\"Tolva_getPtrd2_sse2\"))) ;",
                                         "",
                                         "#else // #ifdef ENABLE_ALIAS",
                                         "EXPORT CONST __m128d  Tolva_sind2_u35(__m128d a0) { return "
                                         "Tolva_sind2_u35sse2(a0); }",
                                         "EXPORT CONST vdouble2  Tolva_sincosd2_u35(__m128d a0) { return "
                                         "Tolva_sincosd2_u35sse2(a0); }",
                                         "EXPORT CONST __m128d  Tolva_ldexpd2(__m128d a0, __m128i a1) { return "
                                         "Tolva_ldexpd2_sse2(a0, a1); }",
                                         "EXPORT CONST void *  Tolva_getPtrd2(int a0) { return "
                                         "Tolva_getPtrd2_sse2(a0); }",
                                         "",
                                         "#endif // #ifdef ENABLE_ALIAS",
                                         "#endif // #ifdef __TOLVASIMDDP_C__",
                                     }));
  for (const std::string& line : lines) EXPECT_EQ(line.find("fast"), std::string::npos) << line;
}

TEST(Fwdgen, NegativeWidthSelectsSinglePrecision) {
  const auto lines = generate(fwdgen, {"-4", "__m128", "__m128i", "b", "sse2"});
  ASSERT_EQ(lines.size(), 2u + 77u + 2u + 77u + 3u);
  EXPECT_EQ(lines.front(), "#ifdef __TOLVASIMDSP_C__");
  EXPECT_EQ(lines.back(), "#endif // #ifdef __TOLVASIMDSP_C__");
  EXPECT_TRUE(containsInOrder(lines, {
                                         "EXPORT CONST vfloat2 Tolva_sincosf4_u35(__m128) "
                                         "__attribute__((alias(\"Tolva_sincosf4_u35sse2\"))) ;",
                                         "EXPORT CONST __m128 Tolva_fastsinf4_u3500(__m128) "
                                         "__attribute__((alias(\"Tolva_fastsinf4_u3500sse2\"))) ;",
                                         "EXPORT CONST __m128 Tolva_ldexpf4(__m128, __m128i) "
                                         "__attribute__((alias(\"Tolva_ldexpf4_sse2\"))) ;",
                                         "EXPORT CONST __m128  Tolva_fastsinf4_u3500(__m128 a0) { return "
                                         "Tolva_fastsinf4_u3500sse2(a0); }",
                                     }));
}

TEST(Fwdgen, ExtraArgumentsGiveTheSkeleton) {
  const auto lines = generate(fwdgen, {"-8", "a", "b", "c", "d", "e"});
  EXPECT_EQ(lines,
            (std::vector<std::string>{"#ifdef __TOLVASIMDSP_C__", "#ifdef ENABLE_ALIAS", "#else // #ifdef ENABLE_ALIAS",
                                      "#endif // #ifdef ENABLE_ALIAS", "#endif // #ifdef __TOLVASIMDSP_C__"}));
}

TEST(Fwdgen, LoneZeroExitsAtOnce) {
  const ProcessResult result = runTool(fwdgen, {"0"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
}

TEST(Fwdgen, MostNegativeWidthPrintsItsExactMagnitude) {
  const auto lines = generate(fwdgen, {"-99999999999", "v", "i", "b", "isa"});
  EXPECT_TRUE(containsInOrder(lines, {"EXPORT CONST v Tolva_sinf2147483648_u35(v) "
                                      "__attribute__((alias(\"Tolva_sinf2147483648_u35isa\"))) ;"}));
}

TEST(Fwdgen, LongTypeNamesAreWrittenWhole) {
  const std::string fp(5000, 'F');
  const std::string vint(3000, 'I');
  const auto lines = generate(fwdgen, {"2", fp, vint, "b", "isa"});
  EXPECT_TRUE(containsInOrder(lines, {"EXPORT CONST " + fp + "  Tolva_fmad2(" + fp + " a0, " + fp + " a1, " + fp +
                                      " a2) { return Tolva_fmad2_isa(a0, a1, a2); }"}));
  EXPECT_TRUE(containsInOrder(lines, {"EXPORT CONST " + fp + " Tolva_ldexpd2(" + fp + ", " + vint +
                                      ") __attribute__((alias(\"Tolva_ldexpd2_isa\"))) ;"}));
}

}  // namespace
}  // namespace tolva::test
