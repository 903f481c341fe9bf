/* The report for one vector width, compiled with the flags of the width's
 * least capable ISA (TOLVA_WIDTH picks the width), and called only when the
 * CPU supports one of the width's builds. It calls a few functions through
 * their exported names (the names without ISA part, which go through the
 * dispatchers, or a build's own names where the width has no dispatchers)
 * and prints which ISA build served each call. It returns how many calls
 * were not served as they should have been. */
#include <stdio.h>

#include "report_names.h"
#include "report_served.h"
#include "tolva.h"
#include "vector_ops.h"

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

  const vdouble x = lanes_dp();
  const vfloat y = lanes_sp();
  int failures = 0;
  failures += show(STR(DP(sin, _u35)) "(x)", served_double(DP(sin, _u35)(x)), expected);
  failures += show(STR(SP(sin, _u35)) "(x)", served_float(SP(sin, _u35)(y)), expected);
  failures += show(STR(DP(sincos, _u10)) "(x)", served_double(vpair_x(DP(sincos, _u10)(x))), expected);
  failures += show(STR(DP_UNTAGGED(ldexp)) "(x, e)", served_double(DP_UNTAGGED(ldexp)(x, vcast_vi_i(0))), expected);
  failures += show(STR(SP(fastsin, _u3500)) "(x)", served_float(SP(fastsin, _u3500)(y)), expected);
  failures += show(STR(DP_UNTAGGED(getPtr)) "(0)", (const char*)DP_UNTAGGED(getPtr)(0), expected);
  return failures;
}
