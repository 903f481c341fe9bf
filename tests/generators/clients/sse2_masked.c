/* One ISA's source of masked functions, laid out the way the library lays it
 * out for SSE2: the types and vector operations that the generated wrappers
 * use, the vector-ABI rename header, the unmasked functions defined under
 * their internal names, and the generated wrappers of both precisions. The
 * unmasked functions are stubs; the sincos shape stores s = a and c = a + 100
 * lane by lane, so that a caller can tell which lanes a wrapper stored.
 *
 * Included files, written by the test into the include path:
 *   vabi_rename.h       the rename header for ISA letter b, widths 2 and 4
 *   unmasked_list.inc   DEFINE_<DP|SP>_<funcType>(x<name>) for every row
 *   masked_dp.inc       the masked wrappers, double precision, width 2
 *   masked_sp.inc       the masked wrappers, single precision, width 4 */
#include <emmintrin.h>
#include <stdint.h>

#define EXPORT __attribute__((visibility("default")))
#define CONST __attribute__((const))
#define VECTLENDP 2
#define VECTLENSP 4

typedef __m128d vdouble;
typedef __m128 vfloat;
typedef __m128i vint;
typedef __m128i vint2;
typedef __m128i vmask;
typedef __m128i vopmask;

static inline vmask vcast_vm_i_i(int i0, int i1) { return _mm_set_epi32(i0, i1, i0, i1); }
static inline vmask vand_vm_vo64_vm(vopmask x, vmask y) { return _mm_and_si128(x, y); }
static inline vmask vand_vm_vo32_vm(vopmask x, vmask y) { return _mm_and_si128(x, y); }
static inline vint2 vcast_vi2_vm(vmask m) { return m; }
static inline void vstoreu_v_p_vi2(int32_t* p, vint2 v) { _mm_storeu_si128((__m128i*)p, v); }

#include "vabi_rename.h"

/* The function of each prototype shape, by precision and funcType. */
#define DEFINE_DP_0(f) \
  EXPORT CONST vdouble f(vdouble a) { return a; }
#define DEFINE_DP_1(f) \
  EXPORT CONST vdouble f(vdouble a, vdouble b) { return _mm_add_pd(a, b); }
#define DEFINE_DP_2(f)                                 \
  EXPORT void f(vdouble a, double* s, double* c) {     \
    _mm_storeu_pd(s, a);                               \
    _mm_storeu_pd(c, _mm_add_pd(a, _mm_set1_pd(100))); \
  }
#define DEFINE_DP_3(f) \
  EXPORT CONST vdouble f(vdouble a, vint e) { return _mm_add_pd(a, _mm_cvtepi32_pd(e)); }
#define DEFINE_DP_4(f) \
  EXPORT CONST vint f(vdouble a) { return _mm_cvttpd_epi32(a); }
#define DEFINE_DP_5(f) \
  EXPORT CONST vdouble f(vdouble a, vdouble b, vdouble c) { return _mm_add_pd(_mm_mul_pd(a, b), c); }
#define DEFINE_DP_6(f)                     \
  EXPORT vdouble f(vdouble a, double* i) { \
    _mm_storeu_pd(i, a);                   \
    return _mm_setzero_pd();               \
  }
#define DEFINE_DP_7(f) \
  EXPORT CONST int f(int n) { return n; }
#define DEFINE_DP_8(f) \
  EXPORT CONST void* f(int n) { return n ? (void*)0 : (void*)0; }

#define DEFINE_SP_0(f) \
  EXPORT CONST vfloat f(vfloat a) { return a; }
#define DEFINE_SP_1(f) \
  EXPORT CONST vfloat f(vfloat a, vfloat b) { return _mm_add_ps(a, b); }
#define DEFINE_SP_2(f)                                 \
  EXPORT void f(vfloat a, float* s, float* c) {        \
    _mm_storeu_ps(s, a);                               \
    _mm_storeu_ps(c, _mm_add_ps(a, _mm_set1_ps(100))); \
  }
#define DEFINE_SP_3(f) \
  EXPORT CONST vfloat f(vfloat a, vint2 e) { return _mm_add_ps(a, _mm_cvtepi32_ps(e)); }
#define DEFINE_SP_4(f) \
  EXPORT CONST vint2 f(vfloat a) { return _mm_cvttps_epi32(a); }
#define DEFINE_SP_5(f) \
  EXPORT CONST vfloat f(vfloat a, vfloat b, vfloat c) { return _mm_add_ps(_mm_mul_ps(a, b), c); }
#define DEFINE_SP_6(f)                  \
  EXPORT vfloat f(vfloat a, float* i) { \
    _mm_storeu_ps(i, a);                \
    return _mm_setzero_ps();            \
  }
#define DEFINE_SP_7(f) \
  EXPORT CONST int f(int n) { return n; }
#define DEFINE_SP_8(f) \
  EXPORT CONST void* f(int n) { return n ? (void*)0 : (void*)0; }

#include "unmasked_list.inc"

/* The finite-math aliases of the two-parameter shapes are declared with the
 * mask parameter after the others, which their unmasked targets lack; the
 * extra trailing argument is harmless, but gcc notes the difference. */
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wattribute-alias"
#endif

#include "masked_dp.inc"
#include "masked_sp.inc"
