#pragma once
// A small command-line parser: positional arguments, value options, flags and
// one repeatable option, long options abbreviated to any unique prefix,
// `--opt=value` and `-Xvalue`, choices, defaults, generated help and usage
// errors. The option tables themselves are data (command_table.h).
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_args.h"

enum class ArgKind {
  positional,  // fills `values[field]`
  value,       // an option with one value: `values[field]`, the last one counts
  repeat,      // an option given any number of times: appends to `include`
  flag,        // an option without value: `flags[field]`
};

struct OptionSpec {
  ArgKind kind;
  std::string_view field;
  std::string_view short_name;  // "-o", or empty
  std::string_view long_name;   // "--output", or empty
  bool required = false;
  std::span<const std::string_view> choices = {};
  std::optional<std::string_view> default_value = std::nullopt;
  std::string_view help = {};
};

// A command word of a parser that has subcommands, with its help text.
struct CommandEntry {
  std::string_view name;
  std::string_view help;
};

struct ParseOutcome {
  std::optional<int> exit_status;  // set when parsing ended the run (help: 0, usage error: 2)
  CliArgs args;
  std::vector<std::string> rest;  // for a parser with commands: the arguments after the command word
};

class ArgParser {
 public:
  ArgParser(std::string prog, std::string description);

  void add(const OptionSpec& spec);
  void add(std::span<const OptionSpec> specs);
  // Makes the first positional argument a command word; parsing stops there and
  // leaves the remaining arguments for the command's own parser.
  void add_command(const CommandEntry& command);

  // Parses `args`. Help goes to `out`, usage errors to `err`; either one sets
  // the exit status of the outcome.
  ParseOutcome parse(std::span<const std::string> args, std::ostream& out,
                     std::ostream& err) const;

  std::string format_usage() const;
  std::string format_help() const;

 private:
  struct Found {
    const OptionSpec* spec = nullptr;
    std::optional<std::string> attached;  // value given in the same argument
    std::string error;                    // ambiguity
  };
  Found find_long(std::string_view arg) const;
  Found find_short(std::string_view arg) const;
  bool is_help(const OptionSpec* spec) const { return spec == &options_.front(); }
  std::string usage_error(std::string_view message) const;

  std::string prog_;
  std::string description_;
  std::vector<OptionSpec> options_;  // in the order added, -h/--help first
  std::vector<CommandEntry> commands_;
};
