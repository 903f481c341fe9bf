/* The report for one vector width, compiled with the flags of the width's
 * least capable ISA (TOLVA_WIDTH picks the width), and called only when the
 * CPU supports one of the width's builds. It calls a few functions through
 * their exported names (the names without ISA part, which go through the
 * dispatchers, or a build's own names where the width has no dispatchers) and
 * through the vector-ABI names of the width's first vector-ABI build, and
 * prints which ISA build served each call. Its masked calls must return and
 * store what gcc's own masked clones of the same functions do
 * (masked_reference.c; TOLVA_GCC_CLONES where there are such clones), and
 * store each active lane's results at the lane's own slot, leaving the other
 * slots alone, as the vector ABI has it. It returns how many calls were not
 * served as they should have been. */
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "isa_support.h" /* tolva_isa_identified(): stubs return the id of their build */
#include "report_names.h"
#include "tolva.h"
#include "vabi_rename.h" /* vnamegen: internal names to vector-ABI symbols */
#include "vector_ops.h"

typedef vdouble masked_dp(vdouble a0, vopmask m);
typedef vfloat masked_sp(vfloat a0, vopmask m);
typedef void masked_sincos_dp(vdouble a0, double* a1, double* a2, vopmask m);
typedef void masked_sincos_sp(vfloat a0, float* a1, float* a2, vopmask m);

/* The vector-ABI functions the report calls, declared by their internal
 * names where vnamegen's header turns those into the symbols. */
vdouble xsin(vdouble a0);
vfloat xsinf(vfloat a0);
masked_dp MASKED_DP(v, sin_u35);
masked_sp MASKED_SP(v, sinf_u35);
masked_sincos_dp MASKED_DP(vl8l8, sincos_u35);
masked_sincos_sp MASKED_SP(vl4l4, sincosf_u35);

/* gcc's clones of the same shapes and widths, or NULL where gcc makes none. */
#ifdef TOLVA_GCC_CLONES
extern double tolva_reference_identity; /* what the clones return */
masked_dp MASKED_DP(v, tolva_reference_sin_u35);
masked_sp MASKED_SP(v, tolva_reference_sinf_u35);
masked_sincos_dp MASKED_DP(vl8l8, tolva_reference_sincos_u35);
#define CLONE(function) function
#if TOLVA_GCC_CLONES_MIXED_SIZES
masked_sincos_sp MASKED_SP(vl4l4, tolva_reference_sincosf_u35);
#define CLONE_OF_MIXED_SIZES(function) function
#else
#define CLONE_OF_MIXED_SIZES(function) NULL
#endif
#else
#define CLONE(function) NULL
#define CLONE_OF_MIXED_SIZES(function) NULL
#endif

static int failures;

/* The build whose identity a stub returned or stored, or none. */
static const char* served_by(double identity) {
  const char* isa = tolva_isa_identified(identity);
  return isa != NULL ? isa : "none";
}

static const char* served_double(vdouble v) {
  double lanes[VECTLENDP];
  vstoreu_v_p_vd(lanes, v);
  return served_by(lanes[0]);
}

static const char* served_float(vfloat v) {
  float lanes[VECTLENSP];
  vstoreu_v_p_vf(lanes, v);
  return served_by(lanes[0]);
}

static void show(const char* call, const char* isa, const char* expected) {
  printf("  %-36s served by %s", call, isa);
  if (strcmp(isa, expected) != 0) {
    printf(", where %s should have", expected);
    failures++;
  }
  putchar('\n');
}

/* The lanes of the masked calls: every other one from lane 1 (a vector of one
 * lane has it active), so that a call that stored lane 1's results at slot 0
 * shows at once. */
static int active_lane(int lane, int lanes) { return lanes == 1 || lane % 2 == 1; }

static void active_lanes(int32_t* active, int lanes) {
  for (int lane = 0; lane < lanes; lane++) active[lane] = active_lane(lane, lanes);
}

static void append(char* text, size_t size, const char* format, ...) {
  const size_t used = strlen(text);
  va_list arguments;
  va_start(arguments, format);
  vsnprintf(text + used, size - used, format, arguments);
  va_end(arguments);
}

