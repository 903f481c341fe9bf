/* The example program of the multi-ISA library: reports, width by width,
 * which ISA build served a few calls. Each width's report is compiled with
 * that width's flags (report_width.c); this file is not, so it can ask the
 * CPU first and call a width's report only when some build of it can run. */
#include <stdio.h>

#include "isa_support.h"

void tolva_report_128(void);
void tolva_report_256(void);
void tolva_report_512(void);

static void report(int bits, const char* chosen, const char* isas, void (*width_report)(void)) {
  if (chosen != NULL)
    width_report();
  else
    printf("%d-bit functions: this CPU supports none of the ISA builds %s; none of them is called.\n", bits, isas);
}

int main(void) {
  report(128, tolva_dispatch_isa_128(), tolva_width_isas_128, tolva_report_128);
  report(256, tolva_dispatch_isa_256(), tolva_width_isas_256, tolva_report_256);
  report(512, tolva_dispatch_isa_512(), tolva_width_isas_512, tolva_report_512);
  return 0;
}
