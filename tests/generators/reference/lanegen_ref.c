/* Reference lanegen for the tests: the wrapper, alias and sincos-block
 * formats of each shape written out literally, sharing nothing with the tool
 * but the function table. Its name buffers are far longer than any name the
 * reference cases give. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "function_table.h"

/* Prints masked vector-ABI wrappers for one precision, and for shapes 0, 1 and 6 also a weak alias
   under the finite-math name. For each admitted row main composes three names, U for the unmasked
   function, K for the masked wrapper and Z for the alias, and then picks the line format by
   funcType. Shape 2 goes to sincosBlock, whose wrapper needs a body of several lines. The
   parameter letters must be complete before the loop, since all three names contain them. */
#define NAMELEN 4096

static const int sizeoffp[] = {8, 4};
static const char* typeSpecS[] = {"", "f"};
static const char* vfpname[] = {"vdouble", "vfloat"};
static const char* vintname[] = {"vint", "vint2"};
/* Entries 2 and 6 depend on the element size, so main fills them once the precision is known:
   vl8l8 and vl8 for double, vl4l4 and vl4 for single. */
static char vparameterStr[7][256] = {"v", "vv", "", "vv", "v", "vvv", ""};

/* K is the wrapper being defined and U the function it calls. In the printed non-SVE body the
   output pointers advance just for active lanes, so results are packed: with two lanes and the
   first one off, s[1] lands in a1[0]. */
static void sincosBlock(int E, const char* K, const char* U) {
  if (E == 8) {
    puts("#ifndef ENABLE_SVE");
    printf("EXPORT void %s(vdouble a0, double *a1, double *a2, vopmask m) {\n", K);
    puts("  double s[VECTLENDP], c[VECTLENDP];");
    puts("  int32_t mbuf[VECTLENSP];");
    printf("  %s(a0, s, c);\n", U);
    puts("  vstoreu_v_p_vi2(mbuf, vcast_vi2_vm(vand_vm_vo64_vm(m, vcast_vm_i_i(-1, -1))));");
    puts("  for(int i=0;i<VECTLENDP;i++) {");
    /* The mask is stored as 32-bit integers, two per double lane, hence i*2; the float block below
       uses i. */
    puts("    if (mbuf[i*2]) { *a1++ = s[i]; *a2++ = c[i]; }");
    puts("  }");
    puts("}");
    puts("#else /* ENABLE_SVE */");
    printf("EXPORT void %s(vdouble a0, double *a1, double *a2, vopmask m) {   return %s(a0, a1, a2); }\n", K, U);
    puts("#endif/* ENABLE_SVE */");
  } else {
    puts("#ifndef ENABLE_SVE");
    printf("EXPORT void %s(vfloat a0, float *a1, float *a2, vopmask m) {\n", K);
    puts("  float s[VECTLENSP], c[VECTLENSP];");
    puts("  int32_t mbuf[VECTLENSP];");
    printf("  %s(a0, s, c);\n", U);
    puts("  vstoreu_v_p_vi2(mbuf, vcast_vi2_vm(vand_vm_vo32_vm(m, vcast_vm_i_i(-1, -1))));");
    puts("  for(int i=0;i<VECTLENSP;i++) {");
    puts("    if (mbuf[i]) { *a1++ = s[i]; *a2++ = c[i]; }");
    puts("  }");
    puts("}");
    puts("#else /* ENABLE_SVE */");
    printf("EXPORT void %s(vfloat a0, float *a1, float *a2, vopmask m) {   return %s(a0, a1, a2); }\n", K, U);
    puts("#endif/* ENABLE_SVE */");
  }
}

