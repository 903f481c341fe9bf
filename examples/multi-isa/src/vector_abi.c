/* The vector-ABI face of one ISA build (one per mangled ISA letter),
 * compiled with that ISA's flags: the unmasked vector-ABI functions, as stubs
 * that return this build's identity, and lanegen's masked wrappers and weak
 * aliases of both precisions, which call them. */
#include "vector_ops.h" /* the vector types, and the stubs' lane access */

#define EXPORT
#define CONST

static int stub_lane(void) { return TOLVA_ISA_ID; }

#include "unmasked_dp.h" /* stubs for what masked_dp.h calls */
#include "unmasked_sp.h"
#include "masked_dp.h" /* lanegen, double precision */
#include "masked_sp.h" /* lanegen, single precision */
