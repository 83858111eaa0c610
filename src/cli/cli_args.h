#pragma once
// The option record of one parsed command line: every option and positional
// argument by its field name.
#include <map>
#include <optional>
#include <string>
#include <vector>

struct CliArgs {
  std::string command;                              // "asm", "build", ...; empty for none
  std::map<std::string, std::string> values;        // value options and positionals that hold a value
  std::map<std::string, bool> flags;                // flags, false when not given
  std::vector<std::string> include;                 // repeatable -I, in order

  std::optional<std::string> get(const std::string& field) const {
    auto it = values.find(field);
    if (it == values.end()) return std::nullopt;
    return it->second;
  }
  std::string get_or(const std::string& field, const std::string& fallback) const {
    auto v = get(field);
    return v ? *v : fallback;
  }
  bool flag(const std::string& field) const {
    auto it = flags.find(field);
    return it != flags.end() && it->second;
  }
};
