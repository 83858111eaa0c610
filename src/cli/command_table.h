#pragma once
// The commands of the program and the options of each, as data, and the
// parsers built from them.
#include <array>
#include <span>
#include <string_view>

#include "cli/arg_parser.h"
#include "cli/cli_args.h"

using CommandHandler = int (*)(const CliArgs&);

struct CommandSpec {
  std::string_view name;
  std::string_view help;
  // The command's options, group after group, in the order of its help.
  std::array<std::span<const OptionSpec>, 3> option_groups;
  CommandHandler handler;  // null for help, which the entry runs itself
};

// The command words in their documented order.
extern const std::array<CommandSpec, 10> COMMANDS;

// First arguments that select the main parser instead of the legacy form.
inline constexpr std::array<std::string_view, 13> COMMAND_WORDS = {
    "asm", "new", "build", "run", "list", "sdk-info", "template-info",
    "doctor", "audit", "help", "--help", "-h", "--version"};

// The assembler options, shared by the legacy form and the asm command.
void add_asm_args(ArgParser& parser);

ArgParser make_legacy_parser();
ArgParser make_main_parser();
ArgParser make_command_parser(const CommandSpec& command);
const CommandSpec* find_command(std::string_view name);
