/* The report of one vector-ABI build, compiled with that build's flags
 * (TOLVA_VECTOR_ABI_ISA names it, TOLVA_WIDTH picks its width), and called
 * only when the CPU runs it. It calls a few of the build's functions through
 * their vector-ABI names and prints which ISA build served each call. Its
 * masked calls must return and store what gcc's own masked clones of the
 * same functions do (masked_reference.c; TOLVA_GCC_CLONES where there are
 * such clones), and store each active lane's results at the lane's own slot,
 * leaving the other slots alone, as the vector ABI has it. It returns how
 * many calls were not served as they should have been. */
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "report_names.h"
#include "report_served.h"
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
 * ... with every other lane active, each into arrays of its own (out, rows
 * of n lanes one after another) whose slots hold -1 before, what they did
 * seen as doubles. */
#define SHOW_MASKED_CALLS(p, real, lanes, load, store, mask)                                                     \
  static void prepare_##p(real* x, real* out, int n, int rows, int32_t* active) {                                \
    for (int lane = 0; lane < n; lane++) x[lane] = (real)lane;                                                   \
    for (int slot = 0; slot < rows * n; slot++) out[slot] = -1;                                                  \
    active_lanes(active, n);                                                                                     \
  }                                                                                                              \
                                                                                                                 \
  static void widen_##p(double* wide, const real* out, int slots) {                                              \
    for (int slot = 0; slot < slots; slot++) wide[slot] = out[slot];                                             \
  }                                                                                                              \
                                                                                                                 \
  static void show_masked_##p(const char* call, masked_##p* function, masked_##p* clone, const char* expected) { \
    const int n = lanes;                                                                                         \
    real x[n], out[2 * n]; /* the results, gcc's results */                                                      \
    double wide[2 * n];                                                                                          \
    int32_t active[VECTLENSP];                                                                                   \
    prepare_##p(x, out, n, 2, active);                                                                           \
    store(out, function(load(x), mask(active)));                                                                 \
    if (clone != NULL) store(out + n, clone(load(x), mask(active)));                                             \
    widen_##p(wide, out, 2 * n);                                                                                 \
    const struct effects ours = {wide, NULL, NULL}, gccs = {wide + n, NULL, NULL};                               \
    show_masked(call, n, &ours, clone != NULL ? &gccs : NULL, expected);                                         \
  }                                                                                                              \
                                                                                                                 \
  static void show_masked_sincos_##p(const char* call, masked_sincos_##p* function, masked_sincos_##p* clone,    \
                                     const char* expected) {                                                     \
    const int n = lanes;                                                                                         \
    real x[n], out[4 * n]; /* s, c, gcc's s, gcc's c */                                                          \
    double wide[4 * n];                                                                                          \
    int32_t active[VECTLENSP];                                                                                   \
    prepare_##p(x, out, n, 4, active);                                                                           \
    function(load(x), out, out + n, mask(active));                                                               \
    if (clone != NULL) clone(load(x), out + 2 * n, out + 3 * n, mask(active));                                   \
    widen_##p(wide, out, 4 * n);                                                                                 \
    const struct effects ours = {NULL, wide + n, wide}, gccs = {NULL, wide + 3 * n, wide + 2 * n};               \
    show_masked(call, n, &ours, clone != NULL ? &gccs : NULL, expected);                                         \
  }                                                                                                              \
                                                                                                                 \
  static void show_masked_modf_##p(const char* call, masked_modf_##p* function, masked_modf_##p* clone,          \
                                   const char* expected) {                                                       \
    const int n = lanes;                                                                                         \
    real x[n], out[4 * n]; /* the results, the integral parts, and gcc's */                                      \
    double wide[4 * n];                                                                                          \
    int32_t active[VECTLENSP];                                                                                   \
    prepare_##p(x, out, n, 4, active);                                                                           \
    store(out, function(load(x), out + n, mask(active)));                                                        \
    if (clone != NULL) store(out + 2 * n, clone(load(x), out + 3 * n, mask(active)));                            \
    widen_##p(wide, out, 4 * n);                                                                                 \
    const struct effects ours = {wide, wide + n, NULL}, gccs = {wide + 2 * n, wide + 3 * n, NULL};               \
    show_masked(call, n, &ours, clone != NULL ? &gccs : NULL, expected);                                         \
  }

SHOW_MASKED_CALLS(dp, double, VECTLENDP, vload_vd_p, vstoreu_v_p_vd, vcast_vo64_p)
SHOW_MASKED_CALLS(sp, float, VECTLENSP, vload_vf_p, vstoreu_v_p_vf, vcast_vo32_p)

/* A masked call through show(), by its precision (DP or SP), parameter
 * string and name, with its arguments as the report shows them, beside gcc's
 * clone of it, which has(function) gives or turns into NULL. */
#define SHOW_MASKED(show, precision, parameters, name, has, arguments)                            \
  show(STR(MASKED_##precision(parameters, name)) arguments, MASKED_##precision(parameters, name), \
       has(MASKED_##precision(parameters, tolva_reference_##name)), isa)

/* The masked calls, beside gcc's clones. */
static void show_masked_calls(const char* isa) {
#ifdef TOLVA_GCC_CLONES
  tolva_reference_identity = TOLVA_ISA_ID;
#endif
  SHOW_MASKED(show_masked_dp, DP, v, sin_u35, CLONE, "(x, m)");
  SHOW_MASKED(show_masked_sp, SP, v, sinf_u35, CLONE, "(x, m)");
  SHOW_MASKED(show_masked_sincos_dp, DP, vl8l8, sincos_u35, CLONE, "(x, s, c, m)");
  SHOW_MASKED(show_masked_sincos_sp, SP, vl4l4, sincosf_u35, CLONE_OF_MIXED_SIZES, "(x, s, c, m)");
  SHOW_MASKED(show_masked_modf_dp, DP, vl8, modf, CLONE, "(x, i, m)");
  SHOW_MASKED(show_masked_modf_sp, SP, vl4, modff, CLONE_OF_MIXED_SIZES, "(x, i, m)");
}

int CAT(tolva_report_vector_abi_, TOLVA_VECTOR_ABI_ISA)(void) {
  const char* isa = TOLVA_ISA_NAME;
  printf("%s vector-ABI functions, ISA letter %s (the %s build):\n", CAT(tolva_width_label_, TOLVA_WIDTH),
         STR(TOLVA_LETTER), isa);
  failures += show(str_xsin "(x)", served_double(xsin(lanes_dp())), isa);
  failures += show(str_xsinf "(x)", served_float(xsinf(lanes_sp())), isa);
  show_masked_calls(isa);
  return failures;
}
