/* Calls the masked sincos-shape wrappers of both precisions with every mask
 * and checks that each active lane's results are stored at that lane's own
 * entry of the output arrays and that the entries of the inactive lanes are
 * left alone. The unmasked stubs give s = a and c = a + 100. Exits with 0
 * when every check holds. */
#include <emmintrin.h>
#include <stdio.h>

void _ZGVbM2vl8l8_sincos_u35(__m128d a0, double* a1, double* a2, __m128i m);
void _ZGVbM2vl8l8_sincospi(__m128d a0, double* a1, double* a2, __m128i m);
void _ZGVbM4vl4l4_sincosf_u35(__m128 a0, float* a1, float* a2, __m128i m);
void _ZGVbM4vl4l4_sincospif(__m128 a0, float* a1, float* a2, __m128i m);

typedef void DoubleWrapper(__m128d, double*, double*, __m128i);
typedef void FloatWrapper(__m128, float*, float*, __m128i);

static int failures;

static void expect(int ok, const char* wrapper, int mask, int entry) {
  if (ok) return;
  fprintf(stderr, "%s with mask %#x: wrong entry %d\n", wrapper, (unsigned)mask, entry);
  failures++;
}

static void checkDouble(DoubleWrapper* wrapper, const char* name) {
  const double in[2] = {1, 2};
  for (int mask = 0; mask < 4; mask++) {
    double s[2] = {-1, -1}, c[2] = {-1, -1};
    /* A double lane is active when all 64 of its bits are set. */
    const __m128i m = _mm_set_epi32(mask & 2 ? -1 : 0, mask & 2 ? -1 : 0, mask & 1 ? -1 : 0, mask & 1 ? -1 : 0);
    wrapper(_mm_loadu_pd(in), s, c, m);
    for (int lane = 0; lane < 2; lane++) {
      if (mask >> lane & 1)
        expect(s[lane] == in[lane] && c[lane] == in[lane] + 100, name, mask, lane);
      else
        expect(s[lane] == -1 && c[lane] == -1, name, mask, lane);
    }
  }
}

static void checkFloat(FloatWrapper* wrapper, const char* name) {
  const float in[4] = {1, 2, 3, 4};
  for (int mask = 0; mask < 16; mask++) {
    float s[4] = {-1, -1, -1, -1}, c[4] = {-1, -1, -1, -1};
    const __m128i m = _mm_set_epi32(mask & 8 ? -1 : 0, mask & 4 ? -1 : 0, mask & 2 ? -1 : 0, mask & 1 ? -1 : 0);
    wrapper(_mm_loadu_ps(in), s, c, m);
    for (int lane = 0; lane < 4; lane++) {
      if (mask >> lane & 1)
        expect(s[lane] == in[lane] && c[lane] == in[lane] + 100, name, mask, lane);
      else
        expect(s[lane] == -1 && c[lane] == -1, name, mask, lane);
    }
  }
}

int main(void) {
  checkDouble(_ZGVbM2vl8l8_sincos_u35, "_ZGVbM2vl8l8_sincos_u35");
  checkDouble(_ZGVbM2vl8l8_sincospi, "_ZGVbM2vl8l8_sincospi");
  checkFloat(_ZGVbM4vl4l4_sincosf_u35, "_ZGVbM4vl4l4_sincosf_u35");
  checkFloat(_ZGVbM4vl4l4_sincospif, "_ZGVbM4vl4l4_sincospif");
  return failures == 0 ? 0 : 1;
}
