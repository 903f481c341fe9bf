/* The names that the reports call, composed as the library exports them. The
 * build defines the fields of the width: TOLVA_NAME_WD and TOLVA_NAME_WS, the
 * width text of the names (2, 4, ... or x); TOLVA_CALLED_ISA, empty for the
 * names without ISA part (which the dispatchers or the aliases define), or the
 * ISA build whose own names are called; TOLVA_ISA_SEPARATOR, the "_" that
 * comes before that ISA name where no accuracy tag does; TOLVA_LETTER, the
 * vector-ABI letter. */
#ifndef TOLVA_EXAMPLE_REPORT_NAMES_H
#define TOLVA_EXAMPLE_REPORT_NAMES_H

#define STR(x) STR_(x)
#define STR_(x) #x
#define CAT(a, b) CAT_(a, b)
#define CAT_(a, b) a##b

/* Exported names: Tolva_ name precision width, then the accuracy tag and the
 * ISA, or the separator and the ISA. */
#define DP(name, tag) CAT(CAT(CAT(Tolva_, name), CAT(d, TOLVA_NAME_WD)), CAT(tag, TOLVA_CALLED_ISA))
#define SP(name, tag) CAT(CAT(CAT(Tolva_, name), CAT(f, TOLVA_NAME_WS)), CAT(tag, TOLVA_CALLED_ISA))
#define DP_UNTAGGED(name) DP(name, TOLVA_ISA_SEPARATOR)
#define SP_UNTAGGED(name) SP(name, TOLVA_ISA_SEPARATOR)

/* Masked vector-ABI names: _ZGV letter M width parameters _ name. */
#define MASKED_DP(params, name) CAT(CAT(CAT(_ZGV, TOLVA_LETTER), CAT(M, TOLVA_NAME_WD)), CAT(params, CAT(_, name)))
#define MASKED_SP(params, name) CAT(CAT(CAT(_ZGV, TOLVA_LETTER), CAT(M, TOLVA_NAME_WS)), CAT(params, CAT(_, name)))

#endif
