/* The example program of the single-ISA variant: the names without ISA part
 * reach the sse2 build directly, through aliases or forwarders. */
#include <stdio.h>
#include <string.h>

#include "tolva.h"

static int lane(const void* vector) {
  double value;
  memcpy(&value, vector, sizeof value);
  return (int)value;
}

int main(void) {
  __m128d x = _mm_setzero_pd();
  __m128d s = Tolva_sind2_u35(x);
  Tolva___m128d_2 sc = Tolva_sincosd2_u10(x);
  printf("  Tolva_sind2_u35(x)      served by build %d, %s\n", lane(&s), (const char*)Tolva_getPtrd2(0));
  printf("  Tolva_sincosd2_u10(x)   served by build %d\n", lane(&sc.x));
  printf("  Tolva_getIntf4(0)       served by build %d\n", Tolva_getIntf4(0));
  return 0;
}
