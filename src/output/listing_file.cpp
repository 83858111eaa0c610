#include <charconv>
#include <cstring>

#include "asm/assembler.h"
#include "output/listing_file.h"
#include "output/text_format.h"

namespace {

constexpr size_t SHOWN_BYTES = 16;
constexpr size_t BYTE_FIELD_WIDTH = 48;


// The columns after the file name: line number, segment, address, bytes,
// and the source text.
void append_row_rest(std::string& out, Int line_no, std::string_view seg_column, Int addr,
                     std::span<const std::uint8_t> data, std::string_view text) {
  // A row is made in a small buffer and appended in a few pieces: the
  // emitting pass writes one for every line of the program.
  static constexpr char DIGITS[] = "0123456789ABCDEF";
  char buf[128];
  char* p = buf;
  char num[24];
  auto [num_end, ec] = std::to_chars(num, num + sizeof num, line_no);
  (void)ec;  // twenty-four characters hold every 64-bit number
  const auto num_len = static_cast<size_t>(num_end - num);
  for (size_t i = num_len; i < 4; ++i) *p++ = '0';
  std::memcpy(p, num, num_len);
  p += num_len;
  *p++ = ' ';
  out.append(buf, static_cast<size_t>(p - buf));
  out += seg_column;

  p = buf;
  *p++ = ' ';
  *p++ = '$';
  if (addr >= 0 && addr <= 0xFFFF) {
    for (int shift = 12; shift >= 0; shift -= 4) *p++ = DIGITS[(addr >> shift) & 15];
  } else {
    std::string h = hex4(addr);
    std::memcpy(p, h.data(), h.size());
    p += h.size();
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
  out.append(buf, static_cast<size_t>(p - buf));
  out += text;
  out += '\n';
}

}  // namespace

void append_listing_row(std::string& out, std::string_view file, Int line_no, std::string_view seg,
                        Int addr, std::span<const std::uint8_t> data, std::string_view text) {
  out += base_name(file);
  out += ':';
  std::string seg_column;
  append_padded(seg_column, seg, 8);
  append_row_rest(out, line_no, seg_column, addr, data, text);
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
  out += file_column_;
  append_row_rest(out, line_no, seg_column_, addr, data, text);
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
