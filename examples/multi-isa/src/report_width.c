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
typedef vdouble masked_modf_dp(vdouble a0, double* a1, vopmask m);
typedef vfloat masked_modf_sp(vfloat a0, float* a1, vopmask m);

/* The vector-ABI functions the report calls, declared by their internal
 * names where vnamegen's header turns those into the symbols. */
vdouble xsin(vdouble a0);
vfloat xsinf(vfloat a0);
masked_dp MASKED_DP(v, sin_u35);
masked_sp MASKED_SP(v, sinf_u35);
masked_sincos_dp MASKED_DP(vl8l8, sincos_u35);
masked_sincos_sp MASKED_SP(vl4l4, sincosf_u35);
masked_modf_dp MASKED_DP(vl8, modf);
masked_modf_sp MASKED_SP(vl4, modff);

/* gcc's clones of the same shapes and widths, or NULL where gcc makes none. */
#ifdef TOLVA_GCC_CLONES
extern double tolva_reference_identity; /* what the clones return */
masked_dp MASKED_DP(v, tolva_reference_sin_u35);
masked_sp MASKED_SP(v, tolva_reference_sinf_u35);
masked_sincos_dp MASKED_DP(vl8l8, tolva_reference_sincos_u35);
masked_modf_dp MASKED_DP(vl8, tolva_reference_modf);
#define CLONE(function) function
#if TOLVA_GCC_CLONES_MIXED_SIZES
masked_sincos_sp MASKED_SP(vl4l4, tolva_reference_sincosf_u35);
masked_modf_sp MASKED_SP(vl4, tolva_reference_modff);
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

/* "lane 1 of 2", "lanes 1 3 of 4": the active lanes. */
static void append_active_lanes(char* text, size_t size, int lanes) {
  append(text, size, lanes > 2 ? "lanes" : "lane");
  for (int lane = 0; lane < lanes; lane++)
    if (active_lane(lane, lanes)) append(text, size, " %d", lane);
  append(text, size, " of %d", lanes);
}

/* What a masked call did, as doubles, which hold every float exactly:
 * returned, the lanes of its result (NULL where it returns none); the arrays
 * it stored into, whose slots held -1 before: copies, whose slots take the
 * argument, that is the lane's number (c of sincos, the integral parts of
 * modf), or NULL where it stores nothing; identities, whose slots take the
 * identity of the build that served the call (s of sincos), or NULL. */
struct effects {
  const double* returned;
  const double* copies;
  const double* identities;
};

static int touched(const struct effects* call, int slot) {
  return call->copies[slot] != -1 || (call->identities != NULL && call->identities[slot] != -1);
}

/* What a masked call stored: "lanes 1 3 of 4 at their own slots" where each
 * active lane's results are at its own slot and no other slot was touched
 * (the return value tells whether it is so), or else each touched slot with
 * the lane whose results it holds. */
static int append_stores(char* text, size_t size, int lanes, const struct effects* call) {
  int own_slots = 1;
  for (int slot = 0; slot < lanes; slot++) {
    const int stored = touched(call, slot);
    own_slots = own_slots && stored == active_lane(slot, lanes) && (!stored || call->copies[slot] == slot);
  }
  if (own_slots) {
    append_active_lanes(text, size, lanes);
    append(text, size, " at %s own slot%s", lanes > 2 ? "their" : "its", lanes > 2 ? "s" : "");
    return 1;
  }
  const char* separator = "";
  for (int slot = 0; slot < lanes; slot++) {
    if (!touched(call, slot)) continue;
    append(text, size, "%slane %g at slot %d", separator, call->copies[slot], slot);
    separator = ", ";
  }
  append(text, size, "%s of %d", *separator ? "" : "nothing", lanes);
  return 0;
}

/* Whether two masked calls returned the same in the active lanes (the others
 * are not the calls'), and whether they stored the same. */
static int same_results(int lanes, const struct effects* a, const struct effects* b) {
  for (int lane = 0; lane < lanes; lane++)
    if (a->returned != NULL && active_lane(lane, lanes) && a->returned[lane] != b->returned[lane]) return 0;
  return 1;
}

static int same_stores(int lanes, const struct effects* a, const struct effects* b) {
  for (int slot = 0; slot < lanes; slot++) {
    if (a->copies != NULL && a->copies[slot] != b->copies[slot]) return 0;
    if (a->identities != NULL && a->identities[slot] != b->identities[slot]) return 0;
  }
  return 1;
}

/* The identity that tells who served a masked call: its result in an active
 * lane, or else the first identity it stored. */
static double served_identity(int lanes, const struct effects* call) {
  if (call->returned != NULL) return call->returned[lanes == 1 ? 0 : 1];
  int first = 0;
  while (first < lanes - 1 && call->identities[first] == -1) first++;
  return call->identities[first];
}

/* A masked call's line: what it returned or stored, beside what gcc's clone
 * did (gccs, or NULL where there is no clone), and who served it. */
