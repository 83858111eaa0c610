#include "cli/asm_command.h"

#include <exception>
#include <filesystem>
#include <iostream>

#include "asm/assembler.h"
#include "cli/cli_num.h"
#include "cli/depfile.h"
#include "cli/install_dir.h"
#include "output/debug_labels.h"

namespace {

// Paths of optional output files; an empty text asks for nothing.
std::optional<std::string> given_path(const CliArgs& args, const std::string& field) {
  std::optional<std::string> v = args.get(field);
  if (v && v->empty()) return std::nullopt;
  return v;
}

std::vector<std::string> include_dirs(const CliArgs& args) {
  std::vector<std::string> dirs = args.include;
  if (args.get_or("target", "plain6502") == "nes-nrom") {
    std::filesystem::path base(script_dir());
    dirs.push_back((base / "sdk").string());
    dirs.push_back((base / "sdk" / "nes").string());
    dirs.push_back((base / "lib").string());
  }
  return dirs;
}

int assemble_one(const CliArgs& args) {
  const std::string source = args.get_or("source", "");
  const std::string output = args.get_or("output", "");
  Assembler& assembler = command_assembler(include_dirs(args));

  // Every number is checked before any file is touched.
  std::optional<Int> bin_start = parse_cli_num(args.get("bin_start"));
  std::optional<Int> bin_end = parse_cli_num(args.get("bin_end"));
  Int pad_fill = parse_cli_num(args.get("pad_fill")).value_or(0xFF);

  const std::string emu_labels = args.get_or("emu_labels", "");
  assembler.record_label_segments = !emu_labels.empty();
  assembler.assemble(source, output, given_path(args, "symbols"), given_path(args, "listing"),
                     given_path(args, "mapfile"), given_path(args, "hexfile"), bin_start, bin_end,
                     pad_fill);
  write_debug_labels(assembler, output, emu_labels == "fceux" || emu_labels == "all",
                     emu_labels == "mesen" || emu_labels == "all", bin_start || bin_end);

  if (auto depfile = given_path(args, "depfile"))
    write_depfile(*depfile, output, assembler.dependencies);

  std::cout << "OK: wrote " << output << '\n';
  if (args.flag("warnings") && !assembler.warnings.empty()) {
    std::cout << "WARNINGS:\n";
    for (const std::string& w : assembler.warnings) std::cout << "  - " << w << '\n';
  }
  return 0;
}

}  // namespace

int asm_command(const CliArgs& args) {
  try {
    return assemble_one(args);
  } catch (const AsmError& e) {
    std::cerr << "ERROR: " << e.message() << '\n';
  } catch (const std::exception& e) {
    // File system and allocation failures outside the engine's own checks.
    std::cerr << "ERROR: " << e.what() << '\n';
  }
  return 1;
}
