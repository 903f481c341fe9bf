/* One vector-ABI build of a library, laid out the way the library lays it
 * out: the types (generic_vectors.h) and vector operations that the
 * generated wrappers use, the vector-ABI rename header, the unmasked
 * functions defined under their internal names, and the generated masked
 * wrappers of both precisions. The unmasked functions are the stubs of
 * stub_values.h.
 *
 * Included files, written by the test into the include path:
 *   vabi_rename.h       the rename header of the build
 *   unmasked_list.inc   DEFINE_<DP|SP>_<funcType>(x<name>) for every row with
 *                       vector-ABI names
 *   masked_dp.inc       the masked wrappers, double precision
 *   masked_sp.inc       the masked wrappers, single precision */
#include <string.h>

#include "generic_vectors.h"
#include "stub_values.h"

#define EXPORT __attribute__((visibility("default")))
#define CONST __attribute__((const))

static inline vmask vcast_vm_i_i(int h, int l) {
  vmask m;
  for (int i = 0; i < VECTLENSP; i++) m[i] = i % 2 ? h : l;
  return m;
}
static inline vmask vand_vm_vo64_vm(vopmask o, vmask m) { return o & m; }
static inline vmask vand_vm_vo32_vm(vopmask o, vmask m) { return o & m; }
static inline vint2 vcast_vi2_vm(vmask m) { return m; }
static inline void vstoreu_v_p_vi2(int32_t* p, vint2 v) { memcpy(p, &v, sizeof v); }

#include "vabi_rename.h"

/* Each stub's tag, from its vector-ABI symbol as the rename header spells it
 * (str_x...): the name of a stub's parameter f is the internal one. */
#define TAG(symbol) stub_tag(stub_scalar_name(symbol))
#define TAG_DP(symbol) ((double)TAG(symbol))
#define TAG_SP(symbol) ((float)TAG(symbol))

/* The function of each prototype shape, by precision and funcType. */
#define DEFINE_DP_0(f) \
  EXPORT vdouble f(vdouble a) { return STUB_ONE(a, TAG_DP(str_##f)); }
#define DEFINE_DP_1(f) \
  EXPORT vdouble f(vdouble a, vdouble b) { return STUB_TWO(a, b, TAG_DP(str_##f)); }
#define DEFINE_DP_2(f)                               \
  EXPORT void f(vdouble a, double* s, double* c) {   \
    const vdouble s_ = STUB_SIN(a, TAG_DP(str_##f)); \
    const vdouble c_ = STUB_COS(a, TAG_DP(str_##f)); \
    memcpy(s, &s_, sizeof s_);                       \
    memcpy(c, &c_, sizeof c_);                       \
  }
#define DEFINE_DP_3(f) \
  EXPORT vdouble f(vdouble a, vint e) { return STUB_WITH_INT(a, __builtin_convertvector(e, vdouble), TAG_DP(str_##f)); }
#define DEFINE_DP_4(f) \
  EXPORT vint f(vdouble a) { return STUB_TO_INT(__builtin_convertvector(a, vint), TAG(str_##f)); }
#define DEFINE_DP_5(f) \
  EXPORT vdouble f(vdouble a, vdouble b, vdouble c) { return STUB_THREE(a, b, c, TAG_DP(str_##f)); }
#define DEFINE_DP_6(f)                                       \
  EXPORT vdouble f(vdouble a, double* i) {                   \
    const vdouble i_ = STUB_MODF_STORED(a, TAG_DP(str_##f)); \
    memcpy(i, &i_, sizeof i_);                               \
    return STUB_MODF(a, TAG_DP(str_##f));                    \
  }

#define DEFINE_SP_0(f) \
  EXPORT vfloat f(vfloat a) { return STUB_ONE(a, TAG_SP(str_##f)); }
#define DEFINE_SP_1(f) \
  EXPORT vfloat f(vfloat a, vfloat b) { return STUB_TWO(a, b, TAG_SP(str_##f)); }
#define DEFINE_SP_2(f)                              \
  EXPORT void f(vfloat a, float* s, float* c) {     \
    const vfloat s_ = STUB_SIN(a, TAG_SP(str_##f)); \
    const vfloat c_ = STUB_COS(a, TAG_SP(str_##f)); \
    memcpy(s, &s_, sizeof s_);                      \
    memcpy(c, &c_, sizeof c_);                      \
  }
#define DEFINE_SP_3(f) \
  EXPORT vfloat f(vfloat a, vint2 e) { return STUB_WITH_INT(a, __builtin_convertvector(e, vfloat), TAG_SP(str_##f)); }
#define DEFINE_SP_4(f) \
  EXPORT vint2 f(vfloat a) { return STUB_TO_INT(__builtin_convertvector(a, vint2), TAG(str_##f)); }
#define DEFINE_SP_5(f) \
  EXPORT vfloat f(vfloat a, vfloat b, vfloat c) { return STUB_THREE(a, b, c, TAG_SP(str_##f)); }
#define DEFINE_SP_6(f)                                      \
  EXPORT vfloat f(vfloat a, float* i) {                     \
    const vfloat i_ = STUB_MODF_STORED(a, TAG_SP(str_##f)); \
    memcpy(i, &i_, sizeof i_);                              \
    return STUB_MODF(a, TAG_SP(str_##f));                   \
  }

#include "unmasked_list.inc"

/* The finite-math aliases of the two-parameter shapes are declared with the
 * mask parameter after the others, which their unmasked targets lack; the
 * extra trailing argument is harmless, but gcc notes the difference. */
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wattribute-alias"
#endif

#include "masked_dp.inc"
#include "masked_sp.inc"
