#pragma once
// Label files for NES emulator debuggers, written beside an iNES image:
//   FCEUX name lists: "{rom}.ram.nl" (addresses below $8000) and one
//     "{rom}.{bank}.nl" per 16 KB PRG bank, lines "$C000#name#";
//   Mesen: "{rom without extension}.mlb", lines "NesPrgRom:0123:name",
//     "NesInternalRam:0010:name", "NesMemory:2000:name" (registers),
//     "NesWorkRam:0000:name" / "NesSaveRam:0000:name" ($6000-$7FFF, as an
//     offset into that RAM; SaveRam when the header has the battery bit).
// Labels in stored segments are placed by where their byte lies in the
// image; labels in RAM-type segments and constants by their value as a CPU
// address. Names outside every range a file covers are left out.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "asm/result/assembly_result.h"
#include "base/numbers.h"

// Everything the label files are made from, independent of the engine.
struct LabelImage {
  // The default image: the stored segments back to back.
  struct Span {
    Int origin = 0;
    Int file_offset = 0;
    Int size = 0;
  };
  std::vector<Span> spans;  // stored segments in image order (index = segment)
  std::vector<std::uint8_t> header;  // the image's first 16 bytes (fewer if shorter)
  Int image_size = 0;

  struct Name {
    std::string name;
    Int value = 0;
    // For a label of a stored segment: the index into spans. Absent for
    // constants and labels of RAM-type segments.
    std::optional<size_t> span;
    // A label whose segment is known but lies outside the image (the
    // implicit empty segment, a segment with no bytes): never placed.
    bool unplaced = false;
  };
  std::vector<Name> names;  // sorted by character code
};

// One file to write: the path suffix after the image's name (FCEUX) or stem
// (Mesen), and the text.
struct LabelFile {
  std::string suffix;
  std::string text;
};

// Throws AsmError when the image is not an iNES image.
std::vector<LabelFile> format_fceux_labels(const LabelImage& image);
std::vector<LabelFile> format_mesen_labels(const LabelImage& image);

// Collects the image layout and names of a finished assembly (default image,
// assembled with record_label_segments on).
LabelImage label_image(const AssemblyResult& r);

// Writes the requested label files beside out_path, each atomically. `ranged`
// tells that the image was written with --bin-start/--bin-end, whose layout
// the files cannot describe: that fails with AsmError.
void write_debug_labels(const AssemblyResult& r, const std::string& out_path, bool fceux, bool mesen,
                        bool ranged);
