/* Lane access for vectors of a fixed size, by copying their bytes: what the
 * example's stub functions return, and how its reports make arguments and
 * read results. An architecture's vector_ops.h includes it after its vector
 * types; vectors without a size (SVE's) have the same names defined over
 * their intrinsics instead. */
#ifndef TOLVA_EXAMPLE_VECTOR_LANES_H
#define TOLVA_EXAMPLE_VECTOR_LANES_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

/* A stub computes no math: every lane of its result holds the identity number
 * of the ISA build that ran, which the including source gives by
 * stub_lane(). */

/* Returns a value of the given type with every lane set to stub_lane(). */
#define STUB_RESULT(type, lane)                                                                      \
  do {                                                                                               \
    lane lanes_[sizeof(type) / sizeof(lane)];                                                        \
    type result_;                                                                                    \
    for (size_t i_ = 0; i_ < sizeof lanes_ / sizeof lanes_[0]; i_++) lanes_[i_] = (lane)stub_lane(); \
    memcpy(&result_, lanes_, sizeof result_);                                                        \
    return result_;                                                                                  \
  } while (0)

/* Stores a vector's worth of stub_lane() values at p. */
#define STUB_STORE(p, vector, lane)                                                            \
  do {                                                                                         \
    for (size_t i_ = 0; i_ < sizeof(vector) / sizeof(lane); i_++) (p)[i_] = (lane)stub_lane(); \
  } while (0)

/* Stores the lanes of the vector v at p. */
#define STUB_COPY(p, v) memcpy((p), &(v), sizeof(v))

static inline vdouble vload_vd_p(const double* p) {
  vdouble v;
  memcpy(&v, p, sizeof v);
  return v;
}

static inline vfloat vload_vf_p(const float* p) {
  vfloat v;
  memcpy(&v, p, sizeof v);
  return v;
}

static inline void vstoreu_v_p_vd(double* p, vdouble v) { memcpy(p, &v, sizeof v); }
static inline void vstoreu_v_p_vf(float* p, vfloat v) { memcpy(p, &v, sizeof v); }

static inline vint vcast_vi_i(int value) {
  int32_t lanes[sizeof(vint) / sizeof(int32_t)];
  for (size_t i = 0; i < sizeof lanes / sizeof lanes[0]; i++) lanes[i] = value;
  vint v;
  memcpy(&v, lanes, sizeof v);
  return v;
}

/* The masks of the double (64) and float (32) lanes whose entry of active[]
 * is not zero, where a mask is a vector: every bit of an active lane is set.
 * (Where it is an integer of a bit per lane, TOLVA_VOPMASK_BITS, the vector
 * operations define them.) */
#ifndef TOLVA_VOPMASK_BITS
static inline vopmask vcast_vo64_p(const int32_t* active) {
  int32_t bits[sizeof(vopmask) / sizeof(int32_t)];
  for (int lane = 0; lane < VECTLENDP; lane++) bits[2 * lane] = bits[2 * lane + 1] = active[lane] ? -1 : 0;
  vopmask mask;
  memcpy(&mask, bits, sizeof mask);
  return mask;
}

static inline vopmask vcast_vo32_p(const int32_t* active) {
  int32_t bits[sizeof(vopmask) / sizeof(int32_t)];
  for (int lane = 0; lane < VECTLENSP; lane++) bits[lane] = active[lane] ? -1 : 0;
  vopmask mask;
  memcpy(&mask, bits, sizeof mask);
  return mask;
}
#endif

/* The first vector of a pair type. */
#define vpair_x(pair) ((pair).x)

#endif
