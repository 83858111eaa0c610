// STUB: replaced by the command line.
#include "cli/entry.h"

#include <iostream>

#include "asm/assembler.h"

int zavo_main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: zavo6502 SOURCE -o OUT\n";
    return 2;
  }
  try {
    Assembler a;
    a.assemble(argv[1], argv[3]);
    std::cout << "OK: wrote " << argv[3] << "\n";
    return 0;
  } catch (const AsmError& e) {
    std::cerr << "ERROR: " << e.message() << "\n";
    return 1;
  }
}
