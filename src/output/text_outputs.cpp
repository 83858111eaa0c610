// STUB: replaced by the symbol, listing and map writers.
#include "asm/assembler.h"

std::string Assembler::format_symbols() const { return "\n"; }
std::string Assembler::format_listing() const { return "ZAVO6502 v0.4 listing\n\n"; }
std::string Assembler::format_map(std::optional<Int>, std::optional<Int>, size_t) { return "\n"; }
