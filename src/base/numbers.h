#pragma once
// Whole numbers of the assembler and their written forms.
#include <cstdint>
#include <string>

using Int = std::int64_t;

// Upper-case hexadecimal padded to at least four characters, the sign counting
// toward the four: 0x10 -> "0010", 0x12345 -> "12345", -1 -> "-001".
// Callers put the "$" in front themselves.
std::string hex4(Int value);
// Appends hex4(value) to out.
void append_hex4(std::string& out, Int value);

// Low 8 / 16 / 32 bits of a value in two's complement.
inline Int low_bits(Int value, int bits) {
  return static_cast<Int>(static_cast<std::uint64_t>(value) & ((std::uint64_t{1} << bits) - 1));
}
