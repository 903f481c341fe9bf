/* vnamegen's header maps the same internal names as the rename header, onto
 * vector-ABI symbols, so it goes into a translation unit of its own. */
#include "vabi.h"

const char* vector_abi_sin(void);
const char* vector_abi_sin(void) { return str_xsin; }
