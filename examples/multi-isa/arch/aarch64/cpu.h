/* The CPU test of the AArch64 builds: TOLVA_CPU_SUPPORTS(feature) is true when
 * the kernel reports the feature that isas.cmake names for an ISA build (ASIMD,
 * SVE) among the CPU's capabilities, as HWCAP_<feature>. */
#ifndef TOLVA_EXAMPLE_CPU_H
#define TOLVA_EXAMPLE_CPU_H

#include <sys/auxv.h>

/* Two steps, so that a macro argument is expanded before it is pasted. */
#define TOLVA_CPU_SUPPORTS(feature) TOLVA_CPU_SUPPORTS_(feature)
#define TOLVA_CPU_SUPPORTS_(feature) ((getauxval(AT_HWCAP) & HWCAP_##feature) != 0)

#endif
