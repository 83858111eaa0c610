#pragma once
// Listing rows as text: the file's first lines and one row, shared by the
// writer of captured rows and by the emitting pass when it writes the rows
// straight into the file's text.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "asm/numbers.h"

inline constexpr std::string_view LISTING_BANNER = "ZAVO6502 v0.4 listing\n\n";

void append_listing_row(std::string& out, std::string_view file, Int line_no, std::string_view seg,
                        Int addr, std::span<const std::uint8_t> data, std::string_view text);
