/* Loops of sin() and sinf() as a client of the library writes them, which a
 * vectorising compiler turns into calls of the library's vector-ABI functions
 * (_ZGVbN2v_sin, ...): gcc by the library's declarations header, which
 * promises those functions, clang by its table of them (-fveclib=libmvec).
 * The build gives the loops' lengths: a long loop, a multiple of every vector
 * length, and short ones, which narrower vectors and scalar calls finish. */
#include "tolva_simd.h"
#include "vectorised.h"

void tolva_sin_loop(const double* restrict x, double* restrict y) {
  for (int i = 0; i < TOLVA_SIN_LOOP_LENGTH; i++) y[i] = sin(x[i]);
}

void tolva_sinf_loop(const float* restrict x, float* restrict y) {
  for (int i = 0; i < TOLVA_SINF_LOOP_LENGTH; i++) y[i] = sinf(x[i]);
}

void tolva_sin_short_loop(const double* restrict x, double* restrict y) {
  for (int i = 0; i < TOLVA_SIN_SHORT_LOOP_LENGTH; i++) y[i] = sin(x[i]);
}

void tolva_sinf_short_loop(const float* restrict x, float* restrict y) {
  for (int i = 0; i < TOLVA_SINF_SHORT_LOOP_LENGTH; i++) y[i] = sinf(x[i]);
}
