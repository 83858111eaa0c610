/*
 * Cuts fuzz input into strings at a separator, and keeps a scratch directory that the first
 * write_scratch or scratch_dir call creates and an exit handler deletes.
 */
#include "fuzz_input.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fuzz {

namespace fs = std::filesystem;

std::vector<std::string> split_input(const std::uint8_t* data, std::size_t size,
                                     std::string_view separator, std::size_t max_parts) {
  std::string_view all(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> parts;
  // The + 1 keeps a place for the remainder: with max_parts 3 at most two cuts are made, and empty
  // input still gives one empty part.
  while (parts.size() + 1 < max_parts) {
    std::size_t at = all.find(separator);
    if (at == std::string_view::npos) break;
    parts.emplace_back(all.substr(0, at));
    all.remove_prefix(at + separator.size());
  }
  parts.emplace_back(all);
  return parts;
}

namespace {

std::string make_scratch() {
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string tmpl = (base / "zavo-fuzz-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) std::abort();
  // The exit handler is a lambda without captures, so the path it needs must be in static storage.
  static const std::string removed_at_exit = tmpl;
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(removed_at_exit, ignored);
  });
  return tmpl;
}

}  // namespace

const std::string& scratch_dir() {
  static const std::string dir = make_scratch();
  return dir;
}

std::string write_scratch(const std::string& name, const std::string& content) {
  std::string path = scratch_dir() + "/" + name;
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
  return path;
}

}  // namespace fuzz
