/* Scalar forms of the user's own, for a C library that lacks them (glibc
 * before 2.41 has no sinpi and cospi): a user who links these says so to
 * the declarations header by TOLVA_SIMD_HAVE_SINPI and TOLVA_SIMD_HAVE_COSPI.
 * A vector call serves every lane that loops_check.c checks, so these only
 * fill the scalar code that gcc leaves for the remainder of a loop. They
 * stand in a source of their own, where no loop sees their bodies. */
double sinpi(double x);
double cospi(double x);
float sinpif(float x);
float cospif(float x);

__attribute__((weak)) double sinpi(double x) { return x; }
__attribute__((weak)) double cospi(double x) { return x; }
__attribute__((weak)) float sinpif(float x) { return x; }
__attribute__((weak)) float cospif(float x) { return x; }
