#include <charconv>
#include <cstring>

#include "output/listing_file.h"

#include "output/text_format.h"

namespace {

constexpr size_t SHOWN_BYTES = 16;
constexpr size_t BYTE_FIELD_WIDTH = 48;


// A line number as a row shows it: decimal, at least four digits.
std::string_view line_number_text(Int line_no, char (&buf)[24]) {
  char num[24];
  auto [num_end, ec] = std::to_chars(num, num + sizeof num, line_no);
  (void)ec;  // twenty-four characters hold every 64-bit number
  const auto num_len = static_cast<size_t>(num_end - num);
  size_t n = 0;
  for (size_t i = num_len; i < 4; ++i) buf[n++] = '0';
  std::memcpy(buf + n, num, num_len);
  return {buf, n + num_len};
}

// One row: its head (file, line number, segment and the address's "$"),
// then the address, the bytes and the source text. The emitting pass writes
// one for every line of the program, so the row is formatted in one piece
// and appended at once.
void append_row(std::string& out, std::string_view head, Int addr,
                std::span<const std::uint8_t> data, std::string_view text) {
  static constexpr char DIGITS[] = "0123456789ABCDEF";
  static constexpr char BLANK_FIELD[BYTE_FIELD_WIDTH + 1] =
      "                                                ";
  // An address beyond sixteen bits is written as hex4 writes it.
  const bool short_addr = addr >= 0 && addr <= 0xFFFF;
  std::string long_addr;
  if (!short_addr) long_addr = hex4(addr);
  // Room for every column at its widest.
  const size_t room = head.size() + (short_addr ? 4 : long_addr.size()) + 2 + BYTE_FIELD_WIDTH +
                      4 + 3 + text.size() + 1;
  char small[256];
  std::string large;
  if (room > sizeof small) large.resize(room);
  char* const start = room > sizeof small ? large.data() : small;
  char* p = start;
  std::memcpy(p, head.data(), head.size());
  p += head.size();
  if (short_addr) {
    for (int shift = 12; shift >= 0; shift -= 4) *p++ = DIGITS[(addr >> shift) & 15];
  } else {
    std::memcpy(p, long_addr.data(), long_addr.size());
    p += long_addr.size();
  }
  *p++ = ':';
  *p++ = ' ';
  // The shown bytes, two digits and a blank each, in a blank field.
  std::memcpy(p, BLANK_FIELD, BYTE_FIELD_WIDTH);
  const size_t shown = std::min(data.size(), SHOWN_BYTES);
  for (size_t i = 0; i < shown; ++i) {
    p[3 * i] = DIGITS[data[i] >> 4];
    p[3 * i + 1] = DIGITS[data[i] & 15];
  }
  p += BYTE_FIELD_WIDTH;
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

// A row's head: "name:", the line number, a blank, the padded segment name,
// a blank and "$".
void append_head(std::string& out, std::string_view file_column, std::string_view line_number,
                 std::string_view seg_column) {
  out += file_column;
  out += line_number;
  out += ' ';
  out += seg_column;
  out += " $";
}

}  // namespace

void append_listing_row(std::string& out, std::string_view file, Int line_no, std::string_view seg,
                        Int addr, std::span<const std::uint8_t> data, std::string_view text) {
  std::string file_column(base_name(file));
  file_column += ':';
  std::string seg_column;
  append_padded(seg_column, seg, 8);
  char number[24];
  std::string head;
  append_head(head, file_column, line_number_text(line_no, number), seg_column);
  append_row(out, head, addr, data, text);
}

void ListingRowWriter::append(std::string& out, std::string_view file, Int line_no,
                              std::string_view seg, Int addr, std::span<const std::uint8_t> data,
                              std::string_view text) {
  bool new_head = false;
  if (file.data() != file_at_ || file.size() != file_size_) {
    file_at_ = file.data();
    file_size_ = file.size();
    file_column_.assign(base_name(file));
    file_column_ += ':';
    new_head = true;
  }
  if (seg != seg_) {
    seg_.assign(seg);
    seg_column_.clear();
    append_padded(seg_column_, seg, 8);
    new_head = true;
  }
  // Rows usually follow their lines one by one: the next number is the
  // last one's digits counted up, in the head itself (unless the head is
  // made afresh anyway).
  if (!new_head && line_digits_ > 0 && line_no > 0 && line_no == last_line_ + 1) {
    char* digits = head_.data() + file_column_.size();
    size_t i = line_digits_;
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i > 0) ++digits[i - 1];
    else new_head = true;  // one digit more
  } else {
    new_head = true;
  }
  last_line_ = line_no;
  if (new_head) {
    char number[24];
    std::string_view digits = line_number_text(line_no, number);
    line_digits_ = digits.size();
    head_.clear();
    append_head(head_, file_column_, digits, seg_column_);
  }
  append_row(out, head_, addr, data, text);
}

namespace {

void append_row(std::string& out, const ListingEntry& e) {
  append_listing_row(out, e.file, e.line_no, e.seg, e.addr, e.data, e.text);
}

}  // namespace

std::string format_listing(const std::vector<ListingEntry>& rows) {
  std::string out(LISTING_BANNER);
  out.reserve(out.size() + rows.size() * 100);
  for (const ListingEntry& e : rows) append_row(out, e);
  return out;
}
