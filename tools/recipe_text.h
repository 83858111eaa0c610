#pragma once
// What both asset generators need to read their text recipes.
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

// Stops the tool with "where: what".
[[noreturn]] inline void fail(const std::string& where, const std::string& what) {
  throw std::runtime_error(where + ": " + what);
}

// The lines of a recipe file, without their line ends (LF or CR LF).
inline std::vector<std::string> read_lines(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + p.string());
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}
