/*
 * Holds the 6502 opcode table and answers the encoder's questions about it: which row a word
 * names, whether that word is a branch, and how long each addressing mode is. A word is checked
 * for its shape, turned into a number, and looked up in an index built from the table on first
 * use. The result is a pointer into the table itself, which lives as long as the program, so an
 * analysed line can keep it across passes. Columns follow the order of Mode, as do the name and
 * size arrays.
 */
#include "asm/passes/opcodes.h"

namespace {

// Marks a mode the mnemonic lacks. It has to be negative because 0x00 is a real opcode (BRK) and
// OpcodeRow::has tests for >= 0. The entries are 16 bits wide so that 0xFE and -1 both fit.
constexpr std::int16_t no = -1;

// Indexed by the numeric value of Mode, so a change in the enum's order needs the same change
// here, in MODE_SIZES and in every row of OPCODES.
constexpr const char* MODE_NAMES[MODE_COUNT] = {"imp", "acc", "imm", "zpg", "zpx", "zpy", "abs",
                                                "abx", "aby", "ind", "izx", "izy", "rel"};
// The opcode byte plus its operand: none for imp and acc, one byte for immediate, zero-page, izx,
// izy and rel, two for abs, abx, aby and ind. Taking abs in place of zpg therefore lengthens an
// instruction from 2 to 3 bytes and shifts what follows it.
constexpr int MODE_SIZES[MODE_COUNT] = {1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 2, 2, 2};

}  // namespace

// is_branch does not read this list but the rel column of OPCODES, so the two must name the same
// mnemonics.
const std::array<std::string_view, 8> BRANCHES = {"BCC", "BCS", "BEQ", "BMI",
                                                  "BNE", "BPL", "BVC", "BVS"};

// clang-format off
const std::array<OpcodeRow, 56> OPCODES{{
  //          imp   acc   imm   zpg   zpx   zpy   abs   abx   aby   ind   izx   izy   rel
  {"ADC", {{   no,   no, 0x69, 0x65, 0x75,   no, 0x6D, 0x7D, 0x79,   no, 0x61, 0x71,   no}}},
  {"AND", {{   no,   no, 0x29, 0x25, 0x35,   no, 0x2D, 0x3D, 0x39,   no, 0x21, 0x31,   no}}},
  {"ASL", {{   no, 0x0A,   no, 0x06, 0x16,   no, 0x0E, 0x1E,   no,   no,   no,   no,   no}}},
  {"BCC", {{   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no, 0x90}}},
  {"BCS", {{   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no, 0xB0}}},
  {"BEQ", {{   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no, 0xF0}}},
  {"BIT", {{   no,   no,   no, 0x24,   no,   no, 0x2C,   no,   no,   no,   no,   no,   no}}},
  {"BMI", {{   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no, 0x30}}},
  {"BNE", {{   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no, 0xD0}}},
  {"BPL", {{   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no, 0x10}}},
  {"BRK", {{ 0x00,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no}}},
  {"BVC", {{   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no, 0x50}}},
  {"BVS", {{   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no, 0x70}}},
  {"CLC", {{ 0x18,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no}}},
  {"CLD", {{ 0xD8,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no}}},
  {"CLI", {{ 0x58,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no}}},
  {"CLV", {{ 0xB8,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no}}},
  {"CMP", {{   no,   no, 0xC9, 0xC5, 0xD5,   no, 0xCD, 0xDD, 0xD9,   no, 0xC1, 0xD1,   no}}},
  {"CPX", {{   no,   no, 0xE0, 0xE4,   no,   no, 0xEC,   no,   no,   no,   no,   no,   no}}},
  {"CPY", {{   no,   no, 0xC0, 0xC4,   no,   no, 0xCC,   no,   no,   no,   no,   no,   no}}},
  {"DEC", {{   no,   no,   no, 0xC6, 0xD6,   no, 0xCE, 0xDE,   no,   no,   no,   no,   no}}},
  {"DEX", {{ 0xCA,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no}}},
  {"DEY", {{ 0x88,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no}}},
  {"EOR", {{   no,   no, 0x49, 0x45, 0x55,   no, 0x4D, 0x5D, 0x59,   no, 0x41, 0x51,   no}}},
  {"INC", {{   no,   no,   no, 0xE6, 0xF6,   no, 0xEE, 0xFE,   no,   no,   no,   no,   no}}},
  {"INX", {{ 0xE8,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no}}},
  {"INY", {{ 0xC8,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no}}},
  {"JMP", {{   no,   no,   no,   no,   no,   no, 0x4C,   no,   no, 0x6C,   no,   no,   no}}},
  {"JSR", {{   no,   no,   no,   no,   no,   no, 0x20,   no,   no,   no,   no,   no,   no}}},
  {"LDA", {{   no,   no, 0xA9, 0xA5, 0xB5,   no, 0xAD, 0xBD, 0xB9,   no, 0xA1, 0xB1,   no}}},
  {"LDX", {{   no,   no, 0xA2, 0xA6,   no, 0xB6, 0xAE,   no, 0xBE,   no,   no,   no,   no}}},
  {"LDY", {{   no,   no, 0xA0, 0xA4, 0xB4,   no, 0xAC, 0xBC,   no,   no,   no,   no,   no}}},
  {"LSR", {{   no, 0x4A,   no, 0x46, 0x56,   no, 0x4E, 0x5E,   no,   no,   no,   no,   no}}},
  {"NOP", {{ 0xEA,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no}}},
  {"ORA", {{   no,   no, 0x09, 0x05, 0x15,   no, 0x0D, 0x1D, 0x19,   no, 0x01, 0x11,   no}}},
  {"PHA", {{ 0x48,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no}}},
  {"PHP", {{ 0x08,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no}}},
  {"PLA", {{ 0x68,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no}}},
  {"PLP", {{ 0x28,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no}}},
  {"ROL", {{   no, 0x2A,   no, 0x26, 0x36,   no, 0x2E, 0x3E,   no,   no,   no,   no,   no}}},
  {"ROR", {{   no, 0x6A,   no, 0x66, 0x76,   no, 0x6E, 0x7E,   no,   no,   no,   no,   no}}},
  {"RTI", {{ 0x40,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no}}},
  {"RTS", {{ 0x60,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no}}},
  {"SBC", {{   no,   no, 0xE9, 0xE5, 0xF5,   no, 0xED, 0xFD, 0xF9,   no, 0xE1, 0xF1,   no}}},
  {"SEC", {{ 0x38,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no}}},
  {"SED", {{ 0xF8,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no}}},
  {"SEI", {{ 0x78,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no}}},
  {"STA", {{   no,   no,   no, 0x85, 0x95,   no, 0x8D, 0x9D, 0x99,   no, 0x81, 0x91,   no}}},
  {"STX", {{   no,   no,   no, 0x86,   no, 0x96, 0x8E,   no,   no,   no,   no,   no,   no}}},
  {"STY", {{   no,   no,   no, 0x84, 0x94,   no, 0x8C,   no,   no,   no,   no,   no,   no}}},
  {"TAX", {{ 0xAA,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no}}},
  {"TAY", {{ 0xA8,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no}}},
  {"TSX", {{ 0xBA,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no}}},
  {"TXA", {{ 0x8A,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no}}},
  {"TXS", {{ 0x9A,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no}}},
  {"TYA", {{ 0x98,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no,   no}}},
}};
// clang-format on

