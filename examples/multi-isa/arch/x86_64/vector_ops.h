/* The library's vector types of one x86-64 width, and the few vector
 * operations that lanegen's masked sincos wrapper uses, over the compiler's
 * intrinsics. TOLVA_WIDTH (128, 256 or 512) picks the width; the ISA's compile
 * flags make the intrinsics available.
 *
 * vopmask is the mask of the masked vector-ABI functions, in the form that
 * callers pass it: up to 256 bits, a vector whose active lanes have every bit
 * set; in the 512-bit (AVX-512) build, an integer whose bit i is lane i's,
 * passed in a general register, as gcc's own masked clones take it. */
#ifndef TOLVA_EXAMPLE_VECTOR_OPS_H
#define TOLVA_EXAMPLE_VECTOR_OPS_H

#include <immintrin.h>
#include <stdint.h>

#if TOLVA_WIDTH == 128
typedef __m128d vdouble;
typedef __m128 vfloat;
typedef __m128i vint; /* the integer vector of double precision */
typedef __m128i vint2;
typedef __m128i vmask;
typedef __m128i vopmask; /* a mask: all bits of an active lane set */
#define VECTLENDP 2
#define VECTLENSP 4
static inline void vstoreu_v_p_vi2(int32_t* p, vint2 v) { _mm_storeu_si128((__m128i*)p, v); }
static inline vmask vand_vm_vo64_vm(vopmask o, vmask m) { return _mm_and_si128(o, m); }
static inline vmask vcast_vm_i_i(int h, int l) { return _mm_set_epi32(h, l, h, l); }

#elif TOLVA_WIDTH == 256
typedef __m256d vdouble;
typedef __m256 vfloat;
typedef __m128i vint;
typedef __m256i vint2;
typedef __m256i vmask;
typedef __m256i vopmask;
#define VECTLENDP 4
#define VECTLENSP 8
static inline void vstoreu_v_p_vi2(int32_t* p, vint2 v) { _mm256_storeu_si256((__m256i*)p, v); }
/* AVX has no integer and of 256 bits; the floating one gives the same bits. */
static inline vmask vand_vm_vo64_vm(vopmask o, vmask m) {
  return _mm256_castpd_si256(_mm256_and_pd(_mm256_castsi256_pd(o), _mm256_castsi256_pd(m)));
}
static inline vmask vcast_vm_i_i(int h, int l) { return _mm256_set_epi32(h, l, h, l, h, l, h, l); }

#elif TOLVA_WIDTH == 512
typedef __m512d vdouble;
typedef __m512 vfloat;
typedef __m256i vint;
typedef __m512i vint2;
typedef __m512i vmask;
typedef unsigned int vopmask; /* bit i: lane i */
#define TOLVA_VOPMASK_BITS
#define VECTLENDP 8
#define VECTLENSP 16
static inline void vstoreu_v_p_vi2(int32_t* p, vint2 v) { _mm512_storeu_si512(p, v); }
/* The lanes of m whose bit is set, the others zero; a double precision
 * function has 8 lanes of 64 bits, a single precision one 16 of 32. */
static inline vmask vand_vm_vo64_vm(vopmask o, vmask m) { return _mm512_maskz_mov_epi64((__mmask8)o, m); }
static inline vmask vand_vm_vo32_vm(vopmask o, vmask m) { return _mm512_maskz_mov_epi32((__mmask16)o, m); }
static inline vmask vcast_vm_i_i(int h, int l) {
  return _mm512_set1_epi64((int64_t)((uint64_t)(uint32_t)h << 32 | (uint32_t)l));
}
/* The masks of the double (64) and float (32) lanes whose entry of active[]
 * is not zero. */
static inline vopmask vcast_vo_lanes(const int32_t* active, int lanes) {
  vopmask mask = 0;
  for (int lane = 0; lane < lanes; lane++) mask |= (vopmask)(active[lane] != 0) << lane;
  return mask;
}
static inline vopmask vcast_vo64_p(const int32_t* active) { return vcast_vo_lanes(active, VECTLENDP); }
static inline vopmask vcast_vo32_p(const int32_t* active) { return vcast_vo_lanes(active, VECTLENSP); }

#else
#error "TOLVA_WIDTH must be 128, 256 or 512"
#endif

#ifndef TOLVA_VOPMASK_BITS
/* A vector mask's bits are the same whatever the lane size. */
static inline vmask vand_vm_vo32_vm(vopmask o, vmask m) { return vand_vm_vo64_vm(o, m); }
#endif
static inline vint2 vcast_vi2_vm(vmask m) { return m; }

#include "vector_lanes.h"

#endif
