/* Reference vnamegen for the tests: the three macro formats of each accuracy
 * case written out literally, in both precisions, sharing nothing with the
 * tool but the function table. */
#include <stdio.h>
#include <string.h>

#include "function_table.h"

/* Prints macros that map x names, their string forms and the finite-math names to vector-ABI
   symbols, first for double precision and, after a blank line, for single. main copies the widths
   as text and picks one of three formats by ulp. Both arrays are indexed by funcType and have
   seven entries, so rows of any other shape must carry FLAG_NO_VECTOR_ABI to be skipped before the
   lookup. */
static const char* vparameterStrDP[] = {"v", "vv", "vl8l8", "vv", "v", "vvv", "vl8"};
static const char* vparameterStrSP[] = {"v", "vv", "vl4l4", "vv", "v", "vvv", "vl4"};

int main(int argc, char** argv) {
  const struct funcSpec* f;
  const char *I, *D, *F;
  if (argc < 5) return 255;
  I = argv[2];
  D = argv[3];
  F = argv[4];
  /* Just the exact lower-case "sve" makes the width x; "SVE" keeps the widths given. */
  if (strcmp(argv[1], "sve") == 0) D = F = "x";
  for (f = funcList; f->name; f++) {
    const char *n = f->name, *S = ulpSuffixStr[f->ulpSuffix], *P;
    int u = f->ulp;
    if (f->flags & (FLAG_NO_VECTOR_ABI | FLAG_SP_ONLY)) continue;
    P = vparameterStrDP[f->funcType];
    if (u < 0) {
      printf("#define x%s _ZGV%sN%s%s_%s\n", n, I, D, P, n);
      printf("#define str_x%s \"_ZGV%sN%s%s_%s\"\n", n, I, D, P, n);
      printf("#define __%s_finite _ZGV%sN%s%s___%s_finite\n", n, I, D, P, n);
    } else if (u < 20) {
      printf("#define x%s%s _ZGV%sN%s%s_%s\n", n, S, I, D, P, n);
      printf("#define str_x%s%s \"_ZGV%sN%s%s_%s\"\n", n, S, I, D, P, n);
      printf("#define __%s%s_finite _ZGV%sN%s%s___%s_finite\n", n, S, I, D, P, n);
    } else {
      printf("#define x%s%s _ZGV%sN%s%s_%s_u%d\n", n, S, I, D, P, n, u);
      printf("#define str_x%s%s \"_ZGV%sN%s%s_%s_u%d\"\n", n, S, I, D, P, n, u);
      /* The finite symbol has no bound even here, so rows of one function that differ in accuracy
         share it. */
      printf("#define __%s%s_finite _ZGV%sN%s%s___%s_finite\n", n, S, I, D, P, n);
    }
  }
  printf("\n");
  for (f = funcList; f->name; f++) {
    const char *n = f->name, *S = ulpSuffixStr[f->ulpSuffix], *P;
    int u = f->ulp;
    if (f->flags & FLAG_NO_VECTOR_ABI) continue;
    P = vparameterStrSP[f->funcType];
    if (u < 0) {
      printf("#define x%sf _ZGV%sN%s%s_%sf\n", n, I, F, P, n);
      printf("#define str_x%sf \"_ZGV%sN%s%s_%sf\"\n", n, I, F, P, n);
      printf("#define __%sf_finite _ZGV%sN%s%s___%sf_finite\n", n, I, F, P, n);
    } else if (u < 20) {
      printf("#define x%sf%s _ZGV%sN%s%s_%sf\n", n, S, I, F, P, n);
      printf("#define str_x%sf%s \"_ZGV%sN%s%s_%sf\"\n", n, S, I, F, P, n);
      printf("#define __%sf%s_finite _ZGV%sN%s%s___%sf_finite\n", n, S, I, F, P, n);
    } else {
      printf("#define x%sf%s _ZGV%sN%s%s_%sf_u%d\n", n, S, I, F, P, n, u);
      printf("#define str_x%sf%s \"_ZGV%sN%s%s_%sf_u%d\"\n", n, S, I, F, P, n, u);
      printf("#define __%sf%s_finite _ZGV%sN%s%s___%sf_finite\n", n, S, I, F, P, n);
    }
  }
  return 0;
}
