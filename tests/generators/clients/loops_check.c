/* Loops of C's math functions as a user writes them, against the
 * declarations header: compiled with -O3 -fopenmp-simd -fno-math-errno, gcc
 * turns each into calls of the library's vector functions, here the stubs of
 * stub_values.h, and the program checks every result. loops.inc lists the
 * functions that the header declares as CHECK_<DP|SP>_<funcType>(name,
 * loop), where loop is PLAIN or, for a loop that gcc vectorises only when
 * asked, SIMD. The build defines LOOP_LENGTHS(check), a call of check for
 * each loop length of which vector calls serve every lane; each check is
 * inlined, so that gcc compiles a loop of that length. A length of
 * runtimeLength is one that gcc cannot see, as in most users' loops: it
 * keeps a scalar loop for the elements that no vector call serves, which
 * calls the C library's function. Exits with 0 when every result is the
 * library's. */
#include <stdio.h>

#include "stub_values.h"
#include "tolva_simd.h"

#define CAPACITY 64

static __attribute__((unused)) volatile int runtimeLength = CAPACITY;

/* Not every header declares a function of every shape. */
static __attribute__((unused)) double xd[CAPACITY], yd[CAPACITY], rd[CAPACITY], sd[CAPACITY], cd[CAPACITY];
static __attribute__((unused)) float xf[CAPACITY], yf[CAPACITY], rf[CAPACITY], sf[CAPACITY], cf[CAPACITY];
static __attribute__((unused)) int ei[CAPACITY], ri[CAPACITY];

static int failures;

static void expect(int ok, const char* function, int length, int i) {
  if (ok) return;
  if (failures++ < 8) fprintf(stderr, "%s, loop of %d: result %d is not the library's\n", function, length, i);
}

#define PLAIN
#define SIMD _Pragma("omp simd")

/* A loop of the function and a check of its results, by prototype shape. */
#define CHECK_LOOP(f, type, loop, ok)                                  \
  static inline __attribute__((always_inline)) void check_##f(int n) { \
    loop;                                                              \
    const type tag = (type)stub_tag(#f);                               \
    for (int i = 0; i < n; i++) expect(ok, #f, n, i);                  \
    (void)tag;                                                         \
  }

#define CHECK_DP_0(f, kind) \
  CHECK_LOOP(f, double, kind for (int i = 0; i < n; i++) rd[i] = f(xd[i]), rd[i] == STUB_ONE(xd[i], tag))
#define CHECK_SP_0(f, kind) \
  CHECK_LOOP(f, float, kind for (int i = 0; i < n; i++) rf[i] = f(xf[i]), rf[i] == STUB_ONE(xf[i], tag))
#define CHECK_DP_1(f, kind) \
  CHECK_LOOP(f, double, kind for (int i = 0; i < n; i++) rd[i] = f(xd[i], yd[i]), rd[i] == STUB_TWO(xd[i], yd[i], tag))
#define CHECK_SP_1(f, kind) \
  CHECK_LOOP(f, float, kind for (int i = 0; i < n; i++) rf[i] = f(xf[i], yf[i]), rf[i] == STUB_TWO(xf[i], yf[i], tag))
#define CHECK_DP_2(f, kind)                                                        \
  CHECK_LOOP(f, double, kind for (int i = 0; i < n; i++) f(xd[i], &sd[i], &cd[i]), \
             sd[i] == STUB_SIN(xd[i], tag) && cd[i] == STUB_COS(xd[i], tag))
#define CHECK_SP_2(f, kind)                                                       \
  CHECK_LOOP(f, float, kind for (int i = 0; i < n; i++) f(xf[i], &sf[i], &cf[i]), \
             sf[i] == STUB_SIN(xf[i], tag) && cf[i] == STUB_COS(xf[i], tag))
#define CHECK_DP_3(f, kind)                                                       \
  CHECK_LOOP(f, double, kind for (int i = 0; i < n; i++) rd[i] = f(xd[i], ei[i]), \
             rd[i] == STUB_WITH_INT(xd[i], (double)ei[i], tag))
#define CHECK_SP_3(f, kind)                                                      \
  CHECK_LOOP(f, float, kind for (int i = 0; i < n; i++) rf[i] = f(xf[i], ei[i]), \
             rf[i] == STUB_WITH_INT(xf[i], (float)ei[i], tag))
#define CHECK_DP_4(f, kind) \
  CHECK_LOOP(f, int, kind for (int i = 0; i < n; i++) ri[i] = f(xd[i]), ri[i] == STUB_TO_INT((int)xd[i], tag))
#define CHECK_SP_4(f, kind) \
  CHECK_LOOP(f, int, kind for (int i = 0; i < n; i++) ri[i] = f(xf[i]), ri[i] == STUB_TO_INT((int)xf[i], tag))
#define CHECK_DP_6(f, kind)                                                        \
  CHECK_LOOP(f, double, kind for (int i = 0; i < n; i++) rd[i] = f(xd[i], &sd[i]), \
             rd[i] == STUB_MODF(xd[i], tag) && sd[i] == STUB_MODF_STORED(xd[i], tag))
#define CHECK_SP_6(f, kind)                                                       \
  CHECK_LOOP(f, float, kind for (int i = 0; i < n; i++) rf[i] = f(xf[i], &sf[i]), \
             rf[i] == STUB_MODF(xf[i], tag) && sf[i] == STUB_MODF_STORED(xf[i], tag))
#include "loops.inc"

int main(void) {
  for (int i = 0; i < CAPACITY; i++) {
    xd[i] = i * 0.25 - 3;
    yd[i] = i % 7 * 0.5;
    xf[i] = (float)xd[i];
    yf[i] = (float)yd[i];
    ei[i] = i % 5 - 2;
  }
#undef CHECK_LOOP
#define CHECK_LOOP(f, type, loop, ok) LOOP_LENGTHS(check_##f)
#include "loops.inc"
  return failures == 0 ? 0 : 1;
}
