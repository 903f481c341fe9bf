#include "kwtag.h"

int main(int argc, char** argv) { return tolva::kwtagMain(argc, argv, stdout, stderr); }
