/* The example program of the multi-ISA library: reports, width by width,
 * which ISA build served a few calls, through the dispatchers and through
 * each vector-ABI build of the width. Each width's report and each
 * vector-ABI build's is compiled with its own flags (report_width.c,
 * report_vector_abi.c); this file is not, so it can ask the CPU first and
 * call a report only when its build can run, or else say what it skips and
 * why. Fails when a call was not served by the build that should have. */
#include <stdio.h>

#include "isa_support.h"

#define DECLARE_VECTOR_ABI_REPORT(isa, letter, feature) int tolva_report_vector_abi_##isa(void);
#define DECLARE_REPORTS(width)    \
  int tolva_report_##width(void); \
  TOLVA_VECTOR_ABI_BUILDS_##width(DECLARE_VECTOR_ABI_REPORT)
TOLVA_FOR_EACH_WIDTH(DECLARE_REPORTS)

static int vector_abi_report(const char* label, const char* isa, const char* letter, const char* feature, int runs,
                             int (*build_report)(void)) {
  if (runs) return build_report();
  printf("%s vector-ABI functions, ISA letter %s (the %s build): this CPU lacks %s; none of them is called.\n", label,
         letter, isa, feature);
  return 0;
}

int main(void) {
  int failures = 0;
#define VECTOR_ABI_REPORT(isa, letter, feature) \
  failures += vector_abi_report(label, #isa, letter, feature, tolva_cpu_runs_##isa(), tolva_report_vector_abi_##isa);
#define REPORT(width)                                                                                       \
  {                                                                                                         \
    const char* label = tolva_width_label_##width;                                                          \
    if (tolva_dispatch_isa_##width() == NULL) {                                                             \
      printf("%s functions: this CPU supports none of the ISA builds %s; none of them is called.\n", label, \
             tolva_width_isas_##width);                                                                     \
    } else {                                                                                                \
      failures += tolva_report_##width();                                                                   \
      TOLVA_VECTOR_ABI_BUILDS_##width(VECTOR_ABI_REPORT)                                                    \
    }                                                                                                       \
  }
  TOLVA_FOR_EACH_WIDTH(REPORT)
  if (failures > 0) fprintf(stderr, "report: %d calls were not served as they should have been\n", failures);
  return failures > 0;
}
