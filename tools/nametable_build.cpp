// Builds NES nametables from a screen drawn as text.
//
//   nametable_build RECIPE.txt OUT.nam            tiles and attributes together
//                                               (1024 bytes per screen)
//   nametable_build RECIPE.txt OUT.nam OUT.atr    tiles (960 bytes per screen) and
//                                               attributes (64 per screen) apart
//
// The recipe is read line by line; "#" starts a comment line outside the two
// drawing blocks.
//   screens N        1 (32 columns) or 2 (64 columns: two screens side by side)
//   char C $NN       the character C stands for tile NN; any other character
//                    stands for its own ASCII code, so text is written as text
//   fill $NN         tile used for rows or columns the drawing leaves out
//   tiles            the next 30 lines are the tile rows
//   palettes         the next 15 lines give, per 16×16-pixel block, the
//                    background palette 0..3 as one digit
#include <array>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "recipe_text.h"

namespace {

namespace fs = std::filesystem;

int parse_byte(const std::string& text, const std::string& where) {
  if (text.size() < 2 || text[0] != '$') fail(where, "expected $NN, got: " + text);
  try {
    size_t used = 0;
    const int v = std::stoi(text.substr(1), &used, 16);
    if (used + 1 != text.size() || v < 0 || v > 255) fail(where, "bad byte: " + text);
    return v;
  } catch (const std::logic_error&) {
    fail(where, "bad byte: " + text);
  }
}

struct Screen {
  int screens = 1;
  int fill = 0x20;
  std::map<char, int> legend;
  std::vector<std::string> tiles;     // 30 rows
  std::vector<std::string> palettes;  // 15 rows
};

Screen read_recipe(const fs::path& file) {
  Screen s;
  const std::vector<std::string> lines = read_lines(file);
  for (size_t i = 0; i < lines.size(); i++) {
    const std::string where = file.string() + ":" + std::to_string(i + 1);
    std::istringstream words(lines[i]);
    std::string op;
    if (!(words >> op) || op[0] == '#') continue;
    if (op == "screens") {
      words >> s.screens;
      if (s.screens != 1 && s.screens != 2) fail(where, "screens must be 1 or 2");
    } else if (op == "fill") {
      std::string v;
      words >> v;
      s.fill = parse_byte(v, where);
    } else if (op == "char") {
      // The character follows after exactly one blank, so that even a blank
      // can be given a tile.
      const size_t at = lines[i].find("char") + 5;
      if (at >= lines[i].size()) fail(where, "char needs a character and a tile");
      const char c = lines[i][at];
      std::istringstream rest(lines[i].substr(at + 1));
      std::string v;
      rest >> v;
      s.legend[c] = parse_byte(v, where);
    } else if (op == "tiles" || op == "palettes") {
      const size_t rows = op == "tiles" ? 30 : 15;
      if (i + rows >= lines.size()) fail(where, op + " needs " + std::to_string(rows) + " rows");
      auto& dst = op == "tiles" ? s.tiles : s.palettes;
      dst.assign(lines.begin() + long(i) + 1, lines.begin() + long(i + rows) + 1);
      i += rows;
    } else {
      fail(where, "unknown command: " + op);
    }
  }
  if (s.tiles.empty()) fail(file.string(), "no tiles block");
  return s;
}

int tile_at(const Screen& s, size_t row, size_t col) {
  const std::string& line = s.tiles[row];
  if (col >= line.size()) return s.fill;
  const char c = line[col];
  const auto it = s.legend.find(c);
  return it != s.legend.end() ? it->second : static_cast<unsigned char>(c);
}

int palette_at(const Screen& s, size_t brow, size_t bcol, const std::string& file) {
  if (s.palettes.empty() || brow >= s.palettes.size() || bcol >= s.palettes[brow].size()) return 0;
  const char c = s.palettes[brow][bcol];
  if (c < '0' || c > '3') fail(file, std::string("palette digits are 0..3, got '") + c + "'");
  return c - '0';
}

// One screen's 960 tile bytes and 64 attribute bytes; screen k covers columns
// 32k..32k+31 of the drawing.
void encode_screen(const Screen& s, int k, std::string& tiles, std::string& attrs, const std::string& file) {
  const size_t c0 = size_t(k) * 32;
  for (size_t row = 0; row < 30; row++)
    for (size_t col = 0; col < 32; col++) tiles.push_back(char(tile_at(s, row, c0 + col)));
  for (size_t ar = 0; ar < 8; ar++)
    for (size_t ac = 0; ac < 8; ac++) {
      int byte = 0;
      for (size_t q = 0; q < 4; q++) {
        const size_t brow = ar * 2 + q / 2, bcol = c0 / 2 + ac * 2 + q % 2;
        byte |= palette_at(s, brow, bcol, file) << (q * 2);
      }
      attrs.push_back(char(byte));
    }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::cerr << "usage: nametable_build RECIPE.txt OUT.nam [OUT.atr]\n";
    return 2;
  }
  try {
    const Screen s = read_recipe(argv[1]);
    std::string nam, atr;
    for (int k = 0; k < s.screens; k++) {
      std::string tiles, attrs;
      encode_screen(s, k, tiles, attrs, argv[1]);
      if (argc == 3) {
        nam += tiles + attrs;
      } else {
        nam += tiles;
        atr += attrs;
      }
    }
    write_bytes(argv[2], nam);
    if (argc == 4) write_bytes(argv[3], atr);
  } catch (const std::exception& e) {
    std::cerr << "nametable_build: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
