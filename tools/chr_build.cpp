// Builds an 8 KB NES pattern-table file (.chr) from tiles drawn as text.
//
//   chr_build RECIPE.txt OUT.chr
//
// The recipe is read line by line; "#" starts a comment line.
//   table N          following tiles go to pattern table N (0: $0000, 1: $1000)
//   style plain      glyphs are stored as drawn (the default)
//   style title      glyphs are thickened one pixel to the right in colour 3
//                    and get a colour-2 shadow one pixel down and right
//   glyphs FILE      reads tiles from FILE (relative to the recipe) with the
//                    current table and style; FILE has the same tile syntax
//   tile $NN         the next 8 lines draw tile NN of the current table:
//                    "." or "0" is colour 0, "1" or "#" colour 1, "2" and "3"
//                    colours 2 and 3; a short row is padded with colour 0
//   block $NN W H    the next 8*H lines draw a picture W tiles wide and H
//                    tiles high in one piece, with the same pixel characters;
//                    its tile at column c, row r goes to NN + 16*r + c (the
//                    pattern table seen as 16 tiles a row), so a 16x16 figure
//                    is "block $NN 2 2" as OAM_SET16 expects it
//   solid $NN C      tile NN filled with colour C
//   offset N         following tile, solid and glyphs numbers are moved up by
//                    N (0 by default), so one glyph file can fill a second
//                    range, e.g. a title-style font at $A0 beside the plain
//                    one at $20
//   copy A B         copies pattern table A over table B
// Every tile not drawn stays empty, so the file is always exactly 8192 bytes.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "recipe_text.h"

namespace {

namespace fs = std::filesystem;

using Tile = std::array<std::array<int, 8>, 8>;  // colour 0..3 per pixel
using Chr = std::array<std::array<Tile, 256>, 2>;

struct State {
  int table = 0;
  bool title = false;
  int offset = 0;  // added to every tile number that follows
  int depth = 0;  // nesting of "glyphs" files, bounded so a cycle fails cleanly
};

int parse_number(const std::string& text, const std::string& where) {
  try {
    const bool hex = text.size() > 1 && text[0] == '$';
    const std::string digits = hex ? text.substr(1) : text;
    size_t used = 0;
    const int v = std::stoi(digits, &used, hex ? 16 : 10);
    if (used != digits.size()) fail(where, "bad number: " + text);
    return v;
  } catch (const std::logic_error&) {
    fail(where, "bad number: " + text);
  }
}

// Thick glyph in colour 3 with a colour-2 drop shadow: readable as a title on
// any backdrop.
Tile title_style(const Tile& t) {
  Tile bold{}, out{};
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++)
      if (t[y][x] || (x > 0 && t[y][x - 1])) bold[y][x] = 1;
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++) {
      if (bold[y][x]) out[y][x] = 3;
      else if (x > 0 && y > 0 && bold[y - 1][x - 1]) out[y][x] = 2;
    }
  return out;
}

// Pixels from..from+count-1 of a drawn row into one tile row; a short row is
// padded with colour 0.
void read_pixels(const std::string& row, size_t from, size_t count, std::array<int, 8>& out, const std::string& where) {
  for (size_t x = 0; x < count && from + x < row.size(); x++) {
    const char c = row[from + x];
    if (c == '.' || c == '0') out[x] = 0;
    else if (c == '1' || c == '#') out[x] = 1;
    else if (c == '2') out[x] = 2;
    else if (c == '3') out[x] = 3;
    else fail(where, std::string("bad pixel character '") + c + "'");
  }
}

