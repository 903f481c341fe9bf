/* The example program of the multi-ISA library: reports, width by width,
 * which ISA build served a few calls. Each width's report is compiled with
 * that width's flags (report_width.c); this file is not, so it can ask the
 * CPU first and call a width's report only when some build of it can run.
 * Fails when a call was not served by the build that should have. */
#include <stdio.h>

#include "isa_support.h"

#define DECLARE_REPORT(width) int tolva_report_##width(void);
TOLVA_FOR_EACH_WIDTH(DECLARE_REPORT)

static int report(const char* label, const char* chosen, const char* isas, int (*width_report)(void)) {
  if (chosen != NULL) return width_report();
  printf("%s functions: this CPU supports none of the ISA builds %s; none of them is called.\n", label, isas);
  return 0;
}

int main(void) {
  int failures = 0;
#define REPORT(width) \
  failures +=         \
      report(tolva_width_label_##width, tolva_dispatch_isa_##width(), tolva_width_isas_##width, tolva_report_##width);
  TOLVA_FOR_EACH_WIDTH(REPORT)
  if (failures > 0) fprintf(stderr, "report: %d calls were not served as they should have been\n", failures);
  return failures > 0;
}
