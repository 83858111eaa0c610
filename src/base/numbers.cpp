/*
 * Makes the hex digits from the lowest up, filling a small stack buffer from its end, then appends
 * the result in one go.
 */
#include "base/numbers.h"

void append_hex4(std::string& out, Int value) {
  static constexpr char DIGITS[] = "0123456789ABCDEF";
  const bool negative = value < 0;
  // Negating in unsigned arithmetic also covers INT64_MIN, whose magnitude 2^63 no Int can hold.
  std::uint64_t magnitude =
      negative ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
  char buf[20];  // sign and sixteen digits at most
  char* p = buf + sizeof buf;
  do {
    *--p = DIGITS[magnitude & 15];
    magnitude >>= 4;
  } while (magnitude);
  const size_t width = negative ? 3 : 4;
  while (static_cast<size_t>(buf + sizeof buf - p) < width) *--p = '0';
  if (negative) *--p = '-';
  out.append(p, static_cast<size_t>(buf + sizeof buf - p));
}

std::string hex4(Int value) {
  std::string out;
  append_hex4(out, value);
  return out;
}
