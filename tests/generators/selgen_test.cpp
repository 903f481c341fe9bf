/*
 * Checks the dispatcher generator against worked examples, each giving arguments and the lines or
 * fragments expected in or absent from its output. The table is plain data, and the one test hands
 * it with the program path to checkExamples. The expected lines fix the naming rules: an ISA
 * follows an accuracy tag directly, as in Tolva_sind2_u35sse2, but takes an underscore without
 * one, as in Tolva_ldexpd2_sse2. They also fix the order of precisions, double before single for
 * sin and the reverse for getInt.
 */
#include <string>
#include <vector>

#include "generator_test.h"
#include "table_counts.h"

namespace tolva::test {
namespace {

// This path and the examples are built before main runs, so generatorPath must not rely on
// namespace-scope objects of another source file that need run-time initialization; their order
// relative to this one is unspecified. Widths in the examples are strings because the conversion
// is itself under test: "two" has to print as 0, " 8x" as 8, and 99999999999999999999 as
// 2147483647.
const std::string selgen = generatorPath("selgen");

// clang-format off
const std::vector<Example> examples = {
    {.name = "TwoIsas",
     .args = {"2", "4", "__m128d", "__m128", "__m128i", "sse2", "sse4"},
     .lineCount = dispatchedEntries(),
     .inOrder = {
         "DISPATCH_vf_vf(__m128d, Tolva_sind2_u35, pnt_sind2_u35, disp_sind2_u35, Tolva_sind2_u35sse2, Tolva_sind2_u35sse4)",
         "DISPATCH_vf_vf(__m128, Tolva_sinf4_u35, pnt_sinf4_u35, disp_sinf4_u35, Tolva_sinf4_u35sse2, Tolva_sinf4_u35sse4)",
         "DISPATCH_vf2_vf(__m128d, Tolva___m128d_2, Tolva_sincosd2_u35, pnt_sincosd2_u35, disp_sincosd2_u35, Tolva_sincosd2_u35sse2, Tolva_sincosd2_u35sse4)",
         "DISPATCH_vf2_vf(__m128, Tolva___m128_2, Tolva_sincosf4_u35, pnt_sincosf4_u35, disp_sincosf4_u35, Tolva_sincosf4_u35sse2, Tolva_sincosf4_u35sse4)",
         "DISPATCH_vf_vf(__m128, Tolva_fastsinf4_u3500, pnt_fastsinf4_u3500, disp_fastsinf4_u3500, Tolva_fastsinf4_u3500sse2, Tolva_fastsinf4_u3500sse4)",
         "DISPATCH_vf_vf_vi(__m128d, __m128i, Tolva_ldexpd2, pnt_ldexpd2, disp_ldexpd2, Tolva_ldexpd2_sse2, Tolva_ldexpd2_sse4)",
         "DISPATCH_i_i(Tolva_getIntf4, pnt_getIntf4, disp_getIntf4, Tolva_getIntf4_sse2, Tolva_getIntf4_sse4)",
         "DISPATCH_i_i(Tolva_getIntd2, pnt_getIntd2, disp_getIntd2, Tolva_getIntd2_sse2, Tolva_getIntd2_sse4)",
     },
     .absent = {"fastsind", "ldexpf"}},
    {.name = "DuplicateIsasAreListedAtTheirOwnPositions",
     .args = {"2", "4", "a", "b", "c", "x", "y", "x"},
     .head = {"DISPATCH_vf_vf(a, Tolva_sind2_u35, pnt_sind2_u35, disp_sind2_u35, Tolva_sind2_u35x, Tolva_sind2_u35y, Tolva_sind2_u35x)"}},
    {.name = "WidthsThatAreNotNumbersReadAsZero",
     .args = {"two", " 8x", "a", "b", "c", "isa"},
     .head = {"DISPATCH_vf_vf(a, Tolva_sind0_u35, pnt_sind0_u35, disp_sind0_u35, Tolva_sind0_u35isa)",
              "DISPATCH_vf_vf(b, Tolva_sinf8_u35, pnt_sinf8_u35, disp_sinf8_u35, Tolva_sinf8_u35isa)"}},
    {.name = "WidthsBeyondThirtyTwoBitsAreClamped",
     .args = {"99999999999999999999", "-99999999999", "a", "b", "c", "isa"},
     .head = {"DISPATCH_vf_vf(a, Tolva_sind2147483647_u35, pnt_sind2147483647_u35, disp_sind2147483647_u35, Tolva_sind2147483647_u35isa)",
              "DISPATCH_vf_vf(b, Tolva_sinf-2147483648_u35, pnt_sinf-2147483648_u35, disp_sinf-2147483648_u35, Tolva_sinf-2147483648_u35isa)"}},
    // The pair type is named as the prototype header declares it: one
    // identifier, its spaces made underscores; the vector type stays as given.
    {.name = "PairTypeOfATypeNameWithSpacesIsTheDeclaredOne",
     .args = {"2", "4", "vector double", "vector float", "vector int", "vsx"},
     .inOrder = {
         "DISPATCH_vf2_vf(vector double, Tolva_vector_double_2, Tolva_sincosd2_u35, pnt_sincosd2_u35, disp_sincosd2_u35, Tolva_sincosd2_u35vsx)",
         "DISPATCH_vf2_vf(vector float, Tolva_vector_float_2, Tolva_sincosf4_u35, pnt_sincosf4_u35, disp_sincosf4_u35, Tolva_sincosf4_u35vsx)",
         "DISPATCH_vf_vf_vi(vector double, vector int, Tolva_ldexpd2, pnt_ldexpd2, disp_ldexpd2, Tolva_ldexpd2_vsx)",
     },
     .absent = {"Tolva_vector double", "Tolva_vector float"}},
};
// clang-format on

TEST(Selgen, Examples) { checkExamples(selgen, examples); }

}  // namespace
}  // namespace tolva::test
