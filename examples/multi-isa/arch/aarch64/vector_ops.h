/* The library's vector types of one AArch64 width, and the few vector
 * operations that lanegen's masked sincos wrapper uses, over the compiler's
 * intrinsics: SVE's scalable vectors where the compile flags enable SVE,
 * Advanced SIMD of 64 or 128 bits otherwise, as TOLVA_WIDTH says. */
#ifndef TOLVA_EXAMPLE_VECTOR_OPS_H
#define TOLVA_EXAMPLE_VECTOR_OPS_H

#include <stdint.h>

#ifdef __ARM_FEATURE_SVE
#include <arm_sve.h>

typedef svfloat64_t vdouble;
typedef svfloat32_t vfloat;
typedef svint32_t vint; /* the integer vector of double precision */
typedef svint32_t vint2;
typedef svint32_t vmask;
typedef svbool_t vopmask; /* a predicate over the lanes of the precision */
/* The lane counts are the CPU's: lanegen's buffers of these lengths are
 * variable-length arrays. */
#define VECTLENDP ((int)svcntd())
#define VECTLENSP ((int)svcntw())
static inline void vstoreu_v_p_vi2(int32_t* p, vint2 v) { svst1_s32(svptrue_b32(), p, v); }
/* A double lane's predicate covers both 32-bit halves of its 64 bits. */
static inline vmask vand_vm_vo64_vm(vopmask o, vmask m) {
  return svreinterpret_s32_s64(svand_s64_z(o, svreinterpret_s64_s32(m), svreinterpret_s64_s32(m)));
}
static inline vmask vand_vm_vo32_vm(vopmask o, vmask m) { return svand_s32_z(o, m, m); }
static inline vmask vcast_vm_i_i(int h, int l) {
  return svreinterpret_s32_u64(svdup_n_u64((uint64_t)(uint32_t)h << 32 | (uint32_t)l));
}
static inline vint2 vcast_vi2_vm(vmask m) { return m; }

/* What vector_lanes.h gives vectors of a fixed size, over SVE's intrinsics:
 * a scalable vector has no size to copy. */
#define STUB_SPLAT(type, value)                                                     \
  _Generic((type*)0, svfloat64_t *                                                  \
           : svdup_n_f64(value), svfloat32_t *                                      \
           : svdup_n_f32(value), svint32_t *                                        \
           : svdup_n_s32(value), svfloat64x2_t *                                    \
           : svcreate2_f64(svdup_n_f64(value), svdup_n_f64(value)), svfloat32x2_t * \
           : svcreate2_f32(svdup_n_f32(value), svdup_n_f32(value)))
#define STUB_RESULT(type, lane) return STUB_SPLAT(type, (lane)stub_lane())
#define STUB_STORE(p, vector, lane) svst1(svptrue_b8(), (p), STUB_SPLAT(vector, (lane)stub_lane()))
#define STUB_COPY(p, v) svst1(svptrue_b8(), (p), (v))

static inline vdouble vload_vd_p(const double* p) { return svld1_f64(svptrue_b64(), p); }
static inline vfloat vload_vf_p(const float* p) { return svld1_f32(svptrue_b32(), p); }
static inline void vstoreu_v_p_vd(double* p, vdouble v) { svst1_f64(svptrue_b64(), p, v); }
static inline void vstoreu_v_p_vf(float* p, vfloat v) { svst1_f32(svptrue_b32(), p, v); }
static inline vint vcast_vi_i(int value) { return svdup_n_s32(value); }
static inline vopmask vcast_vo64_p(const int32_t* active) {
  return svcmpne_n_s64(svptrue_b64(), svld1sw_s64(svptrue_b64(), active), 0);
}
static inline vopmask vcast_vo32_p(const int32_t* active) {
  return svcmpne_n_s32(svptrue_b32(), svld1_s32(svptrue_b32(), active), 0);
}
#define vpair_x(pair) svget2((pair), 0)

#else
#include <arm_neon.h>

#if TOLVA_WIDTH == 64
typedef float64x1_t vdouble;
typedef float32x2_t vfloat;
typedef int32x2_t vint2;
typedef uint32x2_t vmask;
#define VECTLENDP 1
#define VECTLENSP 2
/* An intrinsic of 64-bit vectors (vand_u32), */
#define NEON(operation, types) operation##types
#else
typedef float64x2_t vdouble;
typedef float32x4_t vfloat;
typedef int32x4_t vint2;
typedef uint32x4_t vmask;
#define VECTLENDP 2
#define VECTLENSP 4
/* or of 128-bit ones (vandq_u32). */
#define NEON(operation, types) operation##q##types
#endif
typedef int32x2_t vint; /* the integer vector of double precision */
typedef vmask vopmask;  /* a mask: all bits of an active lane set */
static inline void vstoreu_v_p_vi2(int32_t* p, vint2 v) { NEON(vst1, _s32)(p, v); }
/* A mask's bits are the same whatever the lane size. */
static inline vmask vand_vm_vo64_vm(vopmask o, vmask m) { return NEON(vand, _u32)(o, m); }
static inline vmask vand_vm_vo32_vm(vopmask o, vmask m) { return NEON(vand, _u32)(o, m); }
static inline vmask vcast_vm_i_i(int h, int l) {
  return NEON(vreinterpret, _u32_u64)(NEON(vdup, _n_u64)((uint64_t)(uint32_t)h << 32 | (uint32_t)l));
}
static inline vint2 vcast_vi2_vm(vmask m) { return NEON(vreinterpret, _s32_u32)(m); }

#include "vector_lanes.h"
#endif

#endif
