/*
 * Checks the two kinds of header that hdrgen prints: #define lines that map short names such as
 * xsin to full function names, and typedefs with IMPORT prototypes. In the runs here, three or
 * four arguments give the first kind and eight or nine the second. Two example tables pin chosen
 * lines through checkExamples. Two further tests need no list of names, because they compare
 * output with output: the rename header is cut into blocks that must agree with each other, and a
 * header without double precision is derived from a full one.
 */
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "generator_test.h"
#include "names.h"

namespace tolva::test {
namespace {

// Looked up during static initialization. That is sound in any order of the source files, because
// the map behind generatorPath is a function-local static, built on its first use.
const std::string hdrgen = generatorPath("hdrgen");

// clang-format off
const std::vector<Example> renameExamples = {
    {.name = "WithIsa",
     .args = {"alt_", "2", "4", "sse2"},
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

// Each inOrder search starts at the first line of the output, not after head, and steps past every
// match. A line listed twice must therefore be printed twice: in the SVE example the "-" prefix
// makes the plain and the prefixed prototype identical, and the repeated Tolva_ldexpdx_sve line
// demands both. The absent texts match anywhere in a line, so "ldexpf" rules out the
// single-precision prototype with and without the alt_ prefix.
const std::vector<Example> prototypeExamples = {
    {.name = "WithIsa",
     .args = {"alt_", "2", "4", "__m128d", "__m128", "__m128i", "__m128i", "__SSE2__", "sse2"},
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
};
// clang-format on

TEST(HdrgenRename, Examples) { checkExamples(hdrgen, renameExamples); }
TEST(HdrgenPrototype, Examples) { checkExamples(hdrgen, prototypeExamples); }

// The rename header's blocks, as its empty lines part them: the opening
// line, the double and the single pass of x and y lines, the #else line, the
// two passes of x lines under DETERMINISTIC, and the closing line.
std::vector<std::vector<std::string>> blocks(const std::vector<std::string>& lines) {
  // Starting with one empty block keeps back() valid for the first line, and gives one empty
  // block, not none, for empty output.
  std::vector<std::vector<std::string>> parts(1);
  for (const std::string& line : lines) {
    if (line.empty()) {
      // Each empty line opens a block, so n empty lines always give n + 1 blocks, and two in a row
      // leave an empty block between them. The six empty lines of the rename header thus make the
      // seven blocks the caller expects.
      parts.emplace_back();
    } else {
      parts.back().push_back(line);
    }
  }
  return parts;
}

// With no prefix the y lines name the same functions as the x lines, so the header can be checked
// for every catalogue row against itself.
TEST(HdrgenRename, LonePrefixDashMeansNoPrefix) {
  const auto parts = blocks(generate(hdrgen, {"-", "2", "4", "sse2"}));
  // Has to stop the test on failure, because the blocks are picked by fixed positions up to 5
  // below.
  ASSERT_EQ(parts.size(), 7u);
  // Each y line names the function of the x line before it...
  std::vector<std::string> xLines;
  for (const auto& pass : {parts[1], parts[2]}) {
    // Every catalogue row gives an x line and a y line in both precisions. The check also makes
    // the size even, which keeps pass[i + 1] in range in the loop.
    ASSERT_EQ(pass.size(), 2 * catalogueRows().size());
    for (std::size_t i = 0; i < pass.size(); i += 2) {
      std::string asX = pass[i + 1];
      // "#define " is 8 characters long, so index 8 is the y: "#define ysin Tolva_sind2_u35sse2"
      // turns into "#define xsin Tolva_sind2_u35sse2". Nothing else is altered, so a y line that
      // names another function still differs.
      asX[std::string("#define ").size()] = 'x';
      EXPECT_EQ(asX, pass[i]);
      // Gathered over both passes, double before single, which is the order in which the
      // DETERMINISTIC blocks are joined below.
      xLines.push_back(pass[i]);
    }
  }
  // ...and the DETERMINISTIC block repeats the x lines.
  std::vector<std::string> deterministic = parts[4];
  // Block 3 is the #else line and is left out. Comparing the joined vectors checks the number and
  // the order of the lines as well as their text.
  deterministic.insert(deterministic.end(), parts[5].begin(), parts[5].end());
  EXPECT_EQ(xLines, deterministic);
}

// A vdouble type of "-" leaves out the double-precision section and nothing
// else: the header of the same types less the lines up to the single one.
TEST(HdrgenPrototype, DashVdoubleLeavesOutExactlyTheDoubleSection) {
  const auto full = generate(hdrgen, {"-", "2", "4", "__m128d", "__m128", "__m128i", "__m128i", "__SSE2__"});
  // The empty line is part of the pattern because it belongs to the single section. Searching for
  // the #ifndef alone would lose it from the expected header, where it follows the #ifdef line
  // directly.
  const std::vector<std::string> singleStart{"", "#ifndef Tolva___m128_2_DEFINED"};
  const auto single = std::search(full.begin(), full.end(), singleStart.begin(), singleStart.end());
  // If the section were not found, the expected header would shrink to its first line and the
  // comparison below would mislead.
  ASSERT_NE(single, full.end());
  // The opening #ifdef __SSE2__ stands before the double section and has to be kept. The copied
  // tail already ends with the #endif that closes it.
  std::vector<std::string> expected{full.front()};
  expected.insert(expected.end(), single, full.end());
  // The two dashes differ by position: the first argument asks for no prefix, the fourth leaves
  // out the double types.
  EXPECT_EQ(generate(hdrgen, {"-", "2", "4", "-", "__m128", "__m128i", "__m128i", "__SSE2__"}), expected);
}

}  // namespace
}  // namespace tolva::test
