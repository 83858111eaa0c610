/*
 * Builds the map text in one string, section by section, from a finished assembly result and the
 * image size passed in. The caller writes it to disk. The bounds on the range line come from the
 * image layout helpers, so a failure there leaves the caller without any text.
 */
#include "output/map_file.h"

#include "output/image_layout.h"
#include "output/text_format.h"

std::string format_map(const AssemblyResult& result, std::optional<Int> bin_start,
                       std::optional<Int> bin_end, size_t image_size) {
  std::string out = "ZAVO6502 v0.4 map\n\nOUTPUT\n  bytes: " + std::to_string(image_size) + "\n";
  if (bin_start || bin_end) {
    ImageRange r = ranged_image_range(address_spans(result), bin_start, bin_end);
    Int last;
    // The end is exclusive, so the last address is one less: lo $8000 and hi $C000 print as
    // $8000-$BFFF. The smallest Int has no predecessor and is printed unchanged.
    if (__builtin_sub_overflow(r.hi, 1, &last)) last = r.hi;
    out += "  range: $" + hex4(r.lo) + "-$" + hex4(last) + "\n";
  }

  out += "\nSEGMENTS\n";
  for (const FinishedSegment& seg : result.segments) {
    // A RAM segment with a fixed size shows that size, once checked.
    const Int size = seg.size();
    out += "  ";
    append_padded(out, seg.name, 8);
    out += " origin=$" + hex4(seg.origin) + " size=" + std::to_string(size) + " pc=$" +
           hex4(seg.pc) + "\n";
  }

  out += "\nSYMBOLS\n";
  result.symbols.for_each_sorted([&](std::string_view name, Int value) {
    out += "  ";
    append_padded(out, name, 32);
    out += " $";
    append_hex4(out, value);
    out += '\n';
  });

  out += "\nLOCAL LABEL EXPANSIONS\n";
  for (const auto& [key, global] : result.local_expansions) out += "  " + key + " -> " + global + "\n";

  out += "\nDEPENDENCIES\n";
  for (const std::string& dep : result.dependencies) out += "  " + dep + "\n";

  out += "\nWARNINGS\n";
  // An empty list is spelled out as "none", unlike the sections above, which then show just their
  // heading.
  if (result.warnings.empty()) out += "  none\n";
  for (const std::string& w : result.warnings) out += "  " + w + "\n";
  return out;
}
