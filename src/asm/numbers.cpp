/*
 * Renders an integer as upper-case hexadecimal, zero-padded to four characters with any minus sign
 * counted, so 10 gives 000A and -1 gives -001.
 */
#include "asm/numbers.h"

std::string hex4(Int value) {
  static const char* digits = "0123456789ABCDEF";
  bool negative = value < 0;
  std::uint64_t magnitude =
      negative ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
  std::string out;
  do {
    out.insert(out.begin(), digits[magnitude & 15]);
    magnitude >>= 4;
  } while (magnitude);
  size_t width = negative ? 3 : 4;
  if (out.size() < width) out.insert(0, width - out.size(), '0');
  if (negative) out.insert(0, 1, '-');
  return out;
}
