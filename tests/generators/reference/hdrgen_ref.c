/* Reference hdrgen for the tests: the output formats written out literally,
 * one printf per line form, sharing nothing with the tool but the function
 * table. Comparing the two outputs checks every byte of the names the tool
 * composes. Usage and write errors are the tool's own business and are
 * tested directly. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "function_table.h"

/* Prints either rename macros or prototypes for the function table, depending on the number of
   arguments. Three or four go to rename_mode, which maps x and y names to library functions; eight
   or more print, inside an #ifdef on the given macro, pair typedefs and prototypes, double
   precision before single. The typedefs precede the prototypes that return them. Type names travel
   in two forms: the text as given for parameters, and a copy from escapeSpace for identifiers,
   which main owns and frees. */
static char* escapeSpace(const char* s) {
  char* r = strcpy(malloc(strlen(s) + 1), s);
  char* c;
  /* Spaces map one for one: "vector unsigned  int", with two spaces together, becomes
     vector_unsigned__int, while a tab stays a tab. */
  for (c = r; *c; c++)
    if (*c == ' ') *c = '_';
  return r;
}

/* Without DETERMINISTIC, x names map to functions without the prefix and y names to those with P;
   with it, x names take P and no y names are defined. For alt_, 2 and sse2 the first branch maps
   xldexp to Tolva_ldexpd2_sse2 and yldexp to Tolva_alt_ldexpd2_sse2. */
static int rename_mode(const char* P, const char* WD, const char* WS, const char* S, const char* I) {
  const struct funcSpec* f;
  printf("#ifndef DETERMINISTIC\n\n");
  for (f = funcList; f->name; f++) {
    const char *N = f->name, *X = ulpSuffixStr[f->ulpSuffix];
    int U = f->ulp;
    if (U >= 0) {
      printf("#define x%s%s Tolva_%s%sd%s_u%02d%s\n", N, X, "", N, WD, U, I);
      printf("#define y%s%s Tolva_%s%sd%s_u%02d%s\n", N, X, P, N, WD, U, I);
    } else {
      printf("#define x%s Tolva_%s%sd%s%s%s\n", N, "", N, WD, S, I);
      printf("#define y%s Tolva_%s%sd%s%s%s\n", N, P, N, WD, S, I);
    }
  }
  printf("\n");
  for (f = funcList; f->name; f++) {
    const char *N = f->name, *X = ulpSuffixStr[f->ulpSuffix];
    int U = f->ulp;
    if (U >= 0) {
      printf("#define x%sf%s Tolva_%s%sf%s_u%02d%s\n", N, X, "", N, WS, U, I);
      printf("#define y%sf%s Tolva_%s%sf%s_u%02d%s\n", N, X, P, N, WS, U, I);
    } else {
      printf("#define x%sf Tolva_%s%sf%s%s%s\n", N, "", N, WS, S, I);
      printf("#define y%sf Tolva_%s%sf%s%s%s\n", N, P, N, WS, S, I);
    }
  }
  printf("\n#else //#ifndef DETERMINISTIC\n\n");
  for (f = funcList; f->name; f++) {
    const char *N = f->name, *X = ulpSuffixStr[f->ulpSuffix];
    if (f->ulp >= 0)
      printf("#define x%s%s Tolva_%s%sd%s_u%02d%s\n", N, X, P, N, WD, f->ulp, I);
    else
      printf("#define x%s Tolva_%s%sd%s%s%s\n", N, P, N, WD, S, I);
  }
  printf("\n");
  for (f = funcList; f->name; f++) {
    const char *N = f->name, *X = ulpSuffixStr[f->ulpSuffix];
    if (f->ulp >= 0)
      printf("#define x%sf%s Tolva_%s%sf%s_u%02d%s\n", N, X, P, N, WS, f->ulp, I);
    else
      printf("#define x%sf Tolva_%s%sf%s%s%s\n", N, P, N, WS, S, I);
  }
  printf("\n#endif // #ifndef DETERMINISTIC\n");
  return 0;
}

/* T is the type as written and E its identifier form, so "vector double" gives members of that
   type in Tolva_vector_double_2. The DEFINED guard keeps the output of a second run for the same
   type from repeating the typedef, which for an unnamed struct would be an error. */
