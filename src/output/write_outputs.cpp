/*
 * Runs one assembly and turns its result into the requested files. The engine is set up first,
 * because the listing rows and the records for the debug files are gathered while it runs; the
 * remaining files are made afterwards from the returned result. Each step may throw, which skips
 * the steps after it.
 */
#include "output/write_outputs.h"

#include <string_view>

#include "base/asm_error.h"
#include "base/file_write.h"
#include "output/dbg_file.h"
#include "output/debug_labels.h"
#include "output/depfile.h"
#include "output/image_layout.h"
#include "output/intel_hex.h"
#include "output/listing_file.h"
#include "output/map_file.h"
#include "output/symbols_file.h"

AssemblyResult assemble_and_write(Assembler& engine, const std::string& source,
                                  const OutputRequest& request) {
  // However the run ends, an unfinished listing is dropped, leaving its path
  // as it was, and the engine lets go of it.
  std::optional<ListingFile> listing;
  if (request.listing) listing.emplace(*request.listing);
  // Declared after the listing, so it is destroyed before it: the engine's pointer is cleared
  // while the listing still exists, on a normal return as well as on an exception.
  struct Detach {
    Assembler& engine;
    ~Detach() { engine.listing_sink = nullptr; }
  } detach{engine};
  engine.listing_sink = listing ? &*listing : nullptr;
  // Both switches are assigned on each call, so an engine used before does not keep the settings
  // of an earlier request.
  engine.record_label_segments =
      request.fceux_labels || request.mesen_labels || request.dbgfile.has_value();
  engine.record_line_spans = request.dbgfile.has_value();
  AssemblyResult result = engine.run(source);

  const std::vector<std::uint8_t> image =
      make_image(result, request.bin_start, request.bin_end, request.pad_fill);
  write_file_atomic(request.image,
                    std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
  if (request.symbols) write_file_atomic(*request.symbols, format_symbols(result));
  if (listing) listing->finish();
  if (request.map)
    write_file_atomic(*request.map,
                      format_map(result, request.bin_start, request.bin_end, image.size()));
  if (request.hex) write_file_atomic(*request.hex, to_intel_hex(absolute_runs(result), 16));
  write_debug_labels(result, request.image, request.fceux_labels, request.mesen_labels,
                     request.bin_start || request.bin_end);
  if (request.dbgfile) {
    // The check sits here rather than at the top, so the image and the other files before it are
    // already written when it fails.
    if (request.bin_start || request.bin_end)
      throw AsmError("the debug-info file needs the whole image: leave out --bin-start and "
                     "--bin-end");
    write_dbg_file(result, request.image, *request.dbgfile);
  }
  // An unset function and an empty path both mean that no depfile is written.
  const std::string depfile = request.depfile ? request.depfile() : std::string();
  if (!depfile.empty()) {
    std::vector<std::string> deps = result.dependencies;
    deps.insert(deps.end(), request.extra_dependencies.begin(), request.extra_dependencies.end());
    write_depfile(depfile, request.image, deps);
  }
  return result;
}
