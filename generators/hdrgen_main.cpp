/*
 * Makes tolva::hdrgenMain the entry of its executable through TOLVA_TOOL_ENTRY.
 */
#include "generator.h"
#include "host.h"

TOLVA_TOOL_ENTRY(tolva::hdrgenMain)
