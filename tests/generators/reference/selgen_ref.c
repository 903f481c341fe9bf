/* Reference selgen for the tests: the dispatcher formats written out
 * literally, sharing nothing with the tool but the function table. */
#include <stdio.h>
#include <stdlib.h>

#include "function_table.h"

/* Prints one dispatcher macro call per function and precision, naming the public function, its
   pnt_ and disp_ companions and then one implementation per ISA. main walks the table, decides
   which precisions a row gets and in what order, and calls line for each. line prints the head
   according to funcType and leaves the parenthesis open, appends the ISA list in argument order,
   duplicates included, and closes the call. The widths are printed as numbers, while type and ISA
   names are copied as text. */
static void line(const struct funcSpec* f, int dp, int W, const char* VD, const char* VF, const char* VI, char** isa,
                 int nisa) {
  /* The two tags differ just for rows without an accuracy bound, where the ISA needs a separator:
     ldexp gives Tolva_ldexpd2 in the head and Tolva_ldexpd2_sse2 in the list. With a bound of 35
     both are _u35, and the list has Tolva_sind2_u35sse2. */
  char headTag[100] = "", listTag[100] = "_";
  const char* N = f->name;
  int i;
  if (f->ulp >= 0) {
    snprintf(headTag, sizeof headTag, "_u%02d", f->ulp);
    snprintf(listTag, sizeof listTag, "_u%02d", f->ulp);
  }
  switch (f->funcType) {
    case 0:
      if (dp)
        printf("DISPATCH_vf_vf(%s, Tolva_%sd%d%s, pnt_%sd%d%s, disp_%sd%d%s", VD, N, W, headTag, N, W, headTag, N, W,
               headTag);
      else
        printf("DISPATCH_vf_vf(%s, Tolva_%sf%d%s, pnt_%sf%d%s, disp_%sf%d%s", VF, N, W, headTag, N, W, headTag, N, W,
               headTag);
      break;
    case 1:
      if (dp)
        printf("DISPATCH_vf_vf_vf(%s, Tolva_%sd%d%s, pnt_%sd%d%s, disp_%sd%d%s", VD, N, W, headTag, N, W, headTag, N, W,
               headTag);
      else
        printf("DISPATCH_vf_vf_vf(%s, Tolva_%sf%d%s, pnt_%sf%d%s, disp_%sf%d%s", VF, N, W, headTag, N, W, headTag, N, W,
               headTag);
      break;
    case 2:
    case 6:
      if (dp)
        printf("DISPATCH_vf2_vf(%s, Tolva_%s_2, Tolva_%sd%d%s, pnt_%sd%d%s, disp_%sd%d%s", VD, VD, N, W, headTag, N, W,
               headTag, N, W, headTag);
      else
        printf("DISPATCH_vf2_vf(%s, Tolva_%s_2, Tolva_%sf%d%s, pnt_%sf%d%s, disp_%sf%d%s", VF, VF, N, W, headTag, N, W,
               headTag, N, W, headTag);
      break;
    /* Shapes 3 and 4 ignore dp and print the double form, so main must call line for them with the
       double width. */
    case 3:
      printf("DISPATCH_vf_vf_vi(%s, %s, Tolva_%sd%d%s, pnt_%sd%d%s, disp_%sd%d%s", VD, VI, N, W, headTag, N, W, headTag,
             N, W, headTag);
      break;
    case 4:
      printf("DISPATCH_vi_vf(%s, %s, Tolva_%sd%d%s, pnt_%sd%d%s, disp_%sd%d%s", VD, VI, N, W, headTag, N, W, headTag, N,
             W, headTag);
      break;
    case 5:
      if (dp)
        printf("DISPATCH_vf_vf_vf_vf(%s, Tolva_%sd%d%s, pnt_%sd%d%s, disp_%sd%d%s", VD, N, W, headTag, N, W, headTag, N,
               W, headTag);
      else
        printf("DISPATCH_vf_vf_vf_vf(%s, Tolva_%sf%d%s, pnt_%sf%d%s, disp_%sf%d%s", VF, N, W, headTag, N, W, headTag, N,
               W, headTag);
      break;
    case 7:
      if (dp)
        printf("DISPATCH_i_i(Tolva_%sd%d, pnt_%sd%d, disp_%sd%d", N, W, N, W, N, W);
      else
        printf("DISPATCH_i_i(Tolva_%sf%d, pnt_%sf%d, disp_%sf%d", N, W, N, W, N, W);
      break;
    case 8:
      if (dp)
        printf("DISPATCH_p_i(Tolva_%sd%d, pnt_%sd%d, disp_%sd%d", N, W, N, W, N, W);
      else
        printf("DISPATCH_p_i(Tolva_%sf%d, pnt_%sf%d, disp_%sf%d", N, W, N, W, N, W);
      break;
  }
  for (i = 0; i < nisa; i++) {
    /* Shapes 7 and 8 leave the accuracy tag out of the head, so the list uses a plain underscore
       here too, whatever ulp holds. */
    if (f->funcType >= 7) {
      if (dp)
        printf(", Tolva_%sd%d_%s", N, W, isa[i]);
      else
        printf(", Tolva_%sf%d_%s", N, W, isa[i]);
    } else {
      if (dp)
        printf(", Tolva_%sd%d%s%s", N, W, listTag, isa[i]);
      else
        printf(", Tolva_%sf%d%s%s", N, W, listTag, isa[i]);
    }
  }
  printf(")\n");
}

int main(int argc, char** argv) {
  const struct funcSpec* f;
  int wd, ws;
  /* Requiring six arguments guarantees at least one ISA, so argc - 6 is never zero below. */
  if (argc <= 6) return 255;
  wd = (int)strtol(argv[1], NULL, 10);
  ws = (int)strtol(argv[2], NULL, 10);
  for (f = funcList; f->name; f++) {
    /* Rows marked single-only lose their double line and keep the single one. */
    int dpOk = !(f->flags & FLAG_SP_ONLY);
    switch (f->funcType) {
      case 0:
      case 1:
      case 2:
      case 5:
      case 6:
        if (dpOk) line(f, 1, wd, argv[3], argv[4], argv[5], argv + 6, argc - 6);
        line(f, 0, ws, argv[3], argv[4], argv[5], argv + 6, argc - 6);
        break;
      /* These shapes print single precision first, the reverse of the group above; a byte
         comparison depends on that order. */
      case 7:
      case 8:
        line(f, 0, ws, argv[3], argv[4], argv[5], argv + 6, argc - 6);
        if (dpOk) line(f, 1, wd, argv[3], argv[4], argv[5], argv + 6, argc - 6);
        break;
      case 3:
      case 4:
        if (dpOk) line(f, 1, wd, argv[3], argv[4], argv[5], argv + 6, argc - 6);
        break;
    }
  }
  return 0;
}
