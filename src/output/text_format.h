#pragma once
// Small formatting helpers shared by the text output files.
#include <string>
#include <string_view>

#include "asm/text/source_line.h"  // base_name

// Appends s, then spaces up to `width` characters (code points); a longer
// text is appended whole.
inline void append_padded(std::string& out, std::string_view s, size_t width) {
  out += s;
  size_t chars = 0;
  for (char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++chars;
  if (chars < width) out.append(width - chars, ' ');
}
