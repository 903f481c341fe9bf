/* Uses what the package's rules generated, and the ledger library from C. */
#include <immintrin.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <tolva/ledger.h>

#define IMPORT
#define CONST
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

  Ledger* map = initLedger();
  char value[] = "consumed";
  Ledger_put(map, 0x1f, value);
  const int ok = strcmp(Ledger_get(map, 0x1f), "consumed") == 0 && helper_count_sse2() == 3;
  Ledger_dispose(map);
  printf("consumer: %s %s\n", renamed, ok ? "ok" : "FAILED");
  return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
