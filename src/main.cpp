#include "cli/entry.h"

int main(int argc, char** argv) { return zavo_main(argc, argv); }
