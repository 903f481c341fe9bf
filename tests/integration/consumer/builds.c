/* The sse2 build of every function the dispatch table lists, as a stub: each
 * DISPATCH_ line of the table names a function's shape and its build for
 * each ISA, sse2 first. The prototype part declares the same builds, so the
 * compiler checks each stub against its declaration. */
#include "vector_types.h"
#define CONSUMER_SSE2
#include "part.h"

#define DISPATCH_vf_vf(T, f, pnt, disp, build, ...) \
  T build(T a) { return a + 1; }
#define DISPATCH_vf_vf_vf(T, f, pnt, disp, build, ...) \
  T build(T a, T b) { return a + b; }
#define DISPATCH_vf_vf_vf_vf(T, f, pnt, disp, build, ...) \
  T build(T a, T b, T c) { return a * b + c; }
#define DISPATCH_vf2_vf(T, T2, f, pnt, disp, build, ...) \
  T2 build(T a) {                                        \
    T2 r = {a, a + 1};                                   \
    return r;                                            \
  }
#define DISPATCH_vf_vf_vi(T, TI, f, pnt, disp, build, ...) \
  T build(T a, TI e) {                                     \
    (void)e;                                               \
    return a;                                              \
  }
#define DISPATCH_vi_vf(T, TI, f, pnt, disp, build, ...) \
  TI build(T a) {                                       \
    (void)a;                                            \
    TI r = {0};                                         \
    return r;                                           \
  }
#define DISPATCH_i_i(f, pnt, disp, build, ...) \
  int build(int a) { return a; }
#define DISPATCH_p_i(f, pnt, disp, build, ...) \
  void* build(int a) {                         \
    (void)a;                                   \
    return 0;                                  \
  }

#include "dispatch.h"
