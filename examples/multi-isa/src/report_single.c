/* The example program of the single-ISA variant, compiled with that ISA's
 * flags: the names without ISA part reach its build directly, through
 * aliases or forwarders. */
#include <stdio.h>

#include "report_names.h"
#include "tolva.h"
#include "vector_ops.h"

static int lane(vdouble v) {
  double lanes[VECTLENDP];
  vstoreu_v_p_vd(lanes, v);
  return (int)lanes[0];
}

int main(void) {
  double zeros[VECTLENDP];
  for (int lane = 0; lane < VECTLENDP; lane++) zeros[lane] = 0;
  const vdouble x = vload_vd_p(zeros);
  printf("  %-24s served by build %d, %s\n", STR(DP(sin, _u35)) "(x)", lane(DP(sin, _u35)(x)),
         (const char*)DP_UNTAGGED(getPtr)(0));
  printf("  %-24s served by build %d\n", STR(DP(sincos, _u10)) "(x)", lane(vpair_x(DP(sincos, _u10)(x))));
  printf("  %-24s served by build %d\n", STR(SP_UNTAGGED(getInt)) "(0)", SP_UNTAGGED(getInt)(0));
  return 0;
}
