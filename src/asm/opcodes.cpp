// STUB: replaced by the opcode table.
#include "asm/opcodes.h"

const std::array<OpcodeRow, 56> OPCODES{};
const char* mode_name(Mode) { return "?"; }
int mode_size(Mode) { return 0; }
const OpcodeRow* find_opcode(std::string_view) { return nullptr; }
bool is_branch(std::string_view) { return false; }
