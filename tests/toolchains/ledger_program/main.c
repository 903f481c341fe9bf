/* Saves a map of one entry into the file named, loads it back and prints
   the value. */
#include <stdio.h>
#include <stdlib.h>
#include <tolva/ledger.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: ledger_program <map file>\n");
    return 2;
  }
  char value[] = "seen";
  Ledger* map = initLedger();
  if (map == NULL || Ledger_put(map, 0x2a, value) != NULL) return 1;
  if (Ledger_save(map, argv[1], "toolchain", "") != 0) {
    perror(argv[1]);
    return 1;
  }
  Ledger_dispose(map);
  Ledger* loaded = Ledger_load(argv[1], "toolchain", "", 1);
  if (loaded == NULL) {
    perror(argv[1]);
    return 1;
  }
  printf("%s\n", Ledger_get(loaded, 0x2a));
  free(Ledger_get(loaded, 0x2a));
  Ledger_dispose(loaded);
  return 0;
}
