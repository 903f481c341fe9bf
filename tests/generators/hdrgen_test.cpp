#include <string>
#include <utility>
#include <vector>

#include "generator_test.h"

namespace tolva::test {
namespace {

const std::string hdrgen = generatorPath("hdrgen");

// clang-format off
const std::vector<Example> renameExamples = {
    {.name = "WithIsa",
     .args = {"alt_", "2", "4", "sse2"},
     .lineCount = 471,  // sections of 2, 154, 1, 154, 3, 77, 1, 77 and 2 lines
     .head = {"#ifndef DETERMINISTIC", ""},
     .inOrder = {
         "#define xsin Tolva_sind2_u35sse2",
         "#define ysin Tolva_alt_sind2_u35sse2",
         "#define xsin_u1 Tolva_sind2_u10sse2",
         "#define ysin_u1 Tolva_alt_sind2_u10sse2",
         "#define xldexp Tolva_ldexpd2_sse2",
         "#define yldexp Tolva_alt_ldexpd2_sse2",
         "#define xgetInt Tolva_getIntd2_sse2",
         "#define ygetInt Tolva_alt_getIntd2_sse2",
         "",
         "#define xsinf Tolva_sinf4_u35sse2",
         "#define ysinf Tolva_alt_sinf4_u35sse2",
         "#define xsinf_u1 Tolva_sinf4_u10sse2",
         "#define ysinf_u1 Tolva_alt_sinf4_u10sse2",
         "#define xldexpf Tolva_ldexpf4_sse2",
         "#define yldexpf Tolva_alt_ldexpf4_sse2",
         "#define xgetIntf Tolva_getIntf4_sse2",
         "#define ygetIntf Tolva_alt_getIntf4_sse2",
         "",
         "#else //#ifndef DETERMINISTIC",
         "",
         "#define xsin Tolva_alt_sind2_u35sse2",
         "#define xsin_u1 Tolva_alt_sind2_u10sse2",
         "#define xldexp Tolva_alt_ldexpd2_sse2",
         "#define xgetInt Tolva_alt_getIntd2_sse2",
         "",
         "#define xsinf Tolva_alt_sinf4_u35sse2",
         "#define xsinf_u1 Tolva_alt_sinf4_u10sse2",
         "#define xldexpf Tolva_alt_ldexpf4_sse2",
         "#define xgetIntf Tolva_alt_getIntf4_sse2",
         "",
         "#endif // #ifndef DETERMINISTIC",
     }},
    {.name = "WithoutIsaNamesEndInTheTagOrWidth",
     .args = {"alt_", "2", "4"},
     .lineCount = 471,
     .inOrder = {"#define xsin Tolva_sind2_u35", "#define ysin Tolva_alt_sind2_u35", "#define xldexp Tolva_ldexpd2",
                 "#define yldexp Tolva_alt_ldexpd2"}},
    {.name = "AccuracyVariantsKeepDistinctNames",
     .args = {"-", "2", "4", "sse2"},
     .inOrder = {
         "#define xsin Tolva_sind2_u35sse2",
         "#define ysin Tolva_sind2_u35sse2",
         "#define xfastsin_u3500 Tolva_fastsind2_u3500sse2",
         "#define xsqrt Tolva_sqrtd2_sse2",
         "#define xsqrt_u05 Tolva_sqrtd2_u05sse2",
         "#define xsqrt_u35 Tolva_sqrtd2_u35sse2",
         "#define xfabs Tolva_fabsd2_sse2",
         "#define xfastsinf_u3500 Tolva_fastsinf4_u3500sse2",
         "#define xsqrtf_u05 Tolva_sqrtf4_u05sse2",
     }},
};

const std::vector<Example> prototypeExamples = {
    {.name = "WithIsa",
     .args = {"alt_", "2", "4", "__m128d", "__m128", "__m128i", "__m128i", "__SSE2__", "sse2"},
     .lineCount = 318,
     .head = {
         "#ifdef __SSE2__",
         "",
         "#ifndef Tolva___m128d_2_DEFINED",
         "typedef struct {",
         "  __m128d x, y;",
         "} Tolva___m128d_2;",
         "#define Tolva___m128d_2_DEFINED",
         "#endif",
         "",
         "IMPORT CONST __m128d Tolva_sind2_u35sse2(__m128d);",
         "IMPORT CONST __m128d Tolva_alt_sind2_u35sse2(__m128d);",
     },
     .inOrder = {
         "IMPORT CONST Tolva___m128d_2 Tolva_sincosd2_u35sse2(__m128d);",
         "IMPORT CONST Tolva___m128d_2 Tolva_alt_sincosd2_u35sse2(__m128d);",
         "IMPORT CONST __m128d Tolva_ldexpd2_sse2(__m128d, __m128i);",
         "IMPORT CONST __m128d Tolva_alt_ldexpd2_sse2(__m128d, __m128i);",
         "IMPORT CONST __m128i Tolva_ilogbd2_sse2(__m128d);",
         "IMPORT CONST __m128i Tolva_alt_ilogbd2_sse2(__m128d);",
         "IMPORT CONST __m128d Tolva_fmad2_sse2(__m128d, __m128d, __m128d);",
         "IMPORT CONST __m128d Tolva_alt_fmad2_sse2(__m128d, __m128d, __m128d);",
         // The double-precision section ends with the int shapes, plain only.
         "IMPORT CONST int Tolva_getIntd2_sse2(int);",
         "IMPORT CONST void *Tolva_getPtrd2_sse2(int);",
         "",
         "#ifndef Tolva___m128_2_DEFINED",
         "typedef struct {",
         "  __m128 x, y;",
         "} Tolva___m128_2;",
         "#define Tolva___m128_2_DEFINED",
         "#endif",
         "",
         "IMPORT CONST __m128 Tolva_sinf4_u35sse2(__m128);",
         "IMPORT CONST __m128 Tolva_alt_sinf4_u35sse2(__m128);",
         "IMPORT CONST int Tolva_getIntf4_sse2(int);",
         "IMPORT CONST int Tolva_alt_getIntf4_sse2(int);",
         "IMPORT CONST void *Tolva_getPtrf4_sse2(int);",
         "IMPORT CONST void *Tolva_alt_getPtrf4_sse2(int);",
         "#endif",
     },
     .absent = {"ldexpf", "ilogbf", "expfrexpf", "Tolva_alt_getIntd", "Tolva_alt_getPtrd"}},
    {.name = "SveTuplesAndWidthlessNames",
     .args = {"-", "2", "4", "svfloat64_t", "svfloat32_t", "svint32_t", "svint32_t", "__ARM_FEATURE_SVE", "sve"},
     .lineCount = 318 - 4,
     .head = {
         "#ifdef __ARM_FEATURE_SVE",
         "",
         "#ifndef Tolva_svfloat64_t_2_DEFINED",
         "typedef svfloat64x2_t Tolva_svfloat64_t_2;",
         "#define Tolva_svfloat64_t_2_DEFINED",
         "#endif",
         "",
         "IMPORT CONST svfloat64_t Tolva_sindx_u35sve(svfloat64_t);",
         "IMPORT CONST svfloat64_t Tolva_sindx_u35sve(svfloat64_t);",
     },
     .inOrder = {
         "IMPORT CONST svfloat64_t Tolva_ldexpdx_sve(svfloat64_t, svint32_t);",
         "IMPORT CONST svfloat64_t Tolva_ldexpdx_sve(svfloat64_t, svint32_t);",
         "typedef svfloat32x2_t Tolva_svfloat32_t_2;",
         "IMPORT CONST svfloat32_t Tolva_sinfx_u35sve(svfloat32_t);",
     }},
    {.name = "TypeNamesWithSpacesAreEscapedInIdentifiersOnly",
     .args = {"-", "2", "4", "vector double", "vector float", "vector int", "vector int", "__VSX__"},
     .inOrder = {
         "#ifndef Tolva_vector_double_2_DEFINED",
         "typedef struct {",
         "  vector double x, y;",
         "} Tolva_vector_double_2;",
         "IMPORT CONST vector double Tolva_sind2_u35(vector double);",
         "IMPORT CONST Tolva_vector_double_2 Tolva_sincosd2_u35(vector double);",
     }},
    {.name = "DashVdoubleLeavesOutTheDoubleSection",
     .args = {"-", "2", "4", "-", "__m128", "__m128i", "__m128i", "__SSE2__"},
     .lineCount = 318 - 160,
     .head = {"#ifdef __SSE2__", "", "#ifndef Tolva___m128_2_DEFINED"},
     .absent = {"Tolva_sind"}},
};
// clang-format on

TEST(HdrgenRename, Examples) { checkExamples(hdrgen, renameExamples); }
TEST(HdrgenPrototype, Examples) { checkExamples(hdrgen, prototypeExamples); }

TEST(HdrgenRename, LonePrefixDashMeansNoPrefix) {
  const auto lines = generate(hdrgen, {"-", "2", "4", "sse2"});
  ASSERT_EQ(lines.size(), 471u);
  // Each y line names the function of the x line before it...
  const std::pair<std::size_t, std::size_t> passes[] = {{2, 156}, {157, 311}};
  for (const auto& [first, end] : passes) {
    for (std::size_t i = first; i < end; i += 2) {
      std::string asX = lines[i + 1];
      asX[std::string("#define ").size()] = 'x';
      EXPECT_EQ(asX, lines[i]);
    }
  }
  // ...and the DETERMINISTIC block repeats the x lines.
  std::vector<std::string> xLines;
  for (std::size_t i = 2; i < 311; ++i)
    if (lines[i].rfind("#define x", 0) == 0) xLines.push_back(lines[i]);
  std::vector<std::string> deterministic;
  for (std::size_t i = 314; i < 469; ++i)
    if (!lines[i].empty()) deterministic.push_back(lines[i]);
  EXPECT_EQ(xLines, deterministic);
}

}  // namespace
}  // namespace tolva::test