int main(int argc, char** argv) {
  const struct funcSpec* f;
  const char *I, *L, *V, *N, *R, *t;
  int sp, E;
  static char U[NAMELEN], K[NAMELEN], Z[NAMELEN];
  if (argc < 4) return 255;
  I = argv[2];
  /* Only the sign of the number matters here; the width itself stays text, so "08" keeps its zero.
     Dropping one character turns "-4x" into "4x", but " -4" into "-4". */
  sp = strtol(argv[3], NULL, 10) < 0;
  L = sp ? argv[3] + 1 : argv[3];
  /* This replaces the width after the sign was read, so "sve" with "-4" is still single precision. */
  if (strcmp(argv[1], "sve") == 0) L = "x";
  E = sizeoffp[sp];
  t = typeSpecS[sp];
  V = vfpname[sp];
  N = vintname[sp];
  R = E == 8 ? "double *" : "float *";
  snprintf(vparameterStr[2], 256, "vl%dl%d", E, E);
  snprintf(vparameterStr[6], 256, "vl%d", E);
  for (f = funcList; f->name; f++) {
    const char *n = f->name, *P;
    int u = f->ulp;
    if (f->flags & FLAG_NO_VECTOR_ABI) continue;
    if (!sp && (f->flags & FLAG_SP_ONLY)) continue;
    /* vparameterStr has seven entries, so other shapes must be left out before it is indexed. */
    if (f->funcType < 0 || f->funcType > 6) continue;
    P = vparameterStr[f->funcType];
    /* From 20 up the bound is part of the name: 35 gives _ZGVbN2v_sin_u35, while 10 or a negative
       value gives _ZGVbN2v_sin. Z is built without it, and the alias formats append it under the
       same condition. */
    if (u >= 20) {
      snprintf(U, NAMELEN, "_ZGV%sN%s%s_%s%s_u%d", I, L, P, n, t, u);
      snprintf(K, NAMELEN, "_ZGV%sM%s%s_%s%s_u%d", I, L, P, n, t, u);
    } else {
      snprintf(U, NAMELEN, "_ZGV%sN%s%s_%s%s", I, L, P, n, t);
      snprintf(K, NAMELEN, "_ZGV%sM%s%s_%s%s", I, L, P, n, t);
    }
    snprintf(Z, NAMELEN, "_ZGV%sM%s%s___%s%s_finite", I, L, P, n, t);
    switch (f->funcType) {
      case 0:
        printf("EXPORT CONST %s %s(%s a0, vopmask m) { return %s(a0); }\n", V, K, V, U);
        /* The alias target is U, the unmasked function, and not the wrapper K printed just before. */
        if (u >= 20)
          printf("EXPORT CONST %s %s_u%d(%s) __attribute__((weak, alias(\"%s\")));\n", V, Z, u, V, U);
        else
          printf("EXPORT CONST %s %s(%s) __attribute__((weak, alias(\"%s\")));\n", V, Z, V, U);
        break;
      case 1:
        printf("EXPORT CONST %s %s(%s a0, %s a1, vopmask m) { return %s(a0, a1); }\n", V, K, V, V, U);
        if (u >= 20)
          printf("EXPORT CONST %s %s_u%d(%s, %s, vopmask) __attribute__((weak, alias(\"%s\")));\n", V, Z, u, V, V, U);
        else
          printf("EXPORT CONST %s %s(%s, %s, vopmask) __attribute__((weak, alias(\"%s\")));\n", V, Z, V, V, U);
        break;
      case 2: sincosBlock(E, K, U); break;
      case 3: printf("EXPORT CONST %s %s(%s a0, %s a1, vopmask m) { return %s(a0, a1); }\n", V, K, V, N, U); break;
      case 4: printf("EXPORT CONST %s %s(%s a0, vopmask m) { return %s(a0); }\n", N, K, V, U); break;
      case 5:
        printf("EXPORT CONST %s %s(%s a0, %s a1, %s a2, vopmask m) { return %s(a0, a1, a2); }\n", V, K, V, V, V, U);
        break;
      case 6:
        printf("EXPORT CONST %s %s(%s a0, %s a1, vopmask m) { return %s(a0, a1); }\n", V, K, V, R, U);
        if (u >= 20)
          printf("EXPORT CONST %s %s_u%d(%s, %s, vopmask) __attribute__((weak, alias(\"%s\")));\n", V, Z, u, V, R, U);
        else
          printf("EXPORT CONST %s %s(%s, %s, vopmask) __attribute__((weak, alias(\"%s\")));\n", V, Z, V, R, U);
        break;
    }
  }
  return 0;
}
