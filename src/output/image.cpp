// STUB: default image only; replaced by the image and address map builder.
#include "asm/assembler.h"

std::map<Int, std::uint8_t> Assembler::absolute_bytes() { return {}; }

std::vector<std::uint8_t> Assembler::make_output_blob(std::optional<Int>, std::optional<Int>,
                                                      Int) {
  std::vector<std::uint8_t> out;
  for (auto& name : segment_order) {
    if (is_ram_segment(name)) continue;
    auto& d = segments.at(name).finish();
    out.insert(out.end(), d.begin(), d.end());
  }
  return out;
}