/* What a masked sincos stored in s and c, whose slots held -1 before and whose
 * c took the argument, the lane number: "lanes 1 3 of 4 at their own slots"
 * where each active lane's results are at its own slot and no other slot was
 * touched (the return value tells whether it is so), or else each touched
 * slot with the lane whose results it holds. */
static int describe_stores(char* text, size_t size, int lanes, const double* s, const double* c) {
  int own_slots = 1;
  for (int slot = 0; slot < lanes; slot++) {
    const int touched = s[slot] != -1 || c[slot] != -1;
    own_slots = own_slots && touched == active_lane(slot, lanes) && (!touched || c[slot] == slot);
  }
  text[0] = '\0';
  if (own_slots) {
    append(text, size, lanes > 2 ? "lanes" : "lane");
    for (int lane = 0; lane < lanes; lane++)
      if (active_lane(lane, lanes)) append(text, size, " %d", lane);
    append(text, size, " of %d at %s own slot%s", lanes, lanes > 2 ? "their" : "its", lanes > 2 ? "s" : "");
    return 1;
  }
  const char* separator = "";
  for (int slot = 0; slot < lanes; slot++) {
    if (s[slot] == -1 && c[slot] == -1) continue;
    append(text, size, "%slane %g at slot %d", separator, c[slot], slot);
    separator = ", ";
  }
  append(text, size, "%s of %d", *separator ? "" : "nothing", lanes);
  return 0;
}

/* A masked sincos's stores, beside those of gcc's clone (clone_s and clone_c,
 * or NULL). */
static void show_stores(const char* call, int lanes, const double* s, const double* c, const double* clone_s,
                        const double* clone_c, const char* expected) {
  char ours[4096], gccs[4096];
  int right = describe_stores(ours, sizeof ours, lanes, s, c);
  printf("  %-36s stored %s", call, ours);
  if (clone_s != NULL) {
    const int same = memcmp(s, clone_s, lanes * sizeof *s) == 0 && memcmp(c, clone_c, lanes * sizeof *c) == 0;
    if (same) {
      printf(", as gcc's inbranch clone does");
    } else {
      describe_stores(gccs, sizeof gccs, lanes, clone_s, clone_c);
      printf(", where gcc's inbranch clone stored %s", gccs);
    }
    right = right && same;
  }
  int first = 0;
  while (first < lanes - 1 && s[first] == -1) first++;
  const char* isa = served_by(s[first]);
  printf(", served by %s\n", isa);
  if (!right || strcmp(isa, expected) != 0) failures++;
}

/* A masked call's results in the active lanes (the others are not the
 * call's), beside those of gcc's clone (or NULL). */
static void show_returned(const char* call, int lanes, const double* result, const double* clone,
                          const char* expected) {
  printf("  %-36s returned %s", call, lanes > 2 ? "lanes" : "lane");
  int same = 1;
  for (int lane = 0; lane < lanes; lane++) {
    if (!active_lane(lane, lanes)) continue;
    printf(" %d", lane);
    same = same && (clone == NULL || result[lane] == clone[lane]);
  }
  printf(" of %d", lanes);
  if (clone != NULL) printf(same ? ", as gcc's inbranch clone does" : ", unlike gcc's inbranch clone");
  const char* isa = served_by(result[lanes == 1 ? 0 : 1]);
  printf(", served by %s\n", isa);
  if (!same || strcmp(isa, expected) != 0) failures++;
}

/* show_masked_<p>() and show_masked_sincos_<p>() of one precision: a masked
 * call and gcc's clone (or NULL) on the lanes 0, 1, ... with every other lane
 * active, what they returned or stored shown as doubles, which hold every
 * float exactly. */
