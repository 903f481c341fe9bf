/* Calls the masked sincos-shape wrappers of both precisions with every mask
 * and checks, as a caller of the vector ABI expects, that the results of
 * each active lane are stored at that lane's own place and that the places
 * of the other lanes are left alone. masked_sincos.inc lists the wrappers as
 * CHECK_DP(name) and CHECK_SP(name). Exits with 0 when every check holds. */
#include <stdio.h>

#include "generic_vectors.h"
#include "stub_values.h"

#define UNTOUCHED (-1000)

#define CHECK_DP(f) void f(vdouble a0, double* a1, double* a2, vopmask m);
#define CHECK_SP(f) void f(vfloat a0, float* a1, float* a2, vopmask m);
#include "masked_sincos.inc"
#undef CHECK_DP
#undef CHECK_SP

static int failures;

/* The first few failures tell what is wrong; the rest would bury them. */
static void expect(int ok, const char* wrapper, int mask, int lane) {
  if (ok) return;
  if (failures++ < 8) fprintf(stderr, "%s with mask %#x: wrong results at lane %d\n", wrapper, (unsigned)mask, lane);
}

/* Lane i of the mask is active when bit i of the number is set. */
static vopmask maskOf(int mask, int lanes) {
  vopmask m;
  const int entriesPerLane = VECTLENSP / lanes;
  for (int entry = 0; entry < VECTLENSP; entry++) m[entry] = mask >> (entry / entriesPerLane) & 1 ? -1 : 0;
  return m;
}

/* Checks a wrapper of vectors V of elements E and that many lanes. */
#define DEFINE_CHECK(check, V, E, lanes)                                        \
  static void check(void (*wrapper)(V, E*, E*, vopmask), const char* name) {    \
    const int tag = stub_tag(stub_scalar_name(name));                           \
    for (int mask = 0; mask < 1 << (lanes); mask++) {                           \
      V x;                                                                      \
      E s[lanes], c[lanes];                                                     \
      for (int lane = 0; lane < (lanes); lane++) {                              \
        x[lane] = (E)(lane + 0.25);                                             \
        s[lane] = c[lane] = UNTOUCHED;                                          \
      }                                                                         \
      wrapper(x, s, c, maskOf(mask, lanes));                                    \
      for (int lane = 0; lane < (lanes); lane++) {                              \
        const int active = mask >> lane & 1;                                    \
        expect(s[lane] == (active ? STUB_SIN(x[lane], (E)tag) : UNTOUCHED) &&   \
                   c[lane] == (active ? STUB_COS(x[lane], (E)tag) : UNTOUCHED), \
               name, mask, lane);                                               \
      }                                                                         \
    }                                                                           \
  }
DEFINE_CHECK(checkDouble, vdouble, double, VECTLENDP)
DEFINE_CHECK(checkFloat, vfloat, float, VECTLENSP)

int main(void) {
#define CHECK_DP(f) checkDouble(f, #f);
#define CHECK_SP(f) checkFloat(f, #f);
#include "masked_sincos.inc"
  return failures == 0 ? 0 : 1;
}
