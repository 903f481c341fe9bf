/*
 * Hands the process arguments and standard streams to vnamegenMain, returning its status.
 */
#include "generator.h"

int main(int argc, char** argv) { return tolva::vnamegenMain(argc, argv, stdout, stderr); }
