/* Reference fwdgen for the tests: the alias and forwarding formats written
 * out literally, sharing nothing with the tool but the function table. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "function_table.h"

/* Prints, for one vector width and precision, a declaration under the name without an ISA for the
   table rows it admits, first as an alias of the ISA-specific function, then in the #else branch
   as a function that calls it. main takes the precision from the sign of the width and fills the
   type tables before either loop, since both loops index them by funcType. The tables have nine
   entries, so a row's funcType must lie in 0 to 8. */
static char returnType[9][1000], argType0[9][1000], argType1[9][1000];
static const char* argType2[9] = {"a0", "a0, a1", "a0", "a0, a1", "a0", "a0, a1, a2", "a0", "a0", "a0"};
static const char* typeSpec[2] = {"d", "f"};

int main(int argc, char** argv) {
  const struct funcSpec* f;
  int w, sp, i;
  const char *fp, *vi, *pair, *ext, *P;
  /* A lone "0" succeeds with no output; followed by the other four arguments, "0" is an ordinary
     width in double precision. */
  if (argc == 2 && strcmp(argv[1], "0") == 0) return 0;
  if (argc <= 5) return 255;
  w = (int)strtol(argv[1], NULL, 10);
  /* The sign serves as a precision flag: "-8" gives sp = 1 and w = 8, so names end in f8. Text
     that is not a number reads as 0 and so selects double. */
  sp = w < 0;
  if (sp) w = -w;
  fp = argv[2];
  vi = argv[3];
  ext = argc == 6 ? argv[5] : "";
  pair = sp ? "vfloat2" : "vdouble2";
  P = typeSpec[sp];
  for (i = 0; i < 9; i++) {
    const char* r[9] = {fp, fp, pair, fp, vi, fp, pair, "int", "void *"};
    snprintf(returnType[i], 1000, "%s", r[i]);
  }
  snprintf(argType0[0], 1000, "%s", fp);
  snprintf(argType0[1], 1000, "%s, %s", fp, fp);
  snprintf(argType0[2], 1000, "%s", fp);
  snprintf(argType0[3], 1000, "%s, %s", fp, vi);
  snprintf(argType0[4], 1000, "%s", fp);
  snprintf(argType0[5], 1000, "%s, %s, %s", fp, fp, fp);
  snprintf(argType0[6], 1000, "%s", fp);
  snprintf(argType0[7], 1000, "int");
  snprintf(argType0[8], 1000, "int");
  snprintf(argType1[0], 1000, "%s a0", fp);
  snprintf(argType1[1], 1000, "%s a0, %s a1", fp, fp);
  snprintf(argType1[2], 1000, "%s a0", fp);
  snprintf(argType1[3], 1000, "%s a0, %s a1", fp, vi);
  snprintf(argType1[4], 1000, "%s a0", fp);
  snprintf(argType1[5], 1000, "%s a0, %s a1, %s a2", fp, fp, fp);
  snprintf(argType1[6], 1000, "%s a0", fp);
  snprintf(argType1[7], 1000, "int a0");
  snprintf(argType1[8], 1000, "int a0");
  printf(sp ? "#ifdef __TOLVASIMDSP_C__\n" : "#ifdef __TOLVASIMDDP_C__\n");
  printf("#ifdef ENABLE_ALIAS\n");
  /* Exactly five arguments print functions; six or more leave just the nested guards. */
  if (argc == 6) {
    for (f = funcList; f->name; f++) {
      int R = f->funcType;
      if (!sp && (f->flags & FLAG_SP_ONLY)) continue;
      /* Without an accuracy bound the ISA needs its own underscore, as in Tolva_ldexpd2_sse2; with
         one it follows the digits directly, as in Tolva_sind2_u35sse2. The empty last argument
         leaves a space before the semicolon, which the byte comparison needs. */
      if (f->ulp < 0)
        printf("EXPORT CONST %s Tolva_%s%s%d(%s) __attribute__((alias(\"Tolva_%s%s%d_%s\"))) %s;\n", returnType[R],
               f->name, P, w, argType0[R], f->name, P, w, ext, "");
      else
        printf("EXPORT CONST %s Tolva_%s%s%d_u%02d(%s) __attribute__((alias(\"Tolva_%s%s%d_u%02d%s\"))) %s;\n",
               returnType[R], f->name, P, w, f->ulp, argType0[R], f->name, P, w, f->ulp, ext, "");
    }
    printf("\n");
    printf("#else // #ifdef ENABLE_ALIAS\n");
    for (f = funcList; f->name; f++) {
      int R = f->funcType;
      if (!sp && (f->flags & FLAG_SP_ONLY)) continue;
      /* Here the empty second argument leaves two spaces between return type and name. */
      if (f->ulp < 0)
        printf("EXPORT CONST %s %s Tolva_%s%s%d(%s) { return Tolva_%s%s%d_%s(%s); }\n", returnType[R], "", f->name, P,
               w, argType1[R], f->name, P, w, ext, argType2[R]);
      else
        printf("EXPORT CONST %s %s Tolva_%s%s%d_u%02d(%s) { return Tolva_%s%s%d_u%02d%s(%s); }\n", returnType[R], "",
               f->name, P, w, f->ulp, argType1[R], f->name, P, w, f->ulp, ext, argType2[R]);
    }
    printf("\n");
  } else {
    printf("#else // #ifdef ENABLE_ALIAS\n");
  }
  printf("#endif // #ifdef ENABLE_ALIAS\n");
  printf(sp ? "#endif // #ifdef __TOLVASIMDSP_C__\n" : "#endif // #ifdef __TOLVASIMDDP_C__\n");
  return 0;
}
