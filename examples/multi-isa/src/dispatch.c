/* The dispatchers of one vector width: selgen's table over the width's ISA
 * builds, compiled with the flags of the least capable of them, so that the
 * chosen build can take and return vectors of this width. The build defines
 * TOLVA_WIDTH, and TOLVA_ENABLE_<ISA> for each of the width's ISAs so that
 * their parts of the public header declare the builds. */
#include <stdio.h>
#include <stdlib.h>

#include "isa_support.h"
#include "tolva.h"

#define CAT(a, b) CAT_(a, b)
#define CAT_(a, b) a##b

/* The position, in the table's lists, of the most capable build that the CPU
 * supports. Callers ask tolva_dispatch_isa_<bits>() before they call any
 * function of the width, so none of them is left here. */
static int tolva_best_isa(void) {
  const int best = CAT(tolva_best_isa_, TOLVA_WIDTH)();
  if (best < 0) {
    fprintf(stderr, "tolva: the CPU supports none of the %s ISA builds\n", CAT(tolva_width_label_, TOLVA_WIDTH));
    abort();
  }
  return best;
}

#include "dispatch_macros.h"
#include "dispatch_table.h" /* selgen */
