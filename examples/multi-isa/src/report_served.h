/* Who served a report's call: a stub returns the identity number of the ISA
 * build that ran it (isa_support.h names it). For the reports, each compiled
 * with the flags of its ISA. */
#ifndef TOLVA_EXAMPLE_REPORT_SERVED_H
#define TOLVA_EXAMPLE_REPORT_SERVED_H

#include <stdio.h>
#include <string.h>

#include "isa_support.h"
#include "vector_ops.h"

/* The build whose identity a stub returned or stored, or none. */
static inline const char* served_by(double identity) {
  const char* isa = tolva_isa_identified(identity);
  return isa != NULL ? isa : "none";
}

static inline const char* served_double(vdouble v) {
  double lanes[VECTLENDP];
  vstoreu_v_p_vd(lanes, v);
  return served_by(lanes[0]);
}

static inline const char* served_float(vfloat v) {
  float lanes[VECTLENSP];
  vstoreu_v_p_vf(lanes, v);
  return served_by(lanes[0]);
}

/* Prints a call and the build that served it; returns 1 where that is not
 * the expected build, 0 otherwise. */
static inline int show(const char* call, const char* isa, const char* expected) {
  printf("  %-36s served by %s", call, isa);
  const int wrong = strcmp(isa, expected) != 0;
  if (wrong) printf(", where %s should have", expected);
  putchar('\n');
  return wrong;
}

/* The lanes 0, 1, ... of a vector of each precision. */
static inline vdouble lanes_dp(void) {
  double lanes[VECTLENDP];
  for (int lane = 0; lane < VECTLENDP; lane++) lanes[lane] = lane;
  return vload_vd_p(lanes);
}

static inline vfloat lanes_sp(void) {
  float lanes[VECTLENSP];
  for (int lane = 0; lane < VECTLENSP; lane++) lanes[lane] = (float)lane;
  return vload_vf_p(lanes);
}

#endif
