#include "output/intel_hex.h"

#include <limits>
#include <optional>

namespace {

// The 64 KB block of an address, rounded toward minus infinity.
Int upper_of(Int addr) { return addr >= 0 ? addr / 65536 : -((-(addr + 1)) / 65536) - 1; }

void put_record(std::string& out, std::uint8_t type, Int addr16, const std::uint8_t* data,
                size_t count) {
  static constexpr char DIGITS[] = "0123456789ABCDEF";
  unsigned sum = 0;
  auto put = [&](unsigned b) {
    out += DIGITS[(b >> 4) & 15];
    out += DIGITS[b & 15];
    sum += b;
  };
  out += ':';
  put(static_cast<unsigned>(count));
  put(static_cast<unsigned>((addr16 >> 8) & 0xFF));
  put(static_cast<unsigned>(addr16 & 0xFF));
  put(type);
  for (size_t i = 0; i < count; ++i) put(data[i]);
  unsigned check = (256 - sum % 256) % 256;
  out += DIGITS[check >> 4];
  out += DIGITS[check & 15];
  out += '\n';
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
  auto at_end = [&] { return r == runs.size(); };
  auto address = [&] { return runs[r].start + static_cast<Int>(k); };
  auto advance = [&] {
    if (++k == runs[r].size) {
      ++r;
      k = 0;
    }
  };
  while (!at_end()) {
    Int start = address();
    Int upper = upper_of(start);
    if (current_upper != upper) {
      std::uint8_t ext[2] = {static_cast<std::uint8_t>(low_bits(upper >> 8, 8)),
                             static_cast<std::uint8_t>(low_bits(upper, 8))};
      put_record(out, 0x04, 0, ext, 2);
      current_upper = upper;
    }
    // A gap, a full record or the next 64 KB block ends the record.
    size_t count = 0;
    for (;;) {
      Int addr = address();
      data[count++] = runs[r].data[k];
      advance();
      if (at_end() || count == limit || addr == std::numeric_limits<Int>::max()) break;
      if (address() != addr + 1 || upper_of(addr + 1) != upper) break;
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
