// The option parsers: the input is an argument vector, arguments separated by
// NUL bytes, parsed as the entry parses it (legacy form, or command word and
// command options) without running the command.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_table.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args = fuzz::split_input(data, size, std::string_view("\0", 1), 64);
  std::ostringstream out, err;
  bool command_word = false;
  for (std::string_view w : COMMAND_WORDS) command_word = command_word || (!args.empty() && args[0] == w);
  if (!args.empty() && !command_word) {
    (void)make_legacy_parser().parse(args, out, err);
    return 0;
  }
  ParseOutcome main = make_main_parser().parse(args, out, err);
  if (main.exit_status) return 0;
  if (const CommandSpec* command = find_command(main.args.command))
    (void)make_command_parser(*command).parse(main.rest, out, err);
  return 0;
}
