/* The vectors of one vector-ABI build as the compiler's generic vectors:
 * VECTLENDP doubles and VECTLENSP floats (the build defines both lane
 * counts), integer vectors of as many lanes as the vectors of their
 * precision, and a mask of one 32-bit entry per single-precision lane, every
 * bit of an active lane set, a double lane covering two entries. One source
 * thus serves every ISA that its compile flags select. */
#ifndef TOLVA_TEST_GENERIC_VECTORS_H
#define TOLVA_TEST_GENERIC_VECTORS_H

#include <stdint.h>

typedef double vdouble __attribute__((vector_size(VECTLENDP * sizeof(double))));
typedef float vfloat __attribute__((vector_size(VECTLENSP * sizeof(float))));
typedef int32_t vint __attribute__((vector_size(VECTLENDP * sizeof(int32_t))));
typedef int32_t vint2 __attribute__((vector_size(VECTLENSP * sizeof(int32_t))));
typedef vint2 vmask;
typedef vint2 vopmask;

#endif
