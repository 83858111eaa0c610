#pragma once
// One assembly and the files it was asked for, the same steps for every
// command that assembles (asm, build, run).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "asm/assembler.h"
#include "asm/result/assembly_result.h"
#include "base/numbers.h"

struct OutputRequest {
  std::string image;  // the image's path
  std::optional<std::string> symbols, listing, map, hex;
  std::optional<Int> bin_start, bin_end;
  Int pad_fill = 0xFF;
  bool fceux_labels = false, mesen_labels = false;
  std::optional<std::string> dbgfile;  // the debug-info file's path
  // The depfile's path (empty: none), asked for once every other file is
  // written: a project's setting for it is read only then, so that a bad
  // setting fails where it always did.
  std::function<std::string()> depfile;
  // Named in the depfile after the files the assembly read.
  std::vector<std::string> extra_dependencies;
};

// Assembles `source` with `engine` and writes the requested files in a fixed
// order: image, symbols, listing (made during the emitting pass), map, HEX,
// emulator label files, debug-info file, depfile. Fails with AsmError: the files written
// before the failure stay, the others are left as they were.
AssemblyResult assemble_and_write(Assembler& engine, const std::string& source,
                                  const OutputRequest& request);
