/*
 * Passes the process's arguments and standard streams to fwdgenMain, whose result is the exit
 * status.
 */
#include "generator.h"

int main(int argc, char** argv) { return tolva::fwdgenMain(argc, argv, stdout, stderr); }
