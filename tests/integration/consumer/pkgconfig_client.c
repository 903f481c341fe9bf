/* Built with nothing but the flags of pkg-config --cflags --libs tolva-ledger. */
#include <stdio.h>
#include <tolva/ledger.h>

int main(void) {
  Ledger* map = initLedger();
  char value[] = "found";
  Ledger_put(map, 42, value);
  printf("pkg-config client: %s\n", Ledger_get(map, 42));
  Ledger_dispose(map);
  return 0;
}
