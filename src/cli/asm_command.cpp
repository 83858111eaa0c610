/*
 * Turns a parsed option record into one assembler run. The include directories and the output
 * request are built from the record first, then a single call assembles and writes, and the
 * success line and requested warnings follow. All of this runs inside one try block, so an
 * AsmError or standard exception from any step becomes an ERROR line and status 1.
 */
#include "cli/asm_command.h"

#include <exception>
#include <filesystem>
#include <iostream>

#include "asm/assembler.h"
#include "cli/cli_num.h"
#include "cli/install_dir.h"
#include "output/write_outputs.h"

namespace {

// Paths of optional output files; an empty text asks for nothing.
std::optional<std::string> given_path(const CliArgs& args, const std::string& field) {
  std::optional<std::string> v = args.get(field);
  if (v && v->empty()) return std::nullopt;
  return v;
}

std::vector<std::string> include_dirs(const CliArgs& args) {
  std::vector<std::string> dirs = args.include;
  // The SDK directories follow the -I directories, which keep their earlier places in the list.
  // For plain6502, also the fallback, the list is just the -I directories.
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
  Assembler assembler(include_dirs(args));

  OutputRequest request;
  request.image = output;
  // Every number is checked before any file is touched.
  request.bin_start = parse_cli_num(args.get("bin_start"));
  request.bin_end = parse_cli_num(args.get("bin_end"));
  // The 0xFF fallback covers an absent field only; malformed text throws from parse_cli_num
  // instead.
  request.pad_fill = parse_cli_num(args.get("pad_fill")).value_or(0xFF);
  request.symbols = given_path(args, "symbols");
  request.listing = given_path(args, "listing");
  request.map = given_path(args, "mapfile");
  request.hex = given_path(args, "hexfile");
  const std::string emu_labels = args.get_or("emu_labels", "");
  // "all" turns on both label kinds; an absent option reads as empty text and turns on neither.
  request.fceux_labels = emu_labels == "fceux" || emu_labels == "all";
  request.mesen_labels = emu_labels == "mesen" || emu_labels == "all";
  request.dbgfile = given_path(args, "dbgfile");
  // The lambda refers to args, so it may be called only while args is alive.
  request.depfile = [&] { return given_path(args, "depfile").value_or(""); };
  const AssemblyResult result = assemble_and_write(assembler, source, request);

  std::cout << "OK: wrote " << output << '\n';
  if (args.flag("warnings") && !result.warnings.empty()) {
    std::cout << "WARNINGS:\n";
    for (const std::string& w : result.warnings) std::cout << "  - " << w << '\n';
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
