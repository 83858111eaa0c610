#pragma once
// The debug-info file in the text format ld65 writes with --dbgfile, read by
// Mesen (source view, breakpoints on source lines, names) and by the cc65
// debug adapters. Made from the assembly result alone: the lines' spans
// (record_line_spans), the labels' segments (record_label_segments), the
// definition sites and the files read.
#include <string>

#include "asm/result/assembly_result.h"

// Writes the file to `path` (atomically) for an image written whole (no
// --bin-start/--bin-end) to `image_path`; fails with AsmError, leaving `path`
// as it was, when a file the assembly read can no longer be examined or the
// file cannot be written.
void write_dbg_file(const AssemblyResult& r, const std::string& image_path,
                    const std::string& path);