static void typedefs(const char* T, const char* E, int sve, int dp) {
  printf("#ifndef Tolva_%s_2_DEFINED\n", E);
  /* SVE vectors have no size known at compile time and cannot be struct members, so the pair is
     the built-in tuple type. */
  if (sve) {
    printf(dp ? "typedef svfloat64x2_t Tolva_%s_2;\n" : "typedef svfloat32x2_t Tolva_%s_2;\n", E);
  } else {
    printf("typedef struct {\n");
    printf("  %s x, y;\n", T);
    printf("} Tolva_%s_2;\n", E);
  }
  printf("#define Tolva_%s_2_DEFINED\n", E);
  printf("#endif\n");
}

static void dp_decls(const char* P, const char* W, const char* S, const char* I, const char* VD, const char* EVD,
                     const char* VI) {
  const struct funcSpec* f;
  for (f = funcList; f->name; f++) {
    const char* N = f->name;
    int U = f->ulp, t = U >= 0, pass;
    /* The first pass declares the plain name, the second the one with P. An empty P makes both
       declarations equal, which C permits. */
    for (pass = 0; pass < 2; pass++) {
      const char* p = pass ? P : "";
      switch (f->funcType) {
        case 0:
          if (t)
            printf("IMPORT CONST %s Tolva_%s%sd%s_u%02d%s(%s)%s;\n", VD, p, N, W, U, I, VD, "");
          else
            printf("IMPORT CONST %s Tolva_%s%sd%s%s%s(%s)%s;\n", VD, p, N, W, S, I, VD, "");
          break;
        case 1:
          if (t)
            printf("IMPORT CONST %s Tolva_%s%sd%s_u%02d%s(%s, %s)%s;\n", VD, p, N, W, U, I, VD, VD, "");
          else
            printf("IMPORT CONST %s Tolva_%s%sd%s%s%s(%s, %s)%s;\n", VD, p, N, W, S, I, VD, VD, "");
          break;
        /* Shape 6 is declared like shape 2, with both results returned as a pair. */
        case 2:
        case 6:
          if (t)
            printf("IMPORT CONST Tolva_%s_2 Tolva_%s%sd%s_u%02d%s(%s)%s;\n", EVD, p, N, W, U, I, VD, "");
          else
            printf("IMPORT CONST Tolva_%s_2 Tolva_%s%sd%s%s%s(%s)%s;\n", EVD, p, N, W, S, I, VD, "");
          break;
        case 3:
          if (t)
            printf("IMPORT CONST %s Tolva_%s%sd%s_u%02d%s(%s, %s)%s;\n", VD, p, N, W, U, I, VD, VI, "");
          else
            printf("IMPORT CONST %s Tolva_%s%sd%s%s%s(%s, %s)%s;\n", VD, p, N, W, S, I, VD, VI, "");
          break;
        case 4:
          if (t)
            printf("IMPORT CONST %s Tolva_%s%sd%s_u%02d%s(%s)%s;\n", VI, p, N, W, U, I, VD, "");
          else
            printf("IMPORT CONST %s Tolva_%s%sd%s%s%s(%s)%s;\n", VI, p, N, W, S, I, VD, "");
          break;
        case 5:
          if (t)
            printf("IMPORT CONST %s Tolva_%s%sd%s_u%02d%s(%s, %s, %s)%s;\n", VD, p, N, W, U, I, VD, VD, VD, "");
          else
            printf("IMPORT CONST %s Tolva_%s%sd%s%s%s(%s, %s, %s)%s;\n", VD, p, N, W, S, I, VD, VD, VD, "");
          break;
        /* Shapes 7 and 8 ignore ulp in the name. In double precision just the name without the
           prefix is declared, while sp_decls declares both. */
        case 7:
          if (!pass) printf("IMPORT CONST int Tolva_%sd%s%s%s(int);\n", N, W, S, I);
          break;
        case 8:
          if (!pass) printf("IMPORT CONST void *Tolva_%sd%s%s%s(int);\n", N, W, S, I);
          break;
      }
    }
  }
}

