/*
 * Runs vnamegen with different command lines and checks the macro lines it prints. The output
 * comes in two passes, double precision first, then an empty line, then single precision, and the
 * expected lists use that empty line as a marker between the two. A symbol is put together from
 * the ISA letter, the lane count and the parameter shape, so letter b with width 2 gives
 * _ZGVbN2v_sin_u35. Fixed expectations sit in a table handed to checkExamples, while the later
 * tests call generate themselves to compare parts of an output or two whole outputs.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "generator_test.h"

namespace tolva::test {
namespace {

// Initialised before any test body runs, and shared by all the tests here.
const std::string vnamegen = generatorPath("vnamegen");

// clang-format off
const std::vector<Example> examples = {
    {.name = "Sse2",
     .args = {"sse2", "b", "2", "4"},
     .head = {"#define xsin _ZGVbN2v_sin_u35"},
     .inOrder = {
         "#define xsin _ZGVbN2v_sin_u35",
         "#define str_xsin \"_ZGVbN2v_sin_u35\"",
         "#define __sin_finite _ZGVbN2v___sin_finite",
         "#define xsincos _ZGVbN2vl8l8_sincos_u35",
         "#define str_xsincos \"_ZGVbN2vl8l8_sincos_u35\"",
         "#define __sincos_finite _ZGVbN2vl8l8___sincos_finite",
         "#define xsin_u1 _ZGVbN2v_sin",
         "#define str_xsin_u1 \"_ZGVbN2v_sin\"",
         "#define __sin_u1_finite _ZGVbN2v___sin_finite",
         "#define xldexp _ZGVbN2vv_ldexp",
         "#define str_xldexp \"_ZGVbN2vv_ldexp\"",
         "#define __ldexp_finite _ZGVbN2vv___ldexp_finite",
         "",
         "#define xsinf _ZGVbN4v_sinf_u35",
         "#define str_xsinf \"_ZGVbN4v_sinf_u35\"",
         "#define __sinf_finite _ZGVbN4v___sinf_finite",
         "#define xsincosf _ZGVbN4vl4l4_sincosf_u35",
         "#define str_xsincosf \"_ZGVbN4vl4l4_sincosf_u35\"",
         "#define __sincosf_finite _ZGVbN4vl4l4___sincosf_finite",
         "#define xsinf_u1 _ZGVbN4v_sinf",
         "#define str_xsinf_u1 \"_ZGVbN4v_sinf\"",
         "#define __sinf_u1_finite _ZGVbN4v___sinf_finite",
         "#define xfastsinf_u3500 _ZGVbN4v_fastsinf_u3500",
         "#define str_xfastsinf_u3500 \"_ZGVbN4v_fastsinf_u3500\"",
         "#define __fastsinf_u3500_finite _ZGVbN4v___fastsinf_finite",
         "#define xldexpf _ZGVbN4vv_ldexpf",
         "#define str_xldexpf \"_ZGVbN4vv_ldexpf\"",
         "#define __ldexpf_finite _ZGVbN4vv___ldexpf_finite",
         "#define __erfcf_u15_finite _ZGVbN4v___erfcf_finite",
     },
     .absent = {"sqrt_u05", "sqrtf_u05", "getInt", "getPtr"}},
    {.name = "OnlyTheExactIsaNameSveReplacesBothWidths",
     .args = {"sve", "s", "2", "4"},
     .inOrder = {"#define xsin _ZGVsNxv_sin_u35", "#define str_xsin \"_ZGVsNxv_sin_u35\"",
                 "#define __sin_finite _ZGVsNxv___sin_finite", "", "#define xsinf _ZGVsNxv_sinf_u35"}},
    {.name = "UpperCaseSve", .args = {"SVE", "s", "2", "4"},
     .inOrder = {"#define xsin _ZGVsN2v_sin_u35", "", "#define xsinf _ZGVsN4v_sinf_u35"}},
    {.name = "Sve2", .args = {"sve2", "s", "2", "4"},
     .inOrder = {"#define xsin _ZGVsN2v_sin_u35", "", "#define xsinf _ZGVsN4v_sinf_u35"}},
    {.name = "WidthsAndIsaLetterAreCopiedAsText",
     .args = {"avx", "d", "08", "4x"},
     .inOrder = {"#define xsin _ZGVdN08v_sin_u35", "#define __sin_finite _ZGVdN08v___sin_finite", "",
                 "#define xsinf _ZGVdN4xv_sinf_u35", "#define str_xmodff \"_ZGVdN4xvl4_modff\""}},
    {.name = "EmptyTexts", .args = {"", "", "", ""},
     .inOrder = {"#define xsin _ZGVNv_sin_u35", "", "#define xsinf _ZGVNv_sinf_u35"}},
};
// clang-format on

TEST(Vnamegen, Examples) { checkExamples(vnamegen, examples); }

// The single-only functions appear only after the empty line.
TEST(Vnamegen, SinglePrecisionFunctionsStayOutOfTheDoublePass) {
  const auto lines = generate(vnamegen, {"sse2", "b", "2", "4"});
  // The first empty line ends the double pass: _ZGVbN2 names stand before it, _ZGVbN4 names after
  // it.
  const auto empty = std::ranges::find(lines, "");
  // Fatal, because without a separator the loop below would run on through the single pass and
  // report its fast functions as failures.
  ASSERT_NE(empty, lines.end());
  // Matches the text anywhere in the line, so a string macro or a finite alias counts as much as
  // an x macro.
  for (auto line = lines.begin(); line != empty; ++line) EXPECT_EQ(line->find("fast"), std::string::npos) << *line;
  // The loop above would also pass if the fast functions were printed nowhere, so this expects
  // them, listed after the separator. The power function takes two vectors, hence vv where the
  // others have v.
  EXPECT_TRUE(containsInOrder(
      lines, {"", "#define xfastsinf_u3500 _ZGVbN4v_fastsinf_u3500", "#define xfastcosf_u3500 _ZGVbN4v_fastcosf_u3500",
              "#define xfastpowf_u3500 _ZGVbN4vv_fastpowf_u3500"}));
}

TEST(Vnamegen, WidthsOfSveAndExtraArgumentsAreIgnored) {
  // With the ISA name sve, an x stands in the symbol where the lane count would be, as in
  // _ZGVsNxv_sin_u35, so even a width that is no number leaves the output unchanged.
  EXPECT_EQ(generate(vnamegen, {"sve", "s", "2", "4"}), generate(vnamegen, {"sve", "s", "08", "garbage"}));
  // The fifth argument is itself an ISA name: if it replaced the first, the symbols would lose
  // their lane counts and the outputs would differ.
  EXPECT_EQ(generate(vnamegen, {"sse2", "b", "2", "4", "sve", "x"}), generate(vnamegen, {"sse2", "b", "2", "4"}));
}

}  // namespace
}  // namespace tolva::test
