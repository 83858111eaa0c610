/*
 * Turns the command line into one handler call and an exit status. A first argument that is not a
 * known command word sends the whole line to the legacy parser; otherwise the main parser picks
 * the command and that command's own parser reads what is left. Help and version are answered
 * here. Exceptions from any of these steps end in zavo_main, which also checks that the output was
 * really written.
 */
#include "cli/entry.h"

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "cli/command_table.h"
#include "cli/help_topics.h"
#include "cli/version.h"

namespace {

// Compares exactly, case included. An option in first place also has to be in COMMAND_WORDS to
// reach the main parser; any other goes to the legacy one.
bool is_command_word(std::string_view arg) {
  for (std::string_view w : COMMAND_WORDS)
    if (w == arg) return true;
  return false;
}

int run_command_line(const std::vector<std::string>& args) {
  if (!args.empty() && !is_command_word(args.front())) {
    ParseOutcome legacy = make_legacy_parser().parse(args, std::cout, std::cerr);
    if (legacy.exit_status) return *legacy.exit_status;
    // The legacy form runs the first entry of COMMANDS without checking its handler, so that entry
    // must stay the one that takes legacy arguments and must have a handler.
    return COMMANDS.front().handler(legacy.args);
  }

  // An empty command line comes here too; if parsing names no command, it ends in the overview
  // help.
  ParseOutcome main = make_main_parser().parse(args, std::cout, std::cerr);
  if (main.exit_status) return *main.exit_status;
  const CommandSpec* command = find_command(main.args.command);
  CliArgs record;
  if (command) {
    // The command's arguments are parsed before the version flag is looked at, so a mistake in
    // them ends the run with the parser's status even when the version was asked for.
    ParseOutcome sub = make_command_parser(*command).parse(main.rest, std::cout, std::cerr);
    if (sub.exit_status) return *sub.exit_status;
    record = std::move(sub.args);
    record.command = command->name;
  }

  if (main.args.flag("version")) {
    std::cout << "ZAVO6502 v" << VERSION << '\n';
    return 0;
  }
  if (!command) return print_help_topic("overview");
  // A table entry without a handler is the help command; its topic defaults to the overview.
  if (!command->handler) return print_help_topic(record.get_or("topic", "overview"));
  return command->handler(record);
}

}  // namespace

int zavo_main(int argc, char** argv) {
  try {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    int status = run_command_line(args);
    // Output that never arrived (a full disk, a closed pipe) is a failure too.
    if (!std::cout.flush()) {
      std::cerr << "ERROR: cannot write to standard output\n";
      return 1;
    }
    return status;
  } catch (const std::exception& e) {
    std::cerr << "ERROR: " << e.what() << '\n';
  } catch (...) {
    std::cerr << "ERROR: unexpected failure\n";
  }
  // Reached from both catch blocks; a normal run has returned its own status above.
  return 1;
}
