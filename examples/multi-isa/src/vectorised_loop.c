/* Loops of sin() and sinf() as a client of the library writes them. Compiled
 * with -O3 -ffast-math -fopenmp-simd and an ISA's flags, gcc vectorises them
 * into calls of the vector-ABI variants of that ISA (_ZGVbN2v_sin, ...), which
 * the declarations below promise and the library defines. */
#include "vectorised.h"

#pragma omp declare simd notinbranch
double sin(double x);
#pragma omp declare simd notinbranch
float sinf(float x);

void tolva_sin_loop(const double* restrict x, double* restrict y) {
  for (int i = 0; i < TOLVA_LOOP_LENGTH; i++) y[i] = sin(x[i]);
}

void tolva_sinf_loop(const float* restrict x, float* restrict y) {
  for (int i = 0; i < TOLVA_LOOP_LENGTH; i++) y[i] = sinf(x[i]);
}
