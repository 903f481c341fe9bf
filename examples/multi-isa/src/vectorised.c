/* A client program of the library whose loops (vectorised_loop.c) a
 * vectorising compiler turned into calls of one ISA's vector-ABI functions:
 * runs them and reports which build served their results. This file is
 * compiled without the ISA's flags, so that it can first ask whether the CPU
 * runs that ISA's code. The build defines TOLVA_ISA_NAME and TOLVA_ISA_CPU
 * (the ISA and its CPU feature), TOLVA_LOOP_COMMAND (how the loops were
 * compiled) and TOLVA_DP_CALL and TOLVA_SP_CALL (the functions they call, as
 * the build checked). Fails when a result was not served by the ISA's build. */
#include <stdio.h>
#include <string.h>

#include "cpu.h"
#include "isa_support.h" /* tolva_isa_by_id[]: stubs return the id of their build */
#include "vectorised.h"

static int show(const char* loop, const char* call, const double* results) {
  int served = 0;
  for (int i = 0; i < TOLVA_LOOP_LENGTH; i++) served += strcmp(tolva_isa_by_id[(int)results[i]], TOLVA_ISA_NAME) == 0;
  printf("  %-18s calls %s: %d of %d results served by %s\n", loop, call, served, TOLVA_LOOP_LENGTH, TOLVA_ISA_NAME);
  return served == TOLVA_LOOP_LENGTH;
}

int main(void) {
  printf("%s (the %s build):\n", TOLVA_LOOP_COMMAND, TOLVA_ISA_NAME);
  if (!TOLVA_CPU_SUPPORTS(TOLVA_ISA_CPU)) {
    printf("  skipped: this CPU does not run %s code; the build checked that the loops call %s and %s\n",
           TOLVA_ISA_NAME, TOLVA_DP_CALL, TOLVA_SP_CALL);
    return 0;
  }
  double x[TOLVA_LOOP_LENGTH], y[TOLVA_LOOP_LENGTH], results[TOLVA_LOOP_LENGTH];
  float xf[TOLVA_LOOP_LENGTH], yf[TOLVA_LOOP_LENGTH];
  for (int i = 0; i < TOLVA_LOOP_LENGTH; i++) {
    x[i] = i / 64.0;
    xf[i] = (float)x[i];
  }
  tolva_sin_loop(x, y);
  tolva_sinf_loop(xf, yf);
  for (int i = 0; i < TOLVA_LOOP_LENGTH; i++) results[i] = yf[i];
  const int sin_served = show("y[i] = sin(x[i])", TOLVA_DP_CALL, y);
  const int sinf_served = show("y[i] = sinf(x[i])", TOLVA_SP_CALL, results);
  return sin_served && sinf_served ? 0 : 1;
}
