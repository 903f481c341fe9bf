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

/* The function of each prototype shape, by funcType, with the vector V of
 * elements E and the integer vector I of a precision. */
#define DEFINE_0(f, tag, V, E, I) \
  EXPORT V f(V a) { return STUB_ONE(a, (E)tag); }
#define DEFINE_1(f, tag, V, E, I) \
  EXPORT V f(V a, V b) { return STUB_TWO(a, b, (E)tag); }
#define DEFINE_2(f, tag, V, E, I)     \
  EXPORT void f(V a, E* s, E* c) {    \
    const V s_ = STUB_SIN(a, (E)tag); \
    const V c_ = STUB_COS(a, (E)tag); \
    memcpy(s, &s_, sizeof s_);        \
    memcpy(c, &c_, sizeof c_);        \
  }
#define DEFINE_3(f, tag, V, E, I) \
  EXPORT V f(V a, I e) { return STUB_WITH_INT(a, __builtin_convertvector(e, V), (E)tag); }
#define DEFINE_4(f, tag, V, E, I) \
  EXPORT I f(V a) { return STUB_TO_INT(__builtin_convertvector(a, I), tag); }
#define DEFINE_5(f, tag, V, E, I) \
  EXPORT V f(V a, V b, V c) { return STUB_THREE(a, b, c, (E)tag); }
#define DEFINE_6(f, tag, V, E, I)             \
  EXPORT V f(V a, E* i) {                     \
    const V i_ = STUB_MODF_STORED(a, (E)tag); \
    memcpy(i, &i_, sizeof i_);                \
    return STUB_MODF(a, (E)tag);              \
  }

#define DEFINE_DP_0(f) DEFINE_0(f, TAG(str_##f), vdouble, double, vint)
#define DEFINE_DP_1(f) DEFINE_1(f, TAG(str_##f), vdouble, double, vint)
#define DEFINE_DP_2(f) DEFINE_2(f, TAG(str_##f), vdouble, double, vint)
#define DEFINE_DP_3(f) DEFINE_3(f, TAG(str_##f), vdouble, double, vint)
#define DEFINE_DP_4(f) DEFINE_4(f, TAG(str_##f), vdouble, double, vint)
#define DEFINE_DP_5(f) DEFINE_5(f, TAG(str_##f), vdouble, double, vint)
#define DEFINE_DP_6(f) DEFINE_6(f, TAG(str_##f), vdouble, double, vint)
#define DEFINE_SP_0(f) DEFINE_0(f, TAG(str_##f), vfloat, float, vint2)
#define DEFINE_SP_1(f) DEFINE_1(f, TAG(str_##f), vfloat, float, vint2)
#define DEFINE_SP_2(f) DEFINE_2(f, TAG(str_##f), vfloat, float, vint2)
#define DEFINE_SP_3(f) DEFINE_3(f, TAG(str_##f), vfloat, float, vint2)
#define DEFINE_SP_4(f) DEFINE_4(f, TAG(str_##f), vfloat, float, vint2)
#define DEFINE_SP_5(f) DEFINE_5(f, TAG(str_##f), vfloat, float, vint2)
#define DEFINE_SP_6(f) DEFINE_6(f, TAG(str_##f), vfloat, float, vint2)

#include "unmasked_list.inc"

/* The finite-math aliases of the two-parameter shapes are declared with the
 * mask parameter after the others, which their unmasked targets lack; the
 * extra trailing argument is harmless, but gcc notes the difference. */
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wattribute-alias"
#endif

#include "masked_dp.inc"
#include "masked_sp.inc"