static void sp_decls(const char* P, const char* W, const char* S, const char* I, const char* VF, const char* EVF) {
  const struct funcSpec* f;
  for (f = funcList; f->name; f++) {
    const char* N = f->name;
    int U = f->ulp, t = U >= 0, pass;
    for (pass = 0; pass < 2; pass++) {
      const char* p = pass ? P : "";
      switch (f->funcType) {
        case 0:
          if (t)
            printf("IMPORT CONST %s Tolva_%s%sf%s_u%02d%s(%s)%s;\n", VF, p, N, W, U, I, VF, "");
          else
            printf("IMPORT CONST %s Tolva_%s%sf%s%s%s(%s)%s;\n", VF, p, N, W, S, I, VF, "");
          break;
        case 1:
          if (t)
            printf("IMPORT CONST %s Tolva_%s%sf%s_u%02d%s(%s, %s)%s;\n", VF, p, N, W, U, I, VF, VF, "");
          else
            printf("IMPORT CONST %s Tolva_%s%sf%s%s%s(%s, %s)%s;\n", VF, p, N, W, S, I, VF, VF, "");
          break;
        case 2:
        case 6:
          if (t)
            printf("IMPORT CONST Tolva_%s_2 Tolva_%s%sf%s_u%02d%s(%s)%s;\n", EVF, p, N, W, U, I, VF, "");
          else
            printf("IMPORT CONST Tolva_%s_2 Tolva_%s%sf%s%s%s(%s)%s;\n", EVF, p, N, W, S, I, VF, "");
          break;
        /* Shapes 3 and 4 have no case in this switch, so their rows print nothing in single
           precision. */
        case 5:
          if (t)
            printf("IMPORT CONST %s Tolva_%s%sf%s_u%02d%s(%s, %s, %s)%s;\n", VF, p, N, W, U, I, VF, VF, VF, "");
          else
            printf("IMPORT CONST %s Tolva_%s%sf%s%s%s(%s, %s, %s)%s;\n", VF, p, N, W, S, I, VF, VF, VF, "");
          break;
        case 7:
          if (!pass)
            printf("IMPORT CONST int Tolva_%sf%s%s%s(int);\n", N, W, S, I);
          else
            printf("IMPORT CONST int Tolva_%s%sf%s%s%s(int);\n", P, N, W, S, I);
          break;
        case 8:
          if (!pass)
            printf("IMPORT CONST void *Tolva_%sf%s%s%s(int);\n", N, W, S, I);
          else
            printf("IMPORT CONST void *Tolva_%s%sf%s%s%s(int);\n", P, N, W, S, I);
          break;
      }
    }
  }
}

int main(int argc, char** argv) {
  const char *P, *S = "", *I = "";
  int n = argc - 1;
  if (n < 3 || (n > 4 && n < 8)) return 255;
  P = strcmp(argv[1], "-") == 0 ? "" : argv[1];
  if (n <= 4) {
    if (n == 4) S = "_", I = argv[4];
    return rename_mode(P, argv[2], argv[3], S, I);
  }
  {
    const char *WD = argv[2], *WS = argv[3], *M = argv[8];
    char *EVD = escapeSpace(argv[4]), *EVF = escapeSpace(argv[5]);
    /* The typedef form follows the guard macro, whereas the x widths below follow the ISA name.
       With __SSE2__ and sve the typedefs are structs, yet the names read like Tolva_sindx_u35sve. */
    int sve = strcmp(M, "__ARM_FEATURE_SVE") == 0;
    if (n == 9) S = "_", I = argv[9];
    if (strcmp(I, "sve") == 0) WD = WS = "x";
    printf("#ifdef %s\n", M);
    /* A double type of "-" drops the double half; the single type has no such marker and "-" is
       printed as its name. */
    if (strcmp(argv[4], "-") != 0) {
      printf("\n");
      typedefs(argv[4], EVD, sve, 1);
      printf("\n");
      dp_decls(P, WD, S, I, argv[4], EVD, argv[6]);
    }
    printf("\n");
    typedefs(argv[5], EVF, sve, 0);
    printf("\n");
    sp_decls(P, WS, S, I, argv[5], EVF);
    printf("#endif\n");
    free(EVD);
    free(EVF);
  }
  return 0;
}
