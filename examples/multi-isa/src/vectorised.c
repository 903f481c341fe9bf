/* A client program of the library whose loops (vectorised_loop.c) a
 * vectorising compiler turned into calls of the library's vector-ABI
 * functions: runs them and reports, lane by lane, which build served each
 * result, or libm where the loop called the scalar function. This file is
 * compiled without the client's flags, so that it can first ask whether the
 * CPU runs the code of the loops and of the builds they call. The build's
 * vectorised_client.h says how the loops were compiled and what they call
 * (the build checked that), and which builds must serve which lanes. Fails
 * when a result was not served as it should have been. */
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "cpu.h"
#include "isa_support.h" /* tolva_isa_identified(): stubs return the id of their build */
#include "vectorised.h"
#include "vectorised_client.h"

/* Who served a result: the build whose identity it is, or libm, whose scalar
 * function gives the value itself. */
static const char* server(double result, double scalar) {
  const char* isa = tolva_isa_identified(result);
  if (isa != NULL) return isa;
  return result == scalar ? "libm" : "nobody";
}

/* The servers of the lanes, one after another, as the build writes them:
 * "sse2:2 libm:1". */
static void servers(char* text, size_t size, int length, const double* results, const double* scalars) {
  text[0] = '\0';
  for (int start = 0, end; start < length; start = end) {
    const char* isa = server(results[start], scalars[start]);
    for (end = start + 1; end < length && strcmp(server(results[end], scalars[end]), isa) == 0;) end++;
    const size_t used = strlen(text);
    snprintf(text + used, size - used, "%s%s:%d", used > 0 ? " " : "", isa, end - start);
  }
}

/* "sse2:2 libm:1" as "2 results served by sse2, 1 by libm". */
static void print_servers(const char* runs) {
  char isa[64];
  int count, read;
  for (int first = 1; sscanf(runs, " %63[^: ]:%d%n", isa, &count, &read) == 2; runs += read, first = 0) {
    if (first)
      printf("%d results served by %s", count, isa);
    else
      printf(", %d by %s", count, isa);
  }
}

static int show(const char* scalar, const char* type, int length, const char* calls, const char* expected,
                const double* results, const double* scalars) {
  char loop[64], runs[1024];
  snprintf(loop, sizeof loop, "y[i] = %s(x[i]), %d %ss", scalar, length, type);
  servers(runs, sizeof runs, length, results, scalars);
  printf("  %-30s calls %s: ", loop, calls);
  print_servers(runs);
  const int right = strcmp(runs, expected) == 0;
  if (!right) {
    printf(", where ");
    print_servers(expected);
    printf(" should have been");
  }
  putchar('\n');
  return right;
}

/* Runs a loop of doubles or of floats: its results beside the scalar
 * function's, as doubles. */
static void run_sin(void (*loop)(const double*, double*), int length, double* results, double* scalars) {
  double x[length];
  for (int i = 0; i < length; i++) x[i] = i / 64.0;
  loop(x, results);
  for (int i = 0; i < length; i++) scalars[i] = sin(x[i]);
}

static void run_sinf(void (*loop)(const float*, float*), int length, double* results, double* scalars) {
  float x[length], y[length];
  for (int i = 0; i < length; i++) x[i] = (float)(i / 64.0);
  loop(x, y);
  for (int i = 0; i < length; i++) {
    results[i] = y[i];
    scalars[i] = sinf(x[i]);
  }
}

static const char* type_sin = "double";
static const char* type_sinf = "float";

int main(void) {
  printf("%s:\n", TOLVA_CLIENT_COMMAND);
  char missing[256] = "";
#define NEED(feature) \
  if (!TOLVA_CPU_SUPPORTS(feature)) strncat(missing, " " #feature, sizeof missing - strlen(missing) - 1);
  TOLVA_CLIENT_NEEDS(NEED)
  if (*missing) {
    printf(
        "  skipped: this CPU lacks%s, which the loops or the builds they call need; the build checked what the "
        "loops call\n",
        missing);
    return 0;
  }
  int right = 1;
#define RUN(scalar, loop, length, calls, expected)                                    \
  {                                                                                   \
    double results[length], scalars[length];                                          \
    run_##scalar(loop, length, results, scalars);                                     \
    right &= show(#scalar, type_##scalar, length, calls, expected, results, scalars); \
  }
  TOLVA_CLIENT_LOOPS(RUN)
  return right ? 0 : 1;
}
