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
#include "vabi.h"

int helper_count_sse2(void);

int main(void) {
  /* The rename header names functions that the prototype part declares. */
  const char *renamed = str_xsin; /* vnamegen's string macro */
  void (*declared)(void) = (void (*)(void))xsin;
  (void)declared;

  Ledger *map = initLedger();
  char value[] = "consumed";
  Ledger_put(map, 0x1f, value);
  const int ok = strcmp(Ledger_get(map, 0x1f), "consumed") == 0 && helper_count_sse2() == 3;
  Ledger_dispose(map);
  printf("consumer: %s %s\n", renamed, ok ? "ok" : "FAILED");
  return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