#define SHOW_MASKED_CALLS(p, real, lanes, load, store, mask)                                                     \
  static void show_masked_##p(const char* call, masked_##p* function, masked_##p* clone, const char* expected) { \
    const int n = lanes;                                                                                         \
    real x[n], result[n], cloned[n];                                                                             \
    double result_wide[n], cloned_wide[n];                                                                       \
    int32_t active[VECTLENSP];                                                                                   \
    for (int lane = 0; lane < n; lane++) {                                                                       \
      x[lane] = (real)lane;                                                                                      \
      cloned[lane] = -1;                                                                                         \
    }                                                                                                            \
    active_lanes(active, n);                                                                                     \
    store(result, function(load(x), mask(active)));                                                              \
    if (clone != NULL) store(cloned, clone(load(x), mask(active)));                                              \
    for (int lane = 0; lane < n; lane++) {                                                                       \
      result_wide[lane] = result[lane];                                                                          \
      cloned_wide[lane] = cloned[lane];                                                                          \
    }                                                                                                            \
    show_returned(call, n, result_wide, clone != NULL ? cloned_wide : NULL, expected);                           \
  }                                                                                                              \
                                                                                                                 \
  static void show_masked_sincos_##p(const char* call, masked_sincos_##p* function, masked_sincos_##p* clone,    \
                                     const char* expected) {                                                     \
    const int n = lanes;                                                                                         \
    real x[n], s[n], c[n], clone_s[n], clone_c[n];                                                               \
    double s_wide[n], c_wide[n], clone_s_wide[n], clone_c_wide[n];                                               \
    int32_t active[VECTLENSP];                                                                                   \
    for (int lane = 0; lane < n; lane++) {                                                                       \
      x[lane] = (real)lane;                                                                                      \
      s[lane] = c[lane] = clone_s[lane] = clone_c[lane] = -1;                                                    \
    }                                                                                                            \
    active_lanes(active, n);                                                                                     \
    function(load(x), s, c, mask(active));                                                                       \
    if (clone != NULL) clone(load(x), clone_s, clone_c, mask(active));                                           \
    for (int lane = 0; lane < n; lane++) {                                                                       \
      s_wide[lane] = s[lane];                                                                                    \
      c_wide[lane] = c[lane];                                                                                    \
      clone_s_wide[lane] = clone_s[lane];                                                                        \
      clone_c_wide[lane] = clone_c[lane];                                                                        \
    }                                                                                                            \
    show_stores(call, n, s_wide, c_wide, clone != NULL ? clone_s_wide : NULL, clone_c_wide, expected);           \
  }

SHOW_MASKED_CALLS(dp, double, VECTLENDP, vload_vd_p, vstoreu_v_p_vd, vcast_vo64_p)
SHOW_MASKED_CALLS(sp, float, VECTLENSP, vload_vf_p, vstoreu_v_p_vf, vcast_vo32_p)

/* The masked calls, beside gcc's clones. */
static void show_masked_calls(const char* isa) {
#ifdef TOLVA_GCC_CLONES
  tolva_reference_identity = TOLVA_VECTOR_ABI_ISA_ID;
#endif
  show_masked_dp(STR(MASKED_DP(v, sin_u35)) "(x, m)", MASKED_DP(v, sin_u35),
                 CLONE(MASKED_DP(v, tolva_reference_sin_u35)), isa);
  show_masked_sp(STR(MASKED_SP(v, sinf_u35)) "(x, m)", MASKED_SP(v, sinf_u35),
                 CLONE(MASKED_SP(v, tolva_reference_sinf_u35)), isa);
  show_masked_sincos_dp(STR(MASKED_DP(vl8l8, sincos_u35)) "(x, s, c, m)", MASKED_DP(vl8l8, sincos_u35),
                        CLONE(MASKED_DP(vl8l8, tolva_reference_sincos_u35)), isa);
  show_masked_sincos_sp(STR(MASKED_SP(vl4l4, sincosf_u35)) "(x, s, c, m)", MASKED_SP(vl4l4, sincosf_u35),
                        CLONE_OF_MIXED_SIZES(MASKED_SP(vl4l4, tolva_reference_sincosf_u35)), isa);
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
  show_masked_calls(TOLVA_VECTOR_ABI_ISA);
  return failures;
}
