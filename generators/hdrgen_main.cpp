#include "generator.h"

int main(int argc, char** argv) { return tolva::hdrgenMain(argc, argv, stdout, stderr); }
