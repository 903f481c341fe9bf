/* A client of fwdgen's output, compiled as the library's double- or
 * single-precision source is: the ISA build's functions are declared by the
 * public header part and defined by stubs (stubs.h, written by the test from
 * those declarations), and the generated file exports them under the names
 * without ISA part, as aliases (ENABLE_ALIAS) or as forwarders. */
#include <immintrin.h>
#include <string.h>

#define IMPORT
#define CONST __attribute__((const))
#define EXPORT __attribute__((visibility("default")))

#include "part.h"

typedef Tolva___m128d_2 vdouble2;
typedef Tolva___m128_2 vfloat2;

#include "stubs.h"

#ifdef __TOLVASIMDSP_C__
/* The single-precision source also builds the integer-vector shapes, under
 * the names the rename header gives them; the public header leaves them out. */
__m128 Tolva_ldexpf4_sse2(__m128 a0, __m128i a1) { return _mm_add_ps(a0, _mm_cvtepi32_ps(a1)); }
__m128i Tolva_ilogbf4_sse2(__m128 a0) { return _mm_cvtps_epi32(a0); }
__m128i Tolva_expfrexpf4_sse2(__m128 a0) { return _mm_cvtps_epi32(a0); }
#endif
#include "aliases.h"
