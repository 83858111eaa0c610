#include "asm/assembler.h"
#include "output/image_layout.h"
#include "output/text_format.h"

std::string Assembler::format_map(std::optional<Int> bin_start, std::optional<Int> bin_end,
                                  size_t blob_len) {
  std::string out = "ZAVO6502 v0.4 map\n\nOUTPUT\n  bytes: " + std::to_string(blob_len) + "\n";
  if (bin_start || bin_end) {
    ImageRange r = ranged_image_range(address_spans(*this), bin_start, bin_end);
    Int last;
    if (__builtin_sub_overflow(r.hi, 1, &last)) last = r.hi;
    out += "  range: $" + hex4(r.lo) + "-$" + hex4(last) + "\n";
  }

  out += "\nSEGMENTS\n";
  for (const std::string& name : segment_order) {
    Segment& seg = segments.at(name);
    // Finishing pads a RAM segment with a fixed size to it, and checks it.
    size_t size = seg.finish().size();
    out += "  ";
    append_padded(out, name, 8);
    out += " origin=$" + hex4(seg.origin) + " size=" + std::to_string(size) + " pc=$" +
           hex4(seg.pc) + "\n";
  }

  out += "\nSYMBOLS\n";
  symbols.for_each_sorted([&](std::string_view name, Int value) {
    out += "  ";
    append_padded(out, name, 32);
    out += " $";
    append_hex4(out, value);
    out += '\n';
  });

  out += "\nLOCAL LABEL EXPANSIONS\n";
  for (const auto& [key, global] : local_expansions) out += "  " + key + " -> " + global + "\n";

  out += "\nDEPENDENCIES\n";
  for (const std::string& dep : dependencies) out += "  " + dep + "\n";

  out += "\nWARNINGS\n";
  if (warnings.empty()) out += "  none\n";
  for (const std::string& w : warnings) out += "  " + w + "\n";
  return out;
}
