#include "output/intel_hex.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace {

// The 64 KB block of an address, rounded toward minus infinity.
Int upper_of(Int addr) { return addr >= 0 ? addr / 65536 : -((-(addr + 1)) / 65536) - 1; }

// "000102...FEFF": the two digits of each byte value.
constexpr std::array<char, 512> make_digit_pairs() {
  constexpr char DIGITS[] = "0123456789ABCDEF";
  std::array<char, 512> pairs{};
  for (size_t b = 0; b < 256; ++b) {
    pairs[2 * b] = DIGITS[b >> 4];
    pairs[2 * b + 1] = DIGITS[b & 15];
  }
  return pairs;
}
constexpr std::array<char, 512> DIGIT_PAIRS = make_digit_pairs();

char* put_byte(char* p, unsigned b) {
  std::memcpy(p, &DIGIT_PAIRS[2 * (b & 0xFF)], 2);
  return p + 2;
}

// One record, formatted in place and appended at once: an image of
// megabytes makes hundreds of thousands of them.
void put_record(std::string& out, std::uint8_t type, Int addr16, const std::uint8_t* data,
                size_t count) {
  char line[1 + 2 * (4 + 255 + 1) + 1];
  char* p = line;
  const unsigned hi = static_cast<unsigned>((addr16 >> 8) & 0xFF);
  const unsigned lo = static_cast<unsigned>(addr16 & 0xFF);
  unsigned sum = static_cast<unsigned>(count) + hi + lo + type;
  *p++ = ':';
  p = put_byte(p, static_cast<unsigned>(count));
  p = put_byte(p, hi);
  p = put_byte(p, lo);
  p = put_byte(p, type);
  for (size_t i = 0; i < count; ++i) {
    p = put_byte(p, data[i]);
    sum += data[i];
  }
  p = put_byte(p, (256 - sum % 256) % 256);
  *p++ = '\n';
  out.append(line, static_cast<size_t>(p - line));
}

}  // namespace

std::string to_intel_hex(const std::vector<ByteRun>& runs, int record_size) {
  size_t limit = record_size > 0 && record_size <= 255 ? static_cast<size_t>(record_size) : 16;
  size_t total = 0;
  for (const ByteRun& r : runs) total += r.size;
  std::string out;
  out.reserve(total * 45 / 16 + 32);
  std::optional<Int> current_upper;
  std::uint8_t data[255];
  // The position: byte k of run r.
  size_t r = 0, k = 0;
  while (r < runs.size()) {
    Int start = runs[r].start + static_cast<Int>(k);
    Int upper = upper_of(start);
    if (current_upper != upper) {
      std::uint8_t ext[2] = {static_cast<std::uint8_t>(low_bits(upper >> 8, 8)),
                             static_cast<std::uint8_t>(low_bits(upper, 8))};
      put_record(out, 0x04, 0, ext, 2);
      current_upper = upper;
    }
    // The last address of this 64 KB block (no overflow: the top block
    // ends at the largest address).
    const Int block_last = upper * 65536 + 65535;
    // A gap, a full record or the next 64 KB block ends the record; runs
    // that follow each other without a gap share records.
    size_t count = 0;
    for (;;) {
      const ByteRun& run = runs[r];
      const Int addr = run.start + static_cast<Int>(k);
      size_t n = std::min(limit - count, run.size - k);
      n = static_cast<size_t>(std::min<Int>(static_cast<Int>(n), block_last - addr + 1));
      std::memcpy(data + count, run.data + k, n);
      count += n;
      k += n;
      if (k == run.size) {
        ++r;
        k = 0;
      }
      const Int last = addr + (static_cast<Int>(n) - 1);  // n >= 1
      if (r == runs.size() || count == limit || last == block_last) break;
      if (runs[r].start + static_cast<Int>(k) != last + 1) break;
    }
    put_record(out, 0x00, low_bits(start, 16), data, count);
  }
  out += ":00000001FF\n";
  return out;
}

std::string to_intel_hex(const std::map<Int, std::uint8_t>& mem, int record_size) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(mem.size());
  for (const auto& [addr, b] : mem) bytes.push_back(b);
  std::vector<ByteRun> runs;
  size_t i = 0;
  for (const auto& [addr, b] : mem) {
    if (runs.empty() || runs.back().start + static_cast<Int>(runs.back().size) != addr)
      runs.push_back(ByteRun{addr, bytes.data() + i, 0});
    ++runs.back().size;
    ++i;
  }
  return to_intel_hex(runs, record_size);
}
