/* One ISA's build of the example library, compiled with that ISA's flags.
 *
 * The library's build does not compile this file as it stands: it first runs
 * it through kwtag with keywords.txt and the suffix _<isa>, so that the
 * internal helpers below get names of their own in every ISA's build
 * (isa_identity_sse2, isa_identity_avx2, ...) and all the builds link into
 * one library. kwtag leaves the preprocessor lines, strings and comments
 * alone. */
#include "tolva.h"      /* the public header; this ISA's part is enabled by the flags */
#include "rename.h"     /* internal names to this build's exported names (hdrgen) */
#include "vector_ops.h" /* the vector types, and the stubs' lane access */

/* Internal helpers: extern, so each ISA's copy needs a name of its own. */
int isa_identity(void) { return TOLVA_ISA_ID; }
char isa_label[] = TOLVA_ISA_NAME;

static int stub_lane(void) { return isa_identity(); }
static void* stub_label(void) { return isa_label; }

/* Every function that this ISA's part of the public header declares. */
#include "isa_stubs.h"

/* Single precision builds the integer-vector shapes too, under the names
 * that the rename header gives them, though the public header declares them
 * in double precision only; the single-ISA variant exports them. */
vfloat xldexpf(vfloat a0, vint2 a1) { STUB_RESULT(vfloat, float); }
vint2 xilogbf(vfloat a0) { STUB_RESULT(vint2, int32_t); }
vint2 xexpfrexpf(vfloat a0) { STUB_RESULT(vint2, int32_t); }

#ifdef TOLVA_SINGLE_ISA
/* The single-ISA variant: this build also exports every function under its
 * name without ISA part, as an alias (ENABLE_ALIAS) or a forwarder (fwdgen).
 * An alias needs its target in the same translation unit, hence here. */
#define EXPORT
typedef TOLVA_PAIR_DP vdouble2; /* the pair types as fwdgen names them */
typedef TOLVA_PAIR_SP vfloat2;
#define __TOLVASIMDDP_C__
#include "alias_dp.h"
#undef __TOLVASIMDDP_C__
#define __TOLVASIMDSP_C__
#include "alias_sp.h"
#endif
