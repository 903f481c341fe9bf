/* The loops of vectorised_loop.c, which a vectorising compiler turns into
 * calls of the library's vector-ABI functions. Their lengths are the build's
 * (<LOOP>_LENGTH: TOLVA_SIN_LOOP_LENGTH, ...). */
#ifndef TOLVA_EXAMPLE_VECTORISED_H
#define TOLVA_EXAMPLE_VECTORISED_H

void tolva_sin_loop(const double* x, double* y);
void tolva_sinf_loop(const float* x, float* y);
void tolva_sin_short_loop(const double* x, double* y);
void tolva_sinf_short_loop(const float* x, float* y);

#endif
