#include "asm/assembler.h"
#include "output/text_format.h"

namespace {

constexpr size_t SHOWN_BYTES = 16;
constexpr size_t BYTE_FIELD_WIDTH = 48;

void append_row(std::string& out, const ListingEntry& e) {
  static constexpr char DIGITS[] = "0123456789ABCDEF";
  out += base_name(e.file);
  out += ':';
  std::string num = std::to_string(e.line_no);
  if (num.size() < 4) out.append(4 - num.size(), '0');
  out += num;
  out += ' ';
  append_padded(out, e.seg, 8);
  out += " $";
  out += hex4(e.addr);
  out += ": ";
  size_t shown = std::min(e.data.size(), SHOWN_BYTES);
  size_t field_start = out.size();
  for (size_t i = 0; i < shown; ++i) {
    if (i) out += ' ';
    out += DIGITS[e.data[i] >> 4];
    out += DIGITS[e.data[i] & 15];
  }
  out.append(BYTE_FIELD_WIDTH - (out.size() - field_start), ' ');
  if (e.data.size() > SHOWN_BYTES) out += " ...";
  out += " | ";
  out += e.text;
  out += '\n';
}

}  // namespace

std::string Assembler::format_listing() const {
  std::string out = "ZAVO6502 v0.4 listing\n\n";
  out.reserve(out.size() + listing.size() * 100);
  for (const ListingEntry& e : listing) append_row(out, e);
  return out;
}