static void show_masked(const char* call, int lanes, const struct effects* ours, const struct effects* gccs,
                        const char* expected) {
  char text[4096] = "";
  int right = 1;
  if (ours->copies == NULL) {
    append(text, sizeof text, "returned ");
    append_active_lanes(text, sizeof text, lanes);
  } else {
    append(text, sizeof text, "stored ");
    right = append_stores(text, sizeof text, lanes, ours);
  }
  if (gccs != NULL) {
    const int results_agree = same_results(lanes, ours, gccs);
    const int stores_agree = same_stores(lanes, ours, gccs);
    if (results_agree && stores_agree) append(text, sizeof text, ", as gcc's inbranch clone does");
    if (!results_agree) append(text, sizeof text, ", unlike gcc's inbranch clone, which returned other results");
    if (!stores_agree) {
      append(text, sizeof text, ", where gcc's inbranch clone stored ");
      append_stores(text, sizeof text, lanes, gccs);
    }
    right = right && results_agree && stores_agree;
  }
  const char* isa = served_by(served_identity(lanes, ours));
  printf("  %-36s %s, served by %s\n", call, text, isa);
  if (!right || strcmp(isa, expected) != 0) failures++;
}

/* show_masked_<p>(), show_masked_sincos_<p>() and show_masked_modf_<p>() of
 * one precision: a masked call and gcc's clone (or NULL) on the lanes 0, 1,
 * ... with every other lane active, into arrays whose slots hold -1. */
#define SHOW_MASKED_CALLS(p, real, lanes, load, store, mask)                                                        \
  static void fill_##p(real* array, int n, int from_lanes) {                                                        \
    for (int lane = 0; lane < n; lane++) array[lane] = from_lanes ? (real)lane : (real)-1;                          \
  }                                                                                                                 \
                                                                                                                    \
  static const double* widen_##p(double* wide, const real* narrow, int n) {                                         \
    for (int lane = 0; lane < n; lane++) wide[lane] = narrow[lane];                                                 \
    return wide;                                                                                                    \
  }                                                                                                                 \
                                                                                                                    \
  static void show_masked_##p(const char* call, masked_##p* function, masked_##p* clone, const char* expected) {    \
    const int n = lanes;                                                                                            \
    real x[n], result[n], clone_result[n];                                                                          \
    double wide[2][n];                                                                                              \
    int32_t active[VECTLENSP];                                                                                      \
    fill_##p(x, n, 1);                                                                                              \
    fill_##p(clone_result, n, 0);                                                                                   \
    active_lanes(active, n);                                                                                        \
    store(result, function(load(x), mask(active)));                                                                 \
    if (clone != NULL) store(clone_result, clone(load(x), mask(active)));                                           \
    const struct effects ours = {widen_##p(wide[0], result, n), NULL, NULL};                                        \
    const struct effects gccs = {widen_##p(wide[1], clone_result, n), NULL, NULL};                                  \
    show_masked(call, n, &ours, clone != NULL ? &gccs : NULL, expected);                                            \
  }                                                                                                                 \
                                                                                                                    \
  static void show_masked_sincos_##p(const char* call, masked_sincos_##p* function, masked_sincos_##p* clone,       \
                                     const char* expected) {                                                        \
    const int n = lanes;                                                                                            \
    real x[n], s[n], c[n], clone_s[n], clone_c[n];                                                                  \
    double wide[4][n];                                                                                              \
    int32_t active[VECTLENSP];                                                                                      \
    fill_##p(x, n, 1);                                                                                              \
    fill_##p(s, n, 0);                                                                                              \
    fill_##p(c, n, 0);                                                                                              \
    fill_##p(clone_s, n, 0);                                                                                        \
    fill_##p(clone_c, n, 0);                                                                                        \
    active_lanes(active, n);                                                                                        \
    function(load(x), s, c, mask(active));                                                                          \
    if (clone != NULL) clone(load(x), clone_s, clone_c, mask(active));                                              \
    const struct effects ours = {NULL, widen_##p(wide[0], c, n), widen_##p(wide[1], s, n)};                         \
    const struct effects gccs = {NULL, widen_##p(wide[2], clone_c, n), widen_##p(wide[3], clone_s, n)};             \
    show_masked(call, n, &ours, clone != NULL ? &gccs : NULL, expected);                                            \
  }                                                                                                                 \
                                                                                                                    \
  static void show_masked_modf_##p(const char* call, masked_modf_##p* function, masked_modf_##p* clone,             \
                                   const char* expected) {                                                          \
    const int n = lanes;                                                                                            \
    real x[n], result[n], integral[n], clone_result[n], clone_integral[n];                                          \
    double wide[4][n];                                                                                              \
    int32_t active[VECTLENSP];                                                                                      \
    fill_##p(x, n, 1);                                                                                              \
    fill_##p(integral, n, 0);                                                                                       \
    fill_##p(clone_result, n, 0);                                                                                   \
    fill_##p(clone_integral, n, 0);                                                                                 \
    active_lanes(active, n);                                                                                        \
    store(result, function(load(x), integral, mask(active)));                                                       \
    if (clone != NULL) store(clone_result, clone(load(x), clone_integral, mask(active)));                           \
    const struct effects ours = {widen_##p(wide[0], result, n), widen_##p(wide[1], integral, n), NULL};             \
    const struct effects gccs = {widen_##p(wide[2], clone_result, n), widen_##p(wide[3], clone_integral, n), NULL}; \
    show_masked(call, n, &ours, clone != NULL ? &gccs : NULL, expected);                                            \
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
  show_masked_modf_dp(STR(MASKED_DP(vl8, modf)) "(x, i, m)", MASKED_DP(vl8, modf),
                      CLONE(MASKED_DP(vl8, tolva_reference_modf)), isa);
  show_masked_modf_sp(STR(MASKED_SP(vl4, modff)) "(x, i, m)", MASKED_SP(vl4, modff),
                      CLONE_OF_MIXED_SIZES(MASKED_SP(vl4, tolva_reference_modff)), isa);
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
