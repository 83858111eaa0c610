#include "asm/assembler.h"
#include "output/listing_file.h"
#include "output/text_format.h"

namespace {

constexpr size_t SHOWN_BYTES = 16;
constexpr size_t BYTE_FIELD_WIDTH = 48;

}  // namespace

void append_listing_row(std::string& out, std::string_view file, Int line_no, std::string_view seg,
                        Int addr, std::span<const std::uint8_t> data, std::string_view text) {
  static constexpr char DIGITS[] = "0123456789ABCDEF";
  out += base_name(file);
  out += ':';
  std::string num = std::to_string(line_no);
  if (num.size() < 4) out.append(4 - num.size(), '0');
  out += num;
  out += ' ';
  append_padded(out, seg, 8);
  out += " $";
  out += hex4(addr);
  out += ": ";
  size_t shown = std::min(data.size(), SHOWN_BYTES);
  size_t field_start = out.size();
  for (size_t i = 0; i < shown; ++i) {
    if (i) out += ' ';
    out += DIGITS[data[i] >> 4];
    out += DIGITS[data[i] & 15];
  }
  out.append(BYTE_FIELD_WIDTH - (out.size() - field_start), ' ');
  if (data.size() > SHOWN_BYTES) out += " ...";
  out += " | ";
  out += text;
  out += '\n';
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
