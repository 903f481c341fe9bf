/* Calls the masked wrappers of the shapes that store through pointers, the
 * sincos and the modf shape of both precisions, with every mask, and checks,
 * as a caller of the vector ABI expects, that the results of each active
 * lane are stored at that lane's own place and that the places of the other
 * lanes are left alone; a modf wrapper also returns each active lane's
 * result. masked_stores.inc lists the functions as
 * CHECK_<SINCOS|MODF>_<DP|SP>(function, wrapper): the function called, a
 * wrapper or a finite-math alias of one, and the wrapper whose unmasked
 * function serves it. Exits with 0 when every check holds. */
#include <stdio.h>

#include "generic_vectors.h"
#include "stub_values.h"

#define UNTOUCHED (-1000)

#define CHECK_SINCOS_DP(f, wrapper) void f(vdouble a0, double* a1, double* a2, vopmask m);
#define CHECK_SINCOS_SP(f, wrapper) void f(vfloat a0, float* a1, float* a2, vopmask m);
#define CHECK_MODF_DP(f, wrapper) vdouble f(vdouble a0, double* a1, vopmask m);
#define CHECK_MODF_SP(f, wrapper) vfloat f(vfloat a0, float* a1, vopmask m);
#include "masked_stores.inc"
#undef CHECK_SINCOS_DP
#undef CHECK_SINCOS_SP
#undef CHECK_MODF_DP
#undef CHECK_MODF_SP

static int failures;

/* The first few failures tell what is wrong; the rest would bury them. */
static void expect(int ok, const char* function, int mask, int lane) {
  if (ok) return;
  if (failures++ < 8) fprintf(stderr, "%s with mask %#x: wrong results at lane %d\n", function, (unsigned)mask, lane);
}

/* Lane i of the mask is active when bit i of the number is set. */
static vopmask maskOf(int mask, int lanes) {
  vopmask m;
  const int entriesPerLane = VECTLENSP / lanes;
  for (int entry = 0; entry < VECTLENSP; entry++) m[entry] = mask >> (entry / entriesPerLane) & 1 ? -1 : 0;
  return m;
}

/* Checks a function of vectors V of elements E and that many lanes, whose
 * results come from the stub of the named wrapper. */
#define DEFINE_CHECK_SINCOS(check, V, E, lanes)                                                    \
  static void check(void (*function)(V, E*, E*, vopmask), const char* name, const char* wrapper) { \
    const int tag = stub_tag(stub_scalar_name(wrapper));                                           \
    for (int mask = 0; mask < 1 << (lanes); mask++) {                                              \
      V x;                                                                                         \
      E s[lanes], c[lanes];                                                                        \
      for (int lane = 0; lane < (lanes); lane++) {                                                 \
        x[lane] = (E)(lane + 0.25);                                                                \
        s[lane] = c[lane] = UNTOUCHED;                                                             \
      }                                                                                            \
      function(x, s, c, maskOf(mask, lanes));                                                      \
      for (int lane = 0; lane < (lanes); lane++) {                                                 \
        const int active = mask >> lane & 1;                                                       \
        expect(s[lane] == (active ? STUB_SIN(x[lane], (E)tag) : UNTOUCHED) &&                      \
                   c[lane] == (active ? STUB_COS(x[lane], (E)tag) : UNTOUCHED),                    \
               name, mask, lane);                                                                  \
      }                                                                                            \
    }                                                                                              \
  }
DEFINE_CHECK_SINCOS(checkSincosDouble, vdouble, double, VECTLENDP)
DEFINE_CHECK_SINCOS(checkSincosFloat, vfloat, float, VECTLENSP)

/* What a masked function returns in an inactive lane is not specified. */
#define DEFINE_CHECK_MODF(check, V, E, lanes)                                                                        \
  static void check(V (*function)(V, E*, vopmask), const char* name, const char* wrapper) {                          \
    const int tag = stub_tag(stub_scalar_name(wrapper));                                                             \
    for (int mask = 0; mask < 1 << (lanes); mask++) {                                                                \
      V x;                                                                                                           \
      E integral[lanes];                                                                                             \
      for (int lane = 0; lane < (lanes); lane++) {                                                                   \
        x[lane] = (E)(lane + 0.25);                                                                                  \
        integral[lane] = UNTOUCHED;                                                                                  \
      }                                                                                                              \
      const V r = function(x, integral, maskOf(mask, lanes));                                                        \
      for (int lane = 0; lane < (lanes); lane++) {                                                                   \
        const int active = mask >> lane & 1;                                                                         \
        expect(active ? r[lane] == STUB_MODF(x[lane], (E)tag) && integral[lane] == STUB_MODF_STORED(x[lane], (E)tag) \
                      : integral[lane] == UNTOUCHED,                                                                 \
               name, mask, lane);                                                                                    \
      }                                                                                                              \
    }                                                                                                                \
  }
DEFINE_CHECK_MODF(checkModfDouble, vdouble, double, VECTLENDP)
DEFINE_CHECK_MODF(checkModfFloat, vfloat, float, VECTLENSP)

int main(void) {
#define CHECK_SINCOS_DP(f, wrapper) checkSincosDouble(f, #f, #wrapper);
#define CHECK_SINCOS_SP(f, wrapper) checkSincosFloat(f, #f, #wrapper);
#define CHECK_MODF_DP(f, wrapper) checkModfDouble(f, #f, #wrapper);
#define CHECK_MODF_SP(f, wrapper) checkModfFloat(f, #f, #wrapper);
#include "masked_stores.inc"
  return failures == 0 ? 0 : 1;
}
