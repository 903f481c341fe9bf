/* The DISPATCH_ macros that selgen's table invokes, one per prototype shape.
 * Each defines the exported function, a pointer to the build it calls
 * (pnt_...) and a selector (disp_...): the pointer starts at the selector,
 * whose first call picks the best build that the CPU supports
 * (tolva_best_isa(), below), stores it in the pointer and calls it. Later
 * calls go straight to the chosen build. The ISA builds are listed from the
 * least to the most capable. */
#ifndef TOLVA_EXAMPLE_DISPATCH_MACROS_H
#define TOLVA_EXAMPLE_DISPATCH_MACROS_H

#define EXPORT

/* tolva_best_isa(), defined by the including source, gives the position of
 * the most capable build that the CPU supports. */

#define DISPATCH_(result, fname, pfn, dfn, params, args, ...)           \
  static result dfn params;                                             \
  static result(*pfn) params = dfn;                                     \
  static result dfn params {                                            \
    result(*const builds[]) params = {__VA_ARGS__};                     \
    __atomic_store_n(&pfn, builds[tolva_best_isa()], __ATOMIC_RELAXED); \
    return __atomic_load_n(&pfn, __ATOMIC_RELAXED) args;                \
  }                                                                     \
  EXPORT CONST result fname params { return __atomic_load_n(&pfn, __ATOMIC_RELAXED) args; }

#define DISPATCH_vf_vf(vf, fname, pfn, dfn, ...) DISPATCH_(vf, fname, pfn, dfn, (vf a0), (a0), __VA_ARGS__)
#define DISPATCH_vf_vf_vf(vf, fname, pfn, dfn, ...) \
  DISPATCH_(vf, fname, pfn, dfn, (vf a0, vf a1), (a0, a1), __VA_ARGS__)
#define DISPATCH_vf_vf_vf_vf(vf, fname, pfn, dfn, ...) \
  DISPATCH_(vf, fname, pfn, dfn, (vf a0, vf a1, vf a2), (a0, a1, a2), __VA_ARGS__)
#define DISPATCH_vf2_vf(vf, vf2, fname, pfn, dfn, ...) DISPATCH_(vf2, fname, pfn, dfn, (vf a0), (a0), __VA_ARGS__)
#define DISPATCH_vf_vf_vi(vf, vi, fname, pfn, dfn, ...) \
  DISPATCH_(vf, fname, pfn, dfn, (vf a0, vi a1), (a0, a1), __VA_ARGS__)
#define DISPATCH_vi_vf(vf, vi, fname, pfn, dfn, ...) DISPATCH_(vi, fname, pfn, dfn, (vf a0), (a0), __VA_ARGS__)
#define DISPATCH_i_i(fname, pfn, dfn, ...) DISPATCH_(int, fname, pfn, dfn, (int a0), (a0), __VA_ARGS__)
#define DISPATCH_p_i(fname, pfn, dfn, ...) DISPATCH_(void*, fname, pfn, dfn, (int a0), (a0), __VA_ARGS__)

#endif
