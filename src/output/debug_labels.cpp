#include "output/debug_labels.h"

#include <map>
#include <optional>

#include "base/asm_error.h"
#include "base/file_write.h"

namespace {

constexpr Int BANK_SIZE = 0x4000;

// Where PRG ROM lies in the image, from the iNES header.
struct PrgLayout {
  Int start = 0;  // file offset of PRG ROM
  Int size = 0;   // bytes
  bool battery = false;
};

PrgLayout prg_layout(const LabelImage& image) {
  const std::vector<std::uint8_t>& h = image.header;
  if (h.size() < 16 || h[0] != 'N' || h[1] != 'E' || h[2] != 'S' || h[3] != 0x1A)
    throw AsmError("emulator label files need an iNES image (the output does not begin with "
                   "an iNES header)");
  PrgLayout p;
  p.start = 16 + ((h[6] & 0x04) ? 512 : 0);
  p.size = Int{h[4]} * BANK_SIZE;
  p.battery = (h[6] & 0x02) != 0;
  return p;
}

// Where a name lands: a PRG ROM offset, or a CPU address below $8000.
struct Place {
  enum class Kind { none, prg, cpu } kind = Kind::none;
  Int value = 0;  // PRG offset or CPU address
};

Place place_of(const LabelImage& image, const PrgLayout& prg, const LabelImage::Name& n) {
  Place pl;
  if (n.unplaced) return pl;
  if (n.span) {
    // A label of a stored segment: the byte it names must be in the image.
    const LabelImage::Span& s = image.spans[*n.span];
    Int rel = n.value - s.origin;
    if (rel < 0 || rel >= s.size) return pl;
    Int off = s.file_offset + rel - prg.start;
    if (off < 0 || off >= prg.size) return pl;
    pl.kind = Place::Kind::prg;
    pl.value = off;
    return pl;
  }
  // Constants and RAM labels: a CPU address.
  if (n.value < 0 || n.value > 0xFFFF) return pl;
  if (n.value < 0x8000) {
    pl.kind = Place::Kind::cpu;
    pl.value = n.value;
    return pl;
  }
  if (prg.size == 0) return pl;
  pl.kind = Place::Kind::prg;
  pl.value = (n.value - 0x8000) % prg.size;
  return pl;
}

// The CPU address FCEUX shows for a PRG offset: the name's own value when it
// is one of the addresses the byte appears at, otherwise the first of them.
Int cpu_address_of(Int prg_offset, Int value, const PrgLayout& prg) {
  if (value >= 0x8000 && value <= 0xFFFF && (value - 0x8000) % prg.size == prg_offset)
    return value;
  return 0x8000 + prg_offset % 0x8000;
}

std::string hex_digits(Int v) { return hex4(v); }

}  // namespace

std::vector<LabelFile> format_fceux_labels(const LabelImage& image) {
  PrgLayout prg = prg_layout(image);
  std::string ram;
  Int banks = prg.size / BANK_SIZE;
  std::vector<std::string> bank_text(static_cast<size_t>(banks));
  for (const LabelImage::Name& n : image.names) {
    Place pl = place_of(image, prg, n);
    if (pl.kind == Place::Kind::cpu) {
      ram += "$" + hex_digits(pl.value) + "#" + n.name + "#\n";
    } else if (pl.kind == Place::Kind::prg) {
      Int bank = pl.value / BANK_SIZE;
      bank_text[static_cast<size_t>(bank)] +=
          "$" + hex_digits(cpu_address_of(pl.value, n.value, prg)) + "#" + n.name + "#\n";
    }
  }
  std::vector<LabelFile> files;
  files.push_back({".ram.nl", ram});
  for (Int b = 0; b < banks; ++b) {
    std::string digits = hex_digits(b);
    // The bank number is written without padding: mygame.nes.0.nl, .1.nl ... .1F.nl
    size_t nz = digits.find_first_not_of('0');
    digits = nz == std::string::npos ? "0" : digits.substr(nz);
    files.push_back({"." + digits + ".nl", bank_text[static_cast<size_t>(b)]});
  }
  return files;
}

std::vector<LabelFile> format_mesen_labels(const LabelImage& image) {
  PrgLayout prg = prg_layout(image);
  std::string text;
  for (const LabelImage::Name& n : image.names) {
    Place pl = place_of(image, prg, n);
    if (pl.kind == Place::Kind::prg) {
      text += "NesPrgRom:" + hex_digits(pl.value) + ":" + n.name + "\n";
    } else if (pl.kind == Place::Kind::cpu) {
      Int a = pl.value;
      if (a < 0x0800)
        text += "NesInternalRam:" + hex_digits(a) + ":" + n.name + "\n";
      else if (a >= 0x2000 && a <= 0x401F)
        text += "NesMemory:" + hex_digits(a) + ":" + n.name + "\n";
      else if (a >= 0x6000 && a <= 0x7FFF)
        text += std::string(prg.battery ? "NesSaveRam:" : "NesWorkRam:") + hex_digits(a - 0x6000) +
                ":" + n.name + "\n";
    }
  }
  return {{".mlb", text}};
}

LabelImage label_image(const AssemblyResult& r) {
  LabelImage image;
  std::map<std::string, size_t> span_of;
  for (const FinishedSegment& seg : r.segments) {
    if (!seg.stored) continue;
    const std::vector<std::uint8_t>& bytes = seg.bytes();
    LabelImage::Span s{seg.origin, image.image_size, static_cast<Int>(bytes.size())};
    for (size_t i = 0; i < bytes.size() && image.header.size() < 16; ++i)
      image.header.push_back(bytes[i]);
    image.image_size += s.size;
    span_of[seg.name] = image.spans.size();
    image.spans.push_back(s);
  }
  const NameTable& names = *r.names;
  for (const auto& [name, value] : r.symbols.sorted()) {
    LabelImage::Name n{name, value, std::nullopt, false};
    if (!r.constants.contains(name)) {
      const std::optional<std::uint32_t> seg = r.label_segment(names.find(name));
      if (seg && *seg < r.segments.size() && !is_ram_segment(r.segments[*seg].name)) {
        auto sp = span_of.find(r.segments[*seg].name);
        if (sp == span_of.end()) n.unplaced = true;
        else n.span = sp->second;
      }
    }
    image.names.push_back(std::move(n));
  }
  return image;
}

void write_debug_labels(const AssemblyResult& r, const std::string& out_path, bool fceux, bool mesen,
                        bool ranged) {
  if (!fceux && !mesen) return;
  if (ranged)
    throw AsmError("emulator label files need the whole iNES image: leave out --bin-start and "
                   "--bin-end");
  LabelImage image = label_image(r);
  std::vector<std::pair<std::string, std::string>> writes;
  if (fceux)
    for (LabelFile& f : format_fceux_labels(image)) writes.emplace_back(out_path + f.suffix, f.text);
  if (mesen) {
    // Mesen looks for the label file under the image's name without extension.
    std::string stem = out_path;
    size_t slash = stem.rfind('/');
    size_t dot = stem.rfind('.');
    size_t first = slash == std::string::npos ? 0 : slash + 1;
    if (dot != std::string::npos && dot > first && dot + 1 < stem.size()) stem.resize(dot);
    for (LabelFile& f : format_mesen_labels(image)) writes.emplace_back(stem + f.suffix, f.text);
  }
  // Everything is formatted before the first file is written.
  for (const auto& [path, text] : writes) write_file_atomic(path, text);
}
