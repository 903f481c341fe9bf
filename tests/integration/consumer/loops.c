/* A user's loop of a C math function through declgen's header, which
 * declares the library's vector forms beside <math.h>. Compiled without
 * -fopenmp-simd it calls the scalar function; the header still compiles,
 * warning-free. */
#include <tolva_simd.h>

double sum_of_sines(const double* x, int n);
double sum_of_sines(const double* x, int n) {
  double sum = 0;
  for (int i = 0; i < n; i++) sum += sin(x[i]);
  return sum;
}
