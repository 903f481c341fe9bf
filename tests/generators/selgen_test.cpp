#include <string>
#include <vector>

#include "generator_test.h"

namespace tolva::test {
namespace {

const std::string selgen = SELGEN_PATH;

TEST(Selgen, WorkedExampleWithTwoIsas) {
  const auto lines = generate(selgen, {"2", "4", "__m128d", "__m128", "__m128i", "sse2", "sse4"});
  EXPECT_TRUE(containsInOrder(
      lines, {
                 "DISPATCH_vf_vf(__m128d, Tolva_sind2_u35, pnt_sind2_u35, disp_sind2_u35, Tolva_sind2_u35sse2, "
                 "Tolva_sind2_u35sse4)",
                 "DISPATCH_vf_vf(__m128, Tolva_sinf4_u35, pnt_sinf4_u35, disp_sinf4_u35, Tolva_sinf4_u35sse2, "
                 "Tolva_sinf4_u35sse4)",
                 "DISPATCH_vf2_vf(__m128d, Tolva___m128d_2, Tolva_sincosd2_u35, pnt_sincosd2_u35, disp_sincosd2_u35, "
                 "Tolva_sincosd2_u35sse2, Tolva_sincosd2_u35sse4)",
                 "DISPATCH_vf2_vf(__m128, Tolva___m128_2, Tolva_sincosf4_u35, pnt_sincosf4_u35, disp_sincosf4_u35, "
                 "Tolva_sincosf4_u35sse2, Tolva_sincosf4_u35sse4)",
                 "DISPATCH_vf_vf(__m128, Tolva_fastsinf4_u3500, pnt_fastsinf4_u3500, disp_fastsinf4_u3500, "
                 "Tolva_fastsinf4_u3500sse2, Tolva_fastsinf4_u3500sse4)",
                 "DISPATCH_vf_vf_vi(__m128d, __m128i, Tolva_ldexpd2, pnt_ldexpd2, disp_ldexpd2, Tolva_ldexpd2_sse2, "
                 "Tolva_ldexpd2_sse4)",
                 "DISPATCH_i_i(Tolva_getIntf4, pnt_getIntf4, disp_getIntf4, Tolva_getIntf4_sse2, Tolva_getIntf4_sse4)",
                 "DISPATCH_i_i(Tolva_getIntd2, pnt_getIntd2, disp_getIntd2, Tolva_getIntd2_sse2, Tolva_getIntd2_sse4)",
             }));
  // 74 rows in double precision (fastsin, fastcos and fastpow are single
  // only) and 74 in single (ldexp, ilogb and expfrexp are double only).
  EXPECT_EQ(lines.size(), 74u + 74u);
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find("fastsind"), std::string::npos);
    EXPECT_EQ(line.find("ldexpf"), std::string::npos);
  }
}

TEST(Selgen, DuplicateIsasAreListedAtTheirOwnPositions) {
  const auto lines = generate(selgen, {"2", "4", "a", "b", "c", "x", "y", "x"});
  EXPECT_EQ(lines.front(),
            "DISPATCH_vf_vf(a, Tolva_sind2_u35, pnt_sind2_u35, disp_sind2_u35, Tolva_sind2_u35x, "
            "Tolva_sind2_u35y, Tolva_sind2_u35x)");
}

TEST(Selgen, WidthsThatAreNotNumbersReadAsZero) {
  const auto lines = generate(selgen, {"two", " 8x", "a", "b", "c", "isa"});
  EXPECT_EQ(lines[0], "DISPATCH_vf_vf(a, Tolva_sind0_u35, pnt_sind0_u35, disp_sind0_u35, Tolva_sind0_u35isa)");
  EXPECT_EQ(lines[1], "DISPATCH_vf_vf(b, Tolva_sinf8_u35, pnt_sinf8_u35, disp_sinf8_u35, Tolva_sinf8_u35isa)");
}

TEST(Selgen, WidthsBeyondThirtyTwoBitsAreClamped) {
  const auto lines = generate(selgen, {"99999999999999999999", "-99999999999", "a", "b", "c", "isa"});
  EXPECT_TRUE(lines[0].find("Tolva_sind2147483647_u35isa") != std::string::npos) << lines[0];
  EXPECT_TRUE(lines[1].find("Tolva_sinf-2147483648_u35isa") != std::string::npos) << lines[1];
}

}  // namespace
}  // namespace tolva::test
