/* The report for one vector width, compiled with the flags of the width's
 * least capable ISA (TOLVA_WIDTH picks the width), and called only when the
 * CPU supports one of the width's builds. It calls a few functions through
 * their exported names (the names without ISA part, which go through the
 * dispatchers, or a build's own names where the width has no dispatchers) and
 * through the vector-ABI names of the width's first vector-ABI build, and
 * prints which ISA build served each call. It returns how many calls were not
 * served as they should have been. */
#include <stdio.h>
#include <string.h>

#include "isa_support.h" /* tolva_isa_by_id[]: stubs return the id of their build */
#include "report_names.h"
#include "tolva.h"
#include "vabi_rename.h" /* vnamegen: internal names to vector-ABI symbols */
#include "vector_ops.h"

/* The vector-ABI functions the report calls, declared by their internal
 * names where vnamegen's header turns those into the symbols. */
vdouble xsin(vdouble a0);
vfloat xsinf(vfloat a0);
vdouble MASKED_DP(v, sin_u35)(vdouble a0, vopmask m);
void MASKED_DP(vl8l8, sincos_u35)(vdouble a0, double* a1, double* a2, vopmask m);
void MASKED_SP(vl4l4, sincosf_u35)(vfloat a0, float* a1, float* a2, vopmask m);

static int failures;

static const char* served_double(vdouble v) {
  double lanes[VECTLENDP];
  vstoreu_v_p_vd(lanes, v);
  return tolva_isa_by_id[(int)lanes[0]];
}

static const char* served_float(vfloat v) {
  float lanes[VECTLENSP];
  vstoreu_v_p_vf(lanes, v);
  return tolva_isa_by_id[(int)lanes[0]];
}

static void show(const char* call, const char* isa, const char* expected) {
  printf("  %-36s served by %s", call, isa);
  if (strcmp(isa, expected) != 0) {
    printf(", where %s should have", expected);
    failures++;
  }
  putchar('\n');
}

/* A masked sincos stores the results of the active lanes only, each at its
 * own lane's place, and leaves the other places alone; every other lane is
 * active, and the stubs' second result is their argument, the lane numbers,
 * so the stored ones tell which lanes were stored where. */
static void show_stored(const char* call, int lanes, const double* cosines, const char* isa, const char* expected) {
  printf("  %-36s stored lanes", call);
  int exact = 1;
  for (int lane = 0; lane < lanes; lane++) {
    if (cosines[lane] >= 0) printf(" %d", (int)cosines[lane]);
    exact = exact && cosines[lane] == (lane % 2 == 0 ? lane : -1);
  }
  printf(" of %d (%s), served by %s\n", lanes, exact ? "exactly the active ones" : "but every other lane is active",
         isa);
  if (!exact || strcmp(isa, expected) != 0) failures++;
}

static void show_masked_sincos(const char* isa) {
  const int n = VECTLENDP, m = VECTLENSP;
  double x[n], s[n], c[n];
  float y[m], sf[m], cf[m];
  double cosines[m];
  int32_t active[m];
  for (int lane = 0; lane < m; lane++) {
    active[lane] = lane % 2 == 0;
    y[lane] = (float)lane;
    sf[lane] = cf[lane] = -1;
  }
  for (int lane = 0; lane < n; lane++) {
    x[lane] = lane;
    s[lane] = c[lane] = -1;
  }
  MASKED_DP(vl8l8, sincos_u35)(vload_vd_p(x), s, c, vcast_vo64_p(active));
  show_stored(STR(MASKED_DP(vl8l8, sincos_u35)) "(x, s, c, m)", n, c, tolva_isa_by_id[s[0] < 0 ? 0 : (int)s[0]], isa);
  MASKED_SP(vl4l4, sincosf_u35)(vload_vf_p(y), sf, cf, vcast_vo32_p(active));
  for (int lane = 0; lane < m; lane++) cosines[lane] = cf[lane];
  show_stored(STR(MASKED_SP(vl4l4, sincosf_u35)) "(x, s, c, m)", m, cosines,
              tolva_isa_by_id[sf[0] < 0 ? 0 : (int)sf[0]], isa);
}

int CAT(tolva_report_, TOLVA_WIDTH)(void) {
  const char* chosen = CAT(tolva_dispatch_isa_, TOLVA_WIDTH)();
  /* The build called by its own names, or none where dispatchers choose. */
  const char* called = STR(TOLVA_CALLED_ISA);
  const char* expected = *called ? called : chosen;
  if (*called)
    printf("%s functions: the %s build, with vectors of %d bits.\n", CAT(tolva_width_label_, TOLVA_WIDTH), called,
           VECTLENDP * 64);
  else
    printf("%s functions: of the ISA builds %s, the dispatchers chose %s.\n", CAT(tolva_width_label_, TOLVA_WIDTH),
           CAT(tolva_width_isas_, TOLVA_WIDTH), chosen);

  double lanes_dp[VECTLENDP];
  float lanes_sp[VECTLENSP];
  for (int lane = 0; lane < VECTLENDP; lane++) lanes_dp[lane] = lane;
  for (int lane = 0; lane < VECTLENSP; lane++) lanes_sp[lane] = (float)lane;
  const vdouble x = vload_vd_p(lanes_dp);
  const vfloat y = vload_vf_p(lanes_sp);
  show(STR(DP(sin, _u35)) "(x)", served_double(DP(sin, _u35)(x)), expected);
  show(STR(SP(sin, _u35)) "(x)", served_float(SP(sin, _u35)(y)), expected);
  show(STR(DP(sincos, _u10)) "(x)", served_double(vpair_x(DP(sincos, _u10)(x))), expected);
  show(STR(DP_UNTAGGED(ldexp)) "(x, e)", served_double(DP_UNTAGGED(ldexp)(x, vcast_vi_i(0))), expected);
  show(STR(SP(fastsin, _u3500)) "(x)", served_float(SP(fastsin, _u3500)(y)), expected);
  show(STR(DP_UNTAGGED(getPtr)) "(0)", (const char*)DP_UNTAGGED(getPtr)(0), expected);

  printf("%s vector-ABI functions, ISA letter %s (the %s build):\n", CAT(tolva_width_label_, TOLVA_WIDTH),
         STR(TOLVA_LETTER), TOLVA_VECTOR_ABI_ISA);
  show(str_xsin "(x)", served_double(xsin(x)), TOLVA_VECTOR_ABI_ISA);
  show(str_xsinf "(x)", served_float(xsinf(y)), TOLVA_VECTOR_ABI_ISA);
  int32_t every_lane[VECTLENDP];
  for (int lane = 0; lane < VECTLENDP; lane++) every_lane[lane] = 1;
  show(STR(MASKED_DP(v, sin_u35)) "(x, m)", served_double(MASKED_DP(v, sin_u35)(x, vcast_vo64_p(every_lane))),
       TOLVA_VECTOR_ABI_ISA);
  show_masked_sincos(TOLVA_VECTOR_ABI_ISA);
  return failures;
}
