/*
 * A C client of the ledger module: compiled as C99, it includes the public
 * header and links the static library, then uses the map and its file the
 * way a C program would. Exits non-zero at the first broken expectation.
 * The map file goes into a new folder under /tmp; on Windows, which has no
 * mkdtemp, into the folder that the one argument names.
 */
#define _POSIX_C_SOURCE 200809L /* NOLINT(bugprone-reserved-identifier): asks for POSIX */

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <tolva/ledger.h>
#ifndef _WIN32
#include <unistd.h>
#endif

/* Counts broken expectations over the whole run; main turns any count above 0 into exit status 1. */
static int failures = 0;

/* Evaluates the condition once, so calls with side effects may stand in it; the do-while makes it
   a single statement. */
#define EXPECT(condition)                                                   \
  do {                                                                      \
    if (!(condition)) {                                                     \
      fprintf(stderr, "c_client.c:%d: failed: %s\n", __LINE__, #condition); \
      ++failures;                                                           \
    }                                                                       \
  } while (0)

static char* duplicate(const char* text) {
  char* copy = malloc(strlen(text) + 1);
  if (copy != NULL) strcpy(copy, text);
  return copy;
}

/* The map is disposed of last, because the loop still asks it for its size; the strings and the
   array holding them are freed separately. */
static void freeValuesAndDispose(Ledger* map) {
  char** values = Ledger_valueArray(map);
  int i;
  for (i = 0; i < Ledger_size(map); ++i) free(values[i]);
  free(values);
  Ledger_dispose(map);
}

static void useMap(const char* file) {
  Ledger* map = initLedger();
  uint64_t* keys;
  char** values;
  Ledger* loaded;
  EXPECT(map != NULL);
  EXPECT(Ledger_put(map, 0x1f, duplicate("abc")) == NULL);
  EXPECT(Ledger_put(map, 0x12345678, duplicate("x")) == NULL);
  EXPECT(Ledger_put(map, UINT64_C(0xffffffff00000000), duplicate("high")) == NULL);
  free(Ledger_put(map, UINT64_C(0xffffffff00000000), NULL));
  EXPECT(Ledger_size(map) == 2);
  EXPECT(strcmp(Ledger_get(map, 0x1f), "abc") == 0);

  keys = Ledger_keyArray(map);
  values = Ledger_valueArray(map);
  EXPECT(keys[0] == 0x12345678 && keys[1] == 0x1f);
  EXPECT(strcmp(values[0], "x") == 0 && strcmp(values[1], "abc") == 0);
  free(keys);
  free(values);

  EXPECT(Ledger_save(map, file, " sin: avx2 ", "HDR1\n") == 0);
  loaded = Ledger_load(file, "sin; avx2", "HDR1\n", 1);
  EXPECT(loaded != NULL);
  if (loaded != NULL) {
    EXPECT(Ledger_size(loaded) == 2);
    EXPECT(strcmp(Ledger_get(loaded, 0x12345678), "x") == 0);
    freeValuesAndDispose(loaded);
  }
  EXPECT(Ledger_load(file, "sin", "HDR2\n", 0) == NULL);
  freeValuesAndDispose(map);
}

#ifdef _WIN32
int main(int argc, char** argv) {
  char file[4096];
  if (argc != 2) return 2;
  snprintf(file, sizeof file, "%s\\c-client.map", argv[1]);
  useMap(file);
  remove(file);
  return failures == 0 ? 0 : 1;
}
#else
int main(void) {
  char directory[] = "/tmp/ledger-c-client-XXXXXX";
  char file[64];
  if (mkdtemp(directory) == NULL) return 2;
  snprintf(file, sizeof file, "%s/map", directory);
  useMap(file);
  remove(file);
  rmdir(directory);
  return failures == 0 ? 0 : 1;
}
#endif
