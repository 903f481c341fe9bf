/* fwdgen's forwarders, compiled as the library's double-precision source
 * compiles them: each exports a function under its name without ISA part,
 * as the prototype part without ISA declares it, and calls the sse2 build
 * of it (builds.c). The rename header without ISA maps the internal names
 * onto those exported names. */
#include "vector_types.h"
#define CONSUMER_SSE2
#define CONSUMER_DISPATCHED
#include "part.h"
#include "part_dispatched.h"
#include "rename_dispatched.h"

typedef Tolva_v2df_2 vdouble2;

#define __TOLVASIMDDP_C__
#include "aliases.h"

v2df sine_through_aliases(v2df x);
v2df sine_through_aliases(v2df x) { return xsin(x); }
