/*
 * Hands the process arguments and standard streams to lanegenMain, returning its status.
 */
#include "generator.h"

int main(int argc, char** argv) { return tolva::lanegenMain(argc, argv, stdout, stderr); }
