// Builds NES nametables and attribute tables from a map of 16x16-pixel
// metatiles, one screen per pair of output files.
//
//   metatile_map_build RECIPE.txt OUT0.nam OUT0.atr [OUT1.nam OUT1.atr ...]
//
// Each screen is 16 metatiles wide and 15 high: 960 tile bytes in OUTk.nam and
// 64 attribute bytes in OUTk.atr, screen k taken from map columns 16k..16k+15.
// A metatile sets its four tiles and its background palette together, which is
// exactly the attribute table's 16x16 grain, so the picture needs no separate
// palette drawing.
//
// The recipe is read line by line; "#" starts a comment line.
//   solid_from $NN   tiles $NN and up are solid ground, the tiles below are
//                    air; the game derives its collision from the tile
//                    numbers, so the tool refuses a metatile whose tiles
//                    disagree with its "solid" mark
//   metatile C $TL $TR $BL $BR P [solid]
//                    the character C draws a metatile of four tiles (top
//                    left, top right, bottom left, bottom right) in palette P
//                    (0..3); "solid" marks ground, walls and blocks
//   map              the next 15 lines are the metatile rows, 16 characters
//                    per screen; every character must be a defined metatile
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

constexpr size_t MAP_ROWS = 15;
constexpr size_t SCREEN_COLUMNS = 16;

struct Metatile {
  std::array<int, 4> tiles{};  // top left, top right, bottom left, bottom right
  int palette = 0;
  bool solid = false;
};

struct Recipe {
  int solid_from = -1;
  std::map<char, Metatile> metatiles;
  std::vector<std::string> rows;
};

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

std::string hex_byte(int v) {
  const char* digits = "0123456789ABCDEF";
  return std::string("$") + digits[(v >> 4) & 15] + digits[v & 15];
}

Metatile parse_metatile(std::istringstream& words, const std::string& where) {
  Metatile m;
  for (int& t : m.tiles) {
    std::string v;
    if (!(words >> v)) fail(where, "metatile needs four tiles and a palette");
    t = parse_byte(v, where);
  }
  std::string p, mark;
  if (!(words >> p) || p.size() != 1 || p[0] < '0' || p[0] > '3') fail(where, "palette must be 0..3");
  m.palette = p[0] - '0';
  if (words >> mark) {
    if (mark != "solid") fail(where, "unknown metatile mark: " + mark);
    m.solid = true;
  }
  return m;
}

Recipe read_recipe(const fs::path& file) {
  Recipe r;
  const std::vector<std::string> lines = read_lines(file);
  for (size_t i = 0; i < lines.size(); i++) {
    const std::string where = file.string() + ":" + std::to_string(i + 1);
    std::istringstream words(lines[i]);
    std::string op;
    if (!(words >> op) || op[0] == '#') continue;
    if (op == "solid_from") {
      std::string v;
      words >> v;
      r.solid_from = parse_byte(v, where);
    } else if (op == "metatile") {
      std::string c;
      if (!(words >> c) || c.size() != 1) fail(where, "metatile needs one character");
      if (r.metatiles.count(c[0])) fail(where, std::string("metatile '") + c + "' defined twice");
      r.metatiles[c[0]] = parse_metatile(words, where);
    } else if (op == "map") {
      if (i + MAP_ROWS >= lines.size()) fail(where, "map needs 15 rows");
      r.rows.assign(lines.begin() + long(i) + 1, lines.begin() + long(i + MAP_ROWS) + 1);
      i += MAP_ROWS;
    } else {
      fail(where, "unknown command: " + op);
    }
  }
  if (r.rows.empty()) fail(file.string(), "no map block");
  if (r.solid_from < 0) fail(file.string(), "no solid_from line");
  for (const auto& [c, m] : r.metatiles)
    for (int t : m.tiles)
      if ((t >= r.solid_from) != m.solid)
        fail(file.string(), std::string("metatile '") + c + "' is " + (m.solid ? "solid" : "air") +
                                " but uses tile " + hex_byte(t) + " from the other range");
  return r;
}

const Metatile& metatile_at(const Recipe& r, size_t row, size_t col, const std::string& file) {
  const std::string& line = r.rows[row];
  if (col >= line.size()) fail(file, "map row " + std::to_string(row + 1) + " is shorter than the screens");
  const auto it = r.metatiles.find(line[col]);
  if (it == r.metatiles.end())
    fail(file, "map row " + std::to_string(row + 1) + ": no metatile '" + std::string(1, line[col]) + "'");
  return it->second;
}

// Screen k: 30 rows of 32 tiles, then the 8x8 attribute bytes, each byte
// holding the palettes of four metatiles (top left in bits 0-1, top right
// 2-3, bottom left 4-5, bottom right 6-7; the 16th metatile row is off
// screen and counts as palette 0).
void encode_screen(const Recipe& r, size_t k, std::string& tiles, std::string& attrs, const std::string& file) {
  const size_t c0 = k * SCREEN_COLUMNS;
  for (size_t row = 0; row < MAP_ROWS; row++)
    for (size_t half = 0; half < 2; half++)
      for (size_t col = 0; col < SCREEN_COLUMNS; col++) {
        const Metatile& m = metatile_at(r, row, c0 + col, file);
        tiles.push_back(char(m.tiles[half * 2]));
        tiles.push_back(char(m.tiles[half * 2 + 1]));
      }
  for (size_t ar = 0; ar < 8; ar++)
    for (size_t ac = 0; ac < 8; ac++) {
      int byte = 0;
      for (size_t q = 0; q < 4; q++) {
        const size_t row = ar * 2 + q / 2, col = ac * 2 + q % 2;
        if (row < MAP_ROWS) byte |= metatile_at(r, row, c0 + col, file).palette << (q * 2);
      }
      attrs.push_back(char(byte));
    }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc % 2 != 0) {
    std::cerr << "usage: metatile_map_build RECIPE.txt OUT0.nam OUT0.atr [OUT1.nam OUT1.atr ...]\n";
    return 2;
  }
  try {
    const Recipe r = read_recipe(argv[1]);
    const size_t screens = size_t(argc - 2) / 2;
    for (size_t row = 0; row < MAP_ROWS; row++)
      if (r.rows[row].size() != screens * SCREEN_COLUMNS)
        fail(argv[1], "map row " + std::to_string(row + 1) + " must be " + std::to_string(screens * SCREEN_COLUMNS) +
                          " metatiles wide for " + std::to_string(screens) + " screen(s)");
    for (size_t k = 0; k < screens; k++) {
      std::string tiles, attrs;
      encode_screen(r, k, tiles, attrs, argv[1]);
      write_bytes(argv[2 + 2 * k], tiles);
      write_bytes(argv[3 + 2 * k], attrs);
    }
  } catch (const std::exception& e) {
    std::cerr << "metatile_map_build: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
