/* What the stub functions of the test library (vector_abi_build.c) compute,
 * lane by lane: plain arithmetic on the arguments and a tag of the function's
 * name, so that a caller can tell that the library served a call, which
 * function served it and that every lane came back to its own place. The
 * macros serve the library's vectors and a checker's scalars alike; with
 * arguments that are multiples of 1/4, every result is exact in both
 * precisions. */
#ifndef TOLVA_TEST_STUB_VALUES_H
#define TOLVA_TEST_STUB_VALUES_H

/* A small number from a function's name as a caller spells it ("cbrt",
 * "cbrtf"): the library's stubs give it the scalar name of their vector-ABI
 * symbol, the part after the "_" that follows the parameter string. */
static inline int stub_tag(const char* name) {
  unsigned hash = 0;
  while (*name) hash = hash * 31u + (unsigned char)*name++;
  return (int)(hash % 89u) + 1;
}

static inline const char* stub_scalar_name(const char* symbol) {
  const char* at = symbol + 4; /* past "_ZGV" */
  while (*at != '_') at++;
  return at + 1;
}

/* By prototype shape; t is the tag. */
#define STUB_ONE(a, t) ((a)*2 + (t))
#define STUB_TWO(a, b, t) ((a)*2 + (b)*3 + (t))
#define STUB_THREE(a, b, c, t) ((a) * (b) + (c) + (t))
#define STUB_SIN(a, t) ((a) + (t))   /* the sincos shape's first result */
#define STUB_COS(a, t) ((a)*2 + (t)) /* and its second */
#define STUB_WITH_INT(a, e, t) ((a) + (e)*4 + (t))
#define STUB_TO_INT(a, t) ((a) + (t)) /* a is the argument converted to int */
#define STUB_MODF(a, t) ((a) + (t))   /* the modf shape's result */
#define STUB_MODF_STORED(a, t) ((a)*2 + (t))

#endif
