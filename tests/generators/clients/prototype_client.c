/* A client of one ISA's part of the public header and of the rename header:
 * every internal name that the rename header maps must name a function that
 * the part declares. The test writes part.h, rename.h and uses.h (one USE()
 * per renamed name) into the include path. */
#include <immintrin.h>

#define IMPORT
#define CONST

#include "part.h"
#include "rename.h"

#define USE(f) (void)f;

void useEveryName(void) {
#include "uses.h"
}
