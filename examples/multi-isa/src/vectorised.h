/* The loops of vectorised_loop.c, which a vectorising compiler turns into
 * calls of the library's vector-ABI functions. */
#ifndef TOLVA_EXAMPLE_VECTORISED_H
#define TOLVA_EXAMPLE_VECTORISED_H

/* A multiple of every vector length, so that no lane is left to a scalar call. */
#define TOLVA_LOOP_LENGTH 64

void tolva_sin_loop(const double* x, double* y);
void tolva_sinf_loop(const float* x, float* y);

#endif
