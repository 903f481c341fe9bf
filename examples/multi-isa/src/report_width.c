/* The report for one vector width, compiled with the flags of the width's
 * least capable ISA (TOLVA_BITS picks the width), and called only when the
 * CPU supports one of the width's builds: calls a few functions through the
 * names without ISA part, which go through the dispatchers, and through the
 * vector-ABI names of the width's first vector-ABI build, and prints which
 * ISA build served each call. */
#include <stdio.h>
#include <string.h>

#include "isa_support.h" /* tolva_isa_by_id[]: stubs return the id of their build */
#include "tolva.h"
#include "vabi_rename.h" /* vnamegen: internal names to vector-ABI symbols */
#include "vector_ops.h"

#define STR(x) STR_(x)
#define STR_(x) #x
#define CAT(a, b) CAT_(a, b)
#define CAT_(a, b) a##b

/* Exported names of this width: Tolva_ name precision width tag. */
#define DP(name, tag) CAT(CAT(CAT(Tolva_, name), CAT(d, VECTLENDP)), tag)
#define SP(name, tag) CAT(CAT(CAT(Tolva_, name), CAT(f, VECTLENSP)), tag)
/* The masked vector-ABI name has M where the unmasked one has N. */
#define MASKED(params, name) CAT(CAT(CAT(CAT(_ZGV, TOLVA_LETTER), M), CAT(VECTLENDP, params)), CAT(_, name))

/* The vector-ABI functions the report calls, declared by their internal
 * names; vnamegen's header turns those into the symbols. */
vdouble xsin(vdouble a0);
vfloat xsinf(vfloat a0);
void MASKED(vl8l8, sincos_u35)(vdouble a0, double* a1, double* a2, vopmask m);

static const char* served_double(vdouble v) {
  double lane;
  memcpy(&lane, &v, sizeof lane);
  return tolva_isa_by_id[(int)lane];
}

static const char* served_float(vfloat v) {
  float lane;
  memcpy(&lane, &v, sizeof lane);
  return tolva_isa_by_id[(int)lane];
}

static void show(const char* call, const char* isa) { printf("  %-32s served by %s\n", call, isa); }

void CAT(tolva_report_, TOLVA_BITS)(void) {
  printf("%d-bit functions: of the ISA builds %s, the dispatchers chose %s.\n", TOLVA_BITS,
         CAT(tolva_width_isas_, TOLVA_BITS), CAT(tolva_dispatch_isa_, TOLVA_BITS)());
  vdouble x;
  vfloat y;
  vint e;
  memset(&x, 0, sizeof x);
  memset(&y, 0, sizeof y);
  memset(&e, 0, sizeof e);
  show(STR(DP(sin, _u35)) "(x)", served_double(DP(sin, _u35)(x)));
  show(STR(SP(sin, _u35)) "(x)", served_float(SP(sin, _u35)(y)));
  show(STR(DP(sincos, _u10)) "(x)", served_double(DP(sincos, _u10)(x).x));
  show(STR(DP(ldexp, )) "(x, e)", served_double(DP(ldexp, )(x, e)));
  show(STR(SP(fastsin, _u3500)) "(x)", served_float(SP(fastsin, _u3500)(y)));
  show(STR(DP(getPtr, )) "(0)", (const char*)DP(getPtr, )(0));

  printf("%d-bit vector-ABI functions, ISA letter %s (the %s build):\n", TOLVA_BITS, STR(TOLVA_LETTER),
         TOLVA_VECTOR_ABI_ISA);
  show(str_xsin "(x)", served_double(xsin(x)));
  show(str_xsinf "(x)", served_float(xsinf(y)));

  /* The masked sincos stores the results of the active lanes only, one after
   * another: activate every other lane. */
  int32_t entries[sizeof(vopmask) / sizeof(int32_t)] = {0};
  int active = 0;
  for (int lane = 0; lane < VECTLENDP; lane += 2, active++) entries[2 * lane] = entries[2 * lane + 1] = -1;
  vopmask mask;
  memcpy(&mask, entries, sizeof mask);
  double s[VECTLENDP], c[VECTLENDP];
  for (int lane = 0; lane < VECTLENDP; lane++) s[lane] = c[lane] = -1;
  MASKED(vl8l8, sincos_u35)(x, s, c, mask);
  int stored = 0;
  while (stored < VECTLENDP && s[stored] >= 0 && c[stored] >= 0) stored++;
  printf("  %-32s stored %d of %d lanes (%d active), served by %s\n", STR(MASKED(vl8l8, sincos_u35)) "(x, s, c, m)",
         stored, VECTLENDP, active, tolva_isa_by_id[(int)s[0]]);
}