const char* mode_name(Mode m) { return MODE_NAMES[static_cast<size_t>(m)]; }

// There is no range check: m must be one of the MODE_COUNT enumerators.
int mode_size(Mode m) { return MODE_SIZES[static_cast<size_t>(m)]; }

namespace {

// Every mnemonic is three capital letters: their rows by the letters' number
// in base 26, one table lookup per word.
struct MnemonicIndex {
  // One slot for each possible three-letter word, 17576 in all, holding a row's position in
  // OPCODES or -1. A signed byte is enough for positions 0 to 55; a table of more than 128 rows
  // would need a wider type.
  std::array<std::int8_t, 26 * 26 * 26> row{};
  MnemonicIndex() {
    // The initialiser leaves zeros, and zero is the position of ADC, so without this fill every
    // unknown word would be taken for ADC.
    row.fill(-1);
    // Distinct mnemonics get distinct numbers, so no slot is written twice unless a mnemonic is
    // repeated in the table, in which case the later row would win.
    for (size_t i = 0; i < OPCODES.size(); ++i) row[number(OPCODES[i].mnemonic)] = static_cast<std::int8_t>(i);
  }
  // Reads three characters unchecked, so m must satisfy three_capitals. LDA gives 11 * 676 + 3 *
  // 26 + 0 = 7514, and ZZZ gives 17575, the last slot.
  static size_t number(std::string_view m) {
    return static_cast<size_t>((m[0] - 'A') * 676 + (m[1] - 'A') * 26 + (m[2] - 'A'));
  }
};

// The length is tested first, so the characters of a shorter word are never read. The letter
// ranges keep the number inside the index: "aaa" would give 22496, past its end.
bool three_capitals(std::string_view s) {
  return s.size() == 3 && s[0] >= 'A' && s[0] <= 'Z' && s[1] >= 'A' && s[1] <= 'Z' &&
         s[2] >= 'A' && s[2] <= 'Z';
}

}  // namespace

// Lower-case text is not folded here and finds nothing. The index is a function-local static,
// built once on the first call.
const OpcodeRow* find_opcode(std::string_view upper) {
  static const MnemonicIndex index;
  if (!three_capitals(upper)) return nullptr;
  std::int8_t r = index.row[MnemonicIndex::number(upper)];
  // LDA's slot 7514 holds 29, its position in OPCODES. ABC passes the shape test too, but its slot
  // 28 still holds -1, so it gives nullptr.
  return r < 0 ? nullptr : &OPCODES[static_cast<size_t>(r)];
}

// The branches are exactly the rows with a relative form.
bool is_branch(std::string_view upper) {
  // A word that is no mnemonic has no row and so counts as not a branch.
  const OpcodeRow* row = find_opcode(upper);
  return row != nullptr && row->has(Mode::rel);
}
