/*
 * Makes tolva::kwtagMain the entry of its executable through TOLVA_TOOL_ENTRY.
 */
#include "host.h"
#include "kwtag.h"

TOLVA_TOOL_ENTRY(tolva::kwtagMain)
