#include <charconv>
#include <cstring>

#include "asm/assembler.h"
#include "output/listing_file.h"
#include "output/text_format.h"

namespace {

constexpr size_t SHOWN_BYTES = 16;
constexpr size_t BYTE_FIELD_WIDTH = 48;


// One row: file, line number, segment, address, bytes and the source text.
// The emitting pass writes one for every line of the program, so the row is
// formatted in one piece and appended at once.
void append_row(std::string& out, std::string_view file_column, Int line_no,
                std::string_view seg_column, Int addr, std::span<const std::uint8_t> data,
                std::string_view text) {
  static constexpr char DIGITS[] = "0123456789ABCDEF";
  // An address beyond sixteen bits is written as hex4 writes it.
  const bool short_addr = addr >= 0 && addr <= 0xFFFF;
  const std::string long_addr = short_addr ? std::string() : hex4(addr);
  // Room for every column at its widest: a 64-bit line number takes at
  // most twenty characters.
  const size_t room = file_column.size() + 21 + seg_column.size() + 2 +
                      (short_addr ? 4 : long_addr.size()) + 2 + BYTE_FIELD_WIDTH + 4 + 3 +
                      text.size() + 1;
  char small[256];
  std::string large;
  if (room > sizeof small) large.resize(room);
  char* const start = room > sizeof small ? large.data() : small;
  char* p = start;
  std::memcpy(p, file_column.data(), file_column.size());
  p += file_column.size();
  char num[24];
  auto [num_end, ec] = std::to_chars(num, num + sizeof num, line_no);
  (void)ec;  // twenty-four characters hold every 64-bit number
  const auto num_len = static_cast<size_t>(num_end - num);
  for (size_t i = num_len; i < 4; ++i) *p++ = '0';
  std::memcpy(p, num, num_len);
  p += num_len;
  *p++ = ' ';
  std::memcpy(p, seg_column.data(), seg_column.size());
  p += seg_column.size();
  *p++ = ' ';
  *p++ = '$';
  if (short_addr) {
    for (int shift = 12; shift >= 0; shift -= 4) *p++ = DIGITS[(addr >> shift) & 15];
  } else {
    std::memcpy(p, long_addr.data(), long_addr.size());
    p += long_addr.size();
  }
  *p++ = ':';
  *p++ = ' ';
  size_t shown = std::min(data.size(), SHOWN_BYTES);
  char* field_start = p;
  for (size_t i = 0; i < shown; ++i) {
    if (i) *p++ = ' ';
    *p++ = DIGITS[data[i] >> 4];
    *p++ = DIGITS[data[i] & 15];
  }
  const auto used = static_cast<size_t>(p - field_start);
  std::memset(p, ' ', BYTE_FIELD_WIDTH - used);
  p += BYTE_FIELD_WIDTH - used;
  if (data.size() > SHOWN_BYTES) {
    std::memcpy(p, " ...", 4);
    p += 4;
  }
  std::memcpy(p, " | ", 3);
  p += 3;
  std::memcpy(p, text.data(), text.size());
  p += text.size();
  *p++ = '\n';
  out.append(start, static_cast<size_t>(p - start));
}

}  // namespace

void append_listing_row(std::string& out, std::string_view file, Int line_no, std::string_view seg,
                        Int addr, std::span<const std::uint8_t> data, std::string_view text) {
  std::string file_column(base_name(file));
  file_column += ':';
  std::string seg_column;
  append_padded(seg_column, seg, 8);
  append_row(out, file_column, line_no, seg_column, addr, data, text);
}

void ListingRowWriter::append(std::string& out, std::string_view file, Int line_no,
                              std::string_view seg, Int addr, std::span<const std::uint8_t> data,
                              std::string_view text) {
  if (file.data() != file_at_ || file.size() != file_size_) {
    file_at_ = file.data();
    file_size_ = file.size();
    file_column_.assign(base_name(file));
    file_column_ += ':';
  }
  if (seg != seg_) {
    seg_.assign(seg);
    seg_column_.clear();
    append_padded(seg_column_, seg, 8);
  }
  append_row(out, file_column_, line_no, seg_column_, addr, data, text);
}

namespace {

void append_row(std::string& out, const ListingEntry& e) {
  append_listing_row(out, e.file, e.line_no, e.seg, e.addr, e.data, e.text);
}

}  // namespace

std::string Assembler::format_listing() const {
  std::string out(LISTING_BANNER);
  out.reserve(out.size() + listing.size() * 100);
  for (const ListingEntry& e : listing) append_row(out, e);
  return out;
}