void read_recipe(const fs::path& file, Chr& chr, State& st) {
  const std::vector<std::string> lines = read_lines(file);
  for (size_t i = 0; i < lines.size(); i++) {
    const std::string where = file.string() + ":" + std::to_string(i + 1);
    std::istringstream words(lines[i]);
    std::string op;
    if (!(words >> op) || op[0] == '#') continue;
    if (op == "table") {
      std::string n;
      words >> n;
      st.table = parse_number(n, where);
      if (st.table < 0 || st.table > 1) fail(where, "table must be 0 or 1");
    } else if (op == "style") {
      std::string s;
      words >> s;
      if (s != "plain" && s != "title") fail(where, "unknown style: " + s);
      st.title = s == "title";
    } else if (op == "glyphs") {
      std::string name;
      words >> name;
      if (++st.depth > 16) fail(where, "glyphs files nested too deeply (a cycle?)");
      read_recipe(file.parent_path() / name, chr, st);
      st.depth--;
    } else if (op == "offset") {
      std::string n;
      words >> n;
      st.offset = parse_number(n, where);
      if (st.offset < 0 || st.offset > 255) fail(where, "offset must be 0..255");
    } else if (op == "copy") {
      std::string a, b;
      words >> a >> b;
      const int from = parse_number(a, where), to = parse_number(b, where);
      if (from < 0 || from > 1 || to < 0 || to > 1) fail(where, "tables are 0 and 1");
      chr[size_t(to)] = chr[size_t(from)];
    } else if (op == "solid") {
      std::string n, c;
      words >> n >> c;
      const int tile = parse_number(n, where) + st.offset, colour = parse_number(c, where);
      if (tile < 0 || tile > 255 || colour < 0 || colour > 3) fail(where, "bad solid tile");
      for (auto& row : chr[size_t(st.table)][size_t(tile)]) row.fill(colour);
    } else if (op == "tile") {
      std::string n;
      words >> n;
      const int tile = parse_number(n, where) + st.offset;
      if (tile < 0 || tile > 255) fail(where, "tile number out of range");
      if (i + 8 >= lines.size()) fail(where, "tile needs 8 rows");
      Tile t{};
      for (int y = 0; y < 8; y++) {
        const std::string& row = lines[i + 1 + size_t(y)];
        const std::string rwhere = file.string() + ":" + std::to_string(i + 2 + size_t(y));
        if (row.size() > 8) fail(rwhere, "row longer than 8 pixels");
        read_pixels(row, 0, 8, t[size_t(y)], rwhere);
      }
      chr[size_t(st.table)][size_t(tile)] = st.title ? title_style(t) : t;
      i += 8;
    } else if (op == "block") {
      std::string n, w, h;
      words >> n >> w >> h;
      const int first = parse_number(n, where) + st.offset;
      const int cols = parse_number(w, where), rows = parse_number(h, where);
      if (cols < 1 || cols > 16 || rows < 1 || rows > 16) fail(where, "block size is 1..16 tiles each way");
      if (first < 0 || first + (rows - 1) * 16 + cols - 1 > 255 || first % 16 + cols > 16)
        fail(where, "block does not fit in the pattern table");
      if (i + size_t(rows) * 8 >= lines.size()) fail(where, "block needs " + std::to_string(rows * 8) + " rows");
      for (int r = 0; r < rows; r++)
        for (int c = 0; c < cols; c++) {
          Tile t{};
          for (int y = 0; y < 8; y++) {
            const size_t line = i + 1 + size_t(r * 8 + y);
            const std::string lwhere = file.string() + ":" + std::to_string(line + 1);
            if (lines[line].size() > size_t(cols) * 8) fail(lwhere, "row longer than the block");
            read_pixels(lines[line], size_t(c) * 8, 8, t[size_t(y)], lwhere);
          }
          chr[size_t(st.table)][size_t(first + r * 16 + c)] = st.title ? title_style(t) : t;
        }
      i += size_t(rows) * 8;
    } else {
      fail(where, "unknown command: " + op);
    }
  }
}

std::string encode(const Chr& chr) {
  std::string out;
  out.reserve(8192);
  for (const auto& table : chr)
    for (const Tile& t : table) {
      for (int plane = 0; plane < 2; plane++)
        for (int y = 0; y < 8; y++) {
          int byte = 0;
          for (int x = 0; x < 8; x++) byte = (byte << 1) | ((t[size_t(y)][size_t(x)] >> plane) & 1);
          out.push_back(char(byte));
        }
    }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: chr_build RECIPE.txt OUT.chr\n";
    return 2;
  }
  try {
    Chr chr{};
    State st;
    read_recipe(argv[1], chr, st);
    const std::string bytes = encode(chr);
    write_bytes(argv[2], bytes);
  } catch (const std::exception& e) {
    std::cerr << "chr_build: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
