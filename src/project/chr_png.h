#pragma once
// Pattern tiles from PNG images: the [assets] key chr_png lists PNG files that
// build turns into .chr files beside them (same name, extension .chr) before
// assembling, whenever the PNG is newer than the .chr.
//
// Rules: an indexed, grey or RGB(A) PNG whose width and height are multiples
// of 8; its 8x8 tiles in reading order (left to right, then top to bottom),
// each 16 bytes in the NES two-plane format (eight bytes of bit 0, then eight
// of bit 1, bit 7 the left pixel). A 128x128 image is one 4 KB pattern table.
// Pixel values:
//   - indexed: the palette index, taken modulo 4 when the palette is longer
//     (a sheet of four-colour sub-palettes); two entries of one tile may not
//     give the same value;
//   - grey and RGB(A): by brightness, darkest first. An image of at most 4
//     colours ranks them over the whole image (0 = darkest); with more, each
//     tile ranks its own. A fully transparent pixel is value 0.
// Each tile may use at most 4 distinct colours.
#include <cstdint>
#include <string>
#include <vector>

#include "project/project_file.h"

// The .chr bytes for a PNG file. Throws AsmError naming the file (and the
// tile) with the reason.
std::vector<std::uint8_t> png_to_chr(const std::string& png_path);

// The same for PNG bytes in memory; `name` is used in the messages.
std::vector<std::uint8_t> png_bytes_to_chr(const std::vector<std::uint8_t>& png,
                                           const std::string& name);

// The .chr path for a PNG path: the extension replaced by .chr.
std::string chr_path_for_png(const std::string& png_path);

// Converts every PNG of [assets] chr_png (paths relative to the project
// directory) whose .chr is missing or older. Verbose prints one
// "PNG: {src} -> {dst}" line per converted file. Returns the PNG paths, in
// the order listed.
std::vector<std::string> convert_project_png(const std::string& project_dir,
                                             const ProjectTable& project, bool verbose = false);
