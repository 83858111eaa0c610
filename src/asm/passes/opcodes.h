#pragma once
// The documented NMOS 6502 instruction set.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Addressing modes, in a fixed order; mode_name gives the three-letter name.
enum class Mode : std::uint8_t { imp, acc, imm, zpg, zpx, zpy, abs, abx, aby, ind, izx, izy, rel };
inline constexpr int MODE_COUNT = 13;
const char* mode_name(Mode m);
int mode_size(Mode m);  // instruction length in bytes

// One mnemonic and its opcode per mode (-1 where the mode does not exist).
struct OpcodeRow {
  const char* mnemonic;
  std::array<std::int16_t, MODE_COUNT> opcode;
  bool has(Mode m) const { return opcode[static_cast<size_t>(m)] >= 0; }
  std::uint8_t code(Mode m) const { return static_cast<std::uint8_t>(opcode[static_cast<size_t>(m)]); }
};

// The 56 mnemonics, alphabetically; 151 (mnemonic, mode) pairs in all.
extern const std::array<OpcodeRow, 56> OPCODES;
// The row of an upper-case mnemonic, or nullptr.
const OpcodeRow* find_opcode(std::string_view upper);
// The relative branches: BCC BCS BEQ BMI BNE BPL BVC BVS.
extern const std::array<std::string_view, 8> BRANCHES;
bool is_branch(std::string_view upper);
