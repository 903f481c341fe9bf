/*
 * Hands the process arguments and standard streams to selgenMain, returning its status.
 */
#include "generator.h"

int main(int argc, char** argv) { return tolva::selgenMain(argc, argv, stdout, stderr); }
