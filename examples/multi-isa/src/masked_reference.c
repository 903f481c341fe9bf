/* gcc's own masked clones (declare simd inbranch) of functions of the shapes
 * that the library's masked vector-ABI functions have: what a masked call of
 * each must return and store, and the registers in which gcc passes it the
 * arguments and the mask. The report compares the library's masked functions
 * with them lane by lane, and the build compares the registers.
 *
 * Compiled without ISA flags: gcc makes every clone that the processor's
 * vector ABI gives a function (on x86-64 the letters b, c, d and e, on
 * AArch64 n of 64 and 128 bits), each for its own ISA, in the widths that the
 * library's builds of the letter have. A clone is named as the library's
 * function of the same shape and width, with tolva_reference_ before the
 * library's scalar name (_ZGVbM2vl8l8_tolva_reference_sincos_u35 beside
 * _ZGVbM2vl8l8_sincos_u35).
 *
 * Each does what the library's stubs do: a result is the identity number of
 * the build that should serve the call, which the caller sets in
 * tolva_reference_identity; sincos stores it as its first result and its
 * argument as its second, modf returns it and stores its argument as the
 * integral part. */

double tolva_reference_identity;

#pragma omp declare simd inbranch
double tolva_reference_sin_u35(double x) { return tolva_reference_identity; }

#pragma omp declare simd inbranch
float tolva_reference_sinf_u35(float x) { return (float)tolva_reference_identity; }

#pragma omp declare simd inbranch
double tolva_reference_atan2_u35(double y, double x) { return tolva_reference_identity; }

#pragma omp declare simd inbranch
float tolva_reference_atan2f_u35(float y, float x) { return (float)tolva_reference_identity; }

#pragma omp declare simd inbranch
double tolva_reference_fma(double x, double y, double z) { return tolva_reference_identity; }

#pragma omp declare simd inbranch
float tolva_reference_fmaf(float x, float y, float z) { return (float)tolva_reference_identity; }

#pragma omp declare simd inbranch linear(s, c)
void tolva_reference_sincos_u35(double x, double* s, double* c) {
  *s = tolva_reference_identity;
  *c = x;
}

#pragma omp declare simd inbranch linear(integral)
double tolva_reference_modf(double x, double* integral) {
  *integral = x;
  return tolva_reference_identity;
}

/* gcc makes no AArch64 clone of a function whose parameters mix sizes (a
 * float and a 64-bit pointer); isas.cmake says whether it makes them. */
#if TOLVA_GCC_CLONES_MIXED_SIZES
#pragma omp declare simd inbranch linear(s, c)
void tolva_reference_sincosf_u35(float x, float* s, float* c) {
  *s = (float)tolva_reference_identity;
  *c = x;
}

#pragma omp declare simd inbranch linear(integral)
float tolva_reference_modff(float x, float* integral) {
  *integral = x;
  return (float)tolva_reference_identity;
}
#endif
