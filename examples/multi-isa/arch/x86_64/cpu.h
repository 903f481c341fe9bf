/* The CPU test of the x86-64 builds: TOLVA_CPU_SUPPORTS(feature) is true when
 * the CPU running the program has the feature that isas.cmake names for an
 * ISA build, as the compiler's CPU detection spells it. */
#ifndef TOLVA_EXAMPLE_CPU_H
#define TOLVA_EXAMPLE_CPU_H

/* Two steps, so that a macro argument is expanded before it is quoted; the
 * names with a dot (sse4.1) quote as they are written. */
#define TOLVA_CPU_SUPPORTS(feature) TOLVA_CPU_SUPPORTS_(feature)
#define TOLVA_CPU_SUPPORTS_(feature) __builtin_cpu_supports(#feature)

#endif
