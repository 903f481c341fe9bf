/*
 * Runs the lanegen executable and judges the C text it prints, without compiling any of it. The
 * three arguments are an ISA name, a letter and a width, and the expectations show how each ends
 * up in the printed names. A table pairs command lines with expected output and goes through
 * checkExamples, which compares whole lines. Two further tests compare the number of wrappers and
 * aliases with the counts taken from the catalogue, and push an oversized letter through the name
 * building. Every run goes through generate, so a nonzero exit or any text on stderr also fails
 * the test.
 */
#include <string>
#include <utility>
#include <vector>

#include "generator_test.h"
#include "masked_names.h"

namespace tolva::test {
namespace {

// Looked up while the program's globals are initialised, so a name that generators.def does not
// list throws before any test starts. The lookup table is a static inside a function, which makes
// it ready here whatever the order in which source files are initialised.
const std::string lanegen = generatorPath("lanegen");

// The first line of a run for the ISA and width, the masked sine.
Example firstLine(const char* isa, const char* width, std::string line) {
  // The brackets in the name keep odd widths readable in a failure trace: the width " -4" gives
  // "sse2 [ -4]", with its leading space visible. The letter stays "b" even for "sve", so there
  // the x in _ZGVbMxv comes from the ISA argument and not from the letter. Only head is filled:
  // checkExamples skips a lineCount of 0, and the empty lists pass, so the rest of the output is
  // not compared.
  return {.name = std::string(isa) + " [" + width + "]", .args = {isa, "b", width}, .head = {std::move(line)}};
}

// clang-format off
const std::vector<Example> examples = {
    {.name = "DoublePrecision",
     .args = {"sse2", "b", "2"},
     // Rows sin and cos, then the sincos block, which is followed directly by row tan.
     .head = {
         "EXPORT CONST vdouble _ZGVbM2v_sin_u35(vdouble a0, vopmask m) { return _ZGVbN2v_sin_u35(a0); }",
         "EXPORT CONST vdouble _ZGVbM2v___sin_finite_u35(vdouble) __attribute__((weak, alias(\"_ZGVbN2v_sin_u35\")));",
         "EXPORT CONST vdouble _ZGVbM2v_cos_u35(vdouble a0, vopmask m) { return _ZGVbN2v_cos_u35(a0); }",
         "EXPORT CONST vdouble _ZGVbM2v___cos_finite_u35(vdouble) __attribute__((weak, alias(\"_ZGVbN2v_cos_u35\")));",
         "#ifndef ENABLE_SVE",
         "EXPORT void _ZGVbM2vl8l8_sincos_u35(vdouble a0, double *a1, double *a2, vopmask m) {",
         "  double s[VECTLENDP], c[VECTLENDP];",
         "  int32_t mbuf[VECTLENSP];",
         "  _ZGVbN2vl8l8_sincos_u35(a0, s, c);",
         "  vstoreu_v_p_vi2(mbuf, vcast_vi2_vm(vand_vm_vo64_vm(m, vcast_vm_i_i(-1, -1))));",
         "  for(int i=0;i<VECTLENDP;i++) {",
         "    if (mbuf[i*2]) { a1[i] = s[i]; a2[i] = c[i]; }",
         "  }",
         "}",
         "#else /* ENABLE_SVE */",
         "EXPORT void _ZGVbM2vl8l8_sincos_u35(vdouble a0, double *a1, double *a2, vopmask m) {   return _ZGVbN2vl8l8_sincos_u35(a0, a1, a2); }",
         "#endif/* ENABLE_SVE */",
         "EXPORT CONST vdouble _ZGVbM2v_tan_u35(vdouble a0, vopmask m) { return _ZGVbN2v_tan_u35(a0); }",
     },
     .inOrder = {
         "EXPORT CONST vdouble _ZGVbM2vv_atan2_u35(vdouble a0, vdouble a1, vopmask m) { return _ZGVbN2vv_atan2_u35(a0, a1); }",
         "EXPORT CONST vdouble _ZGVbM2vv___atan2_finite_u35(vdouble, vdouble, vopmask) __attribute__((weak, alias(\"_ZGVbN2vv_atan2_u35\")));",
         "EXPORT CONST vdouble _ZGVbM2v_sin(vdouble a0, vopmask m) { return _ZGVbN2v_sin(a0); }",
         "EXPORT CONST vdouble _ZGVbM2v___sin_finite(vdouble) __attribute__((weak, alias(\"_ZGVbN2v_sin\")));",
         "EXPORT CONST vdouble _ZGVbM2vv_ldexp(vdouble a0, vint a1, vopmask m) { return _ZGVbN2vv_ldexp(a0, a1); }",
         "EXPORT CONST vint _ZGVbM2v_ilogb(vdouble a0, vopmask m) { return _ZGVbN2v_ilogb(a0); }",
         "EXPORT CONST vdouble _ZGVbM2vvv_fma(vdouble a0, vdouble a1, vdouble a2, vopmask m) { return _ZGVbN2vvv_fma(a0, a1, a2); }",
         // The modf block stores the active lanes' integral parts only, and its
         // finite name aliases that masked wrapper.
         "#ifndef ENABLE_SVE",
         "EXPORT vdouble _ZGVbM2vl8_modf(vdouble a0, double * a1, vopmask m) {",
         "  double p[VECTLENDP];",
         "  int32_t mbuf[VECTLENSP];",
         "  vdouble r = _ZGVbN2vl8_modf(a0, p);",
         "  vstoreu_v_p_vi2(mbuf, vcast_vi2_vm(vand_vm_vo64_vm(m, vcast_vm_i_i(-1, -1))));",
         "  for(int i=0;i<VECTLENDP;i++) {",
         "    if (mbuf[i*2]) a1[i] = p[i];",
         "  }",
         "  return r;",
         "}",
         "#else /* ENABLE_SVE */",
         "EXPORT CONST vdouble _ZGVbM2vl8_modf(vdouble a0, double * a1, vopmask m) { return _ZGVbN2vl8_modf(a0, a1); }",
         "#endif/* ENABLE_SVE */",
         "EXPORT CONST vdouble _ZGVbM2vl8___modf_finite(vdouble, double *, vopmask) __attribute__((weak, alias(\"_ZGVbM2vl8_modf\")));",
     },
     .absent = {"fast", "sqrt_finite\"", "get"}},
    {.name = "SinglePrecision",
     .args = {"sse2", "b", "-4"},
     .inOrder = {
         "#ifndef ENABLE_SVE",
         "EXPORT void _ZGVbM4vl4l4_sincosf_u35(vfloat a0, float *a1, float *a2, vopmask m) {",
         "  float s[VECTLENSP], c[VECTLENSP];",
         "  int32_t mbuf[VECTLENSP];",
         "  _ZGVbN4vl4l4_sincosf_u35(a0, s, c);",
         "  vstoreu_v_p_vi2(mbuf, vcast_vi2_vm(vand_vm_vo32_vm(m, vcast_vm_i_i(-1, -1))));",
         "  for(int i=0;i<VECTLENSP;i++) {",
         "    if (mbuf[i]) { a1[i] = s[i]; a2[i] = c[i]; }",
         "  }",
         "}",
         "#else /* ENABLE_SVE */",
         "EXPORT void _ZGVbM4vl4l4_sincosf_u35(vfloat a0, float *a1, float *a2, vopmask m) {   return _ZGVbN4vl4l4_sincosf_u35(a0, a1, a2); }",
         "#endif/* ENABLE_SVE */",
         "EXPORT CONST vfloat _ZGVbM4v_fastsinf_u3500(vfloat a0, vopmask m) { return _ZGVbN4v_fastsinf_u3500(a0); }",
         "EXPORT CONST vfloat _ZGVbM4v___fastsinf_finite_u3500(vfloat) __attribute__((weak, alias(\"_ZGVbN4v_fastsinf_u3500\")));",
         "EXPORT CONST vfloat _ZGVbM4vv_ldexpf(vfloat a0, vint2 a1, vopmask m) { return _ZGVbN4vv_ldexpf(a0, a1); }",
         "#ifndef ENABLE_SVE",
         "EXPORT vfloat _ZGVbM4vl4_modff(vfloat a0, float * a1, vopmask m) {",
         "  float p[VECTLENSP];",
         "  int32_t mbuf[VECTLENSP];",
         "  vfloat r = _ZGVbN4vl4_modff(a0, p);",
         "  vstoreu_v_p_vi2(mbuf, vcast_vi2_vm(vand_vm_vo32_vm(m, vcast_vm_i_i(-1, -1))));",
         "  for(int i=0;i<VECTLENSP;i++) {",
         "    if (mbuf[i]) a1[i] = p[i];",
         "  }",
         "  return r;",
         "}",
         "#else /* ENABLE_SVE */",
         "EXPORT CONST vfloat _ZGVbM4vl4_modff(vfloat a0, float * a1, vopmask m) { return _ZGVbN4vl4_modff(a0, a1); }",
         "#endif/* ENABLE_SVE */",
         "EXPORT CONST vfloat _ZGVbM4vl4___modff_finite(vfloat, float *, vopmask) __attribute__((weak, alias(\"_ZGVbM4vl4_modff\")));",
     }},
    {.name = "SveKeepsBothBranchesOfTheSincosBlock",
     .args = {"sve", "s", "2"},
     .inOrder = {"#ifndef ENABLE_SVE",
                 "EXPORT void _ZGVsMxvl8l8_sincos_u35(vdouble a0, double *a1, double *a2, vopmask m) {",
                 "#else /* ENABLE_SVE */", "#endif/* ENABLE_SVE */"}},
    // The sign of the width selects the precision, and its text the length.
    firstLine("sse2", "2", "EXPORT CONST vdouble _ZGVbM2v_sin_u35(vdouble a0, vopmask m) { return _ZGVbN2v_sin_u35(a0); }"),
    firstLine("sse2", "-4", "EXPORT CONST vfloat _ZGVbM4v_sinf_u35(vfloat a0, vopmask m) { return _ZGVbN4v_sinf_u35(a0); }"),
    firstLine("sse2", "0", "EXPORT CONST vdouble _ZGVbM0v_sin_u35(vdouble a0, vopmask m) { return _ZGVbN0v_sin_u35(a0); }"),
    firstLine("sse2", "08", "EXPORT CONST vdouble _ZGVbM08v_sin_u35(vdouble a0, vopmask m) { return _ZGVbN08v_sin_u35(a0); }"),
    firstLine("sse2", "4x", "EXPORT CONST vdouble _ZGVbM4xv_sin_u35(vdouble a0, vopmask m) { return _ZGVbN4xv_sin_u35(a0); }"),
    firstLine("sse2", "-4x", "EXPORT CONST vfloat _ZGVbM4xv_sinf_u35(vfloat a0, vopmask m) { return _ZGVbN4xv_sinf_u35(a0); }"),
    firstLine("sse2", "two", "EXPORT CONST vdouble _ZGVbMtwov_sin_u35(vdouble a0, vopmask m) { return _ZGVbNtwov_sin_u35(a0); }"),
    // Only the first character goes, whatever it is.
    firstLine("sse2", " -4", "EXPORT CONST vfloat _ZGVbM-4v_sinf_u35(vfloat a0, vopmask m) { return _ZGVbN-4v_sinf_u35(a0); }"),
    firstLine("sve", "-4", "EXPORT CONST vfloat _ZGVbMxv_sinf_u35(vfloat a0, vopmask m) { return _ZGVbNxv_sinf_u35(a0); }"),
    firstLine("sve", "2", "EXPORT CONST vdouble _ZGVbMxv_sin_u35(vdouble a0, vopmask m) { return _ZGVbNxv_sin_u35(a0); }"),
    firstLine("SVE", "2", "EXPORT CONST vdouble _ZGVbM2v_sin_u35(vdouble a0, vopmask m) { return _ZGVbN2v_sin_u35(a0); }"),
    firstLine("sve2", "-4", "EXPORT CONST vfloat _ZGVbM4v_sinf_u35(vfloat a0, vopmask m) { return _ZGVbN4v_sinf_u35(a0); }"),
};
// clang-format on

TEST(Lanegen, Examples) { checkExamples(lanegen, examples); }

// Covers the whole output by number where the examples pin only chosen lines. Wrappers and aliases
// are counted apart because they do not come in pairs: the double-precision sincos block, for one,
// is followed directly by tan with no alias between them.
TEST(Lanegen, OneWrapperPerRowAndAnAliasForTheAliasedShapes) {
  // Each width must stand beside the precision it selects: a leading minus asks for single
  // precision, so "2" goes with dp and "-4" with sp. A swapped pair would compare one precision's
  // output with the other's counts.
  const std::pair<const char*, Precision> precisions[] = {{"2", Precision::dp}, {"-4", Precision::sp}};
  for (const auto& [width, precision] : precisions) {
    // The expectations below do not stop the loop, so the trace is what tells which of the two
    // runs a wrong count belongs to.
    SCOPED_TRACE(width);
    const auto lines = generate(lanegen, {"sse2", "b", width});
    // The number of EXPORT lines would not do here: aliases are EXPORT lines too, and the sincos
    // and modf wrappers are each printed twice, once for either branch of ENABLE_SVE.
    EXPECT_EQ(maskedDefinitions(lines).size(), maskedCounts(precision).wrappers);
    EXPECT_EQ(weakAliases(lines).size(), maskedCounts(precision).aliases);
  }
}

// The letter is copied into names at whatever length it has, so names must not be cut to a fixed
// size.
TEST(Lanegen, LongNamesAreWrittenWhole) {
  // With 300 characters here the alias name expected below is 4 + 300 + 27 = 331 characters long,
  // and the name it points to 322.
  const std::string letter(300, 'q');
  // Width "-4" is needed to reach the fastsinf rows, since the double-precision output has no name
  // containing "fast". An ISA other than "sve" keeps the 4 in the names instead of x.
  const auto lines = generate(lanegen, {"isa", letter, "-4"});
  // An alias line carries the long letter twice, in the declared name and in the quoted target.
  // Lines are compared whole, so a cut in either name, or a lost tail after them, leaves no match.
  EXPECT_TRUE(containsInOrder(lines, {"EXPORT CONST vfloat _ZGV" + letter +
                                      "M4v___fastsinf_finite_u3500(vfloat) "
                                      "__attribute__((weak, alias(\"_ZGV" +
                                      letter + "N4v_fastsinf_u3500\")));"}));
}

}  // namespace
}  // namespace tolva::test
