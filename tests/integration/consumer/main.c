/* Uses what the package's rules generated, and the ledger library from C
 * where the package has it. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#ifdef CONSUMER_USES_LEDGER
#include <tolva/ledger.h>
#endif

#include "vector_types.h"
#define CONSUMER_SSE2
#include "part.h"
#include "rename.h"

int helper_count_sse2(void);
const char* vector_abi_sin(void);

int main(void) {
  /* The rename header names functions that the prototype part declares
   * (sizeof only asks the compiler; the library itself is not linked). */
  (void)sizeof(&xsin);
  (void)sizeof(&xsincosf_u1);
  const char* renamed = vector_abi_sin();

  int ok = helper_count_sse2() == 3;
#ifdef CONSUMER_USES_LEDGER
  Ledger* map = initLedger();
  char value[] = "consumed";
  Ledger_put(map, 0x1f, value);
  ok = ok && strcmp(Ledger_get(map, 0x1f), "consumed") == 0;
  Ledger_dispose(map);
#endif
  printf("consumer: %s %s\n", renamed, ok ? "ok" : "FAILED");
  return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
