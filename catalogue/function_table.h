/* The library's function table: one row per function and accuracy variant.
 * Plain C so that C test clients can walk the very table the tools link. */
#ifndef TOLVA_CATALOGUE_FUNCTION_TABLE_H
#define TOLVA_CATALOGUE_FUNCTION_TABLE_H

#include <stdint.h> /* NOLINT(modernize-deprecated-headers): C clients include it too */

#ifdef __cplusplus
extern "C" {
#endif

/* Bits of funcSpec.flags. */
enum {
  FLAG_NO_VECTOR_ABI = 1, /* no vector-ABI symbol in either precision */
  FLAG_SP_ONLY = 2        /* the function exists in single precision only */
};

/* Prototype shapes, the values of funcSpec.funcType. V is the vector type of
 * the precision, I its integer vector, P the pair of two V; shapes.h gives
 * each code's operands, to the generators. */
enum {
  funcTypeVecToVec = 0,    /* V f(V) */
  funcTypeVec2ToVec = 1,   /* V f(V, V) */
  funcTypeSincos = 2,      /* P f(V); two results stored through pointers */
  funcTypeVecIntToVec = 3, /* V f(V, I) */
  funcTypeVecToInt = 4,    /* I f(V) */
  funcTypeVec3ToVec = 5,   /* V f(V, V, V) */
  funcTypeModf = 6,        /* P f(V); one result returned, one stored */
  funcTypeIntToInt = 7,    /* int f(int) */
  funcTypeIntToPtr = 8     /* void *f(int) */
};

struct funcSpec {
  const char* name;  /* base name; null only in the terminator row */
  int32_t ulp;       /* accuracy bound in tenths of an ULP; -1: no accuracy tag */
  int32_t ulpSuffix; /* index into ulpSuffixStr: suffix of the internal macro names */
  int32_t funcType;  /* prototype shape, funcType* above */
  uint32_t flags;    /* FLAG_* bits */
};

/* 77 rows in library order, then a terminator row whose name is null. */
extern const struct funcSpec funcList[];

/* Accuracy suffixes of the internal macro names, indexed by ulpSuffix. */
extern const char* const ulpSuffixStr[6];

#ifdef __cplusplus
}
#endif

#endif
