// Emulator label files (FCEUX .nl, Mesen .mlb) end to end: exact files for a
// small program with every kind of name, and on template ROMs every label
// read back with a small reader of both formats must name the byte the
// symbol file and the listing give.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// One line of a label file as the emulators read it.
struct LabelLine {
  std::string area;  // "ram" or the bank number for .nl; the memory type for .mlb
  long addr = 0;
  std::string name;
};

// FCEUX: "$C000#name#comment" (comment may be empty).
std::vector<LabelLine> read_nl(const fs::path& p, const std::string& area) {
  static const std::regex line_re(R"(^\$([0-9A-F]{4})#([^#]+)#(.*)$)");
  std::vector<LabelLine> out;
  std::istringstream in(zt::read_file(p));
  std::string line;
  while (std::getline(in, line)) {
    std::smatch m;
    EXPECT_TRUE(std::regex_match(line, m, line_re)) << p << ": " << line;
    if (m.empty()) continue;
    out.push_back({area, std::stol(m[1], nullptr, 16), m[2]});
  }
  return out;
}

// Mesen: "MemoryType:HEX:name".
std::vector<LabelLine> read_mlb(const fs::path& p) {
  static const std::regex line_re(R"(^(Nes[A-Za-z]+):([0-9A-F]+):([^:]+)$)");
  std::vector<LabelLine> out;
  std::istringstream in(zt::read_file(p));
  std::string line;
  while (std::getline(in, line)) {
    std::smatch m;
    EXPECT_TRUE(std::regex_match(line, m, line_re)) << p << ": " << line;
    if (m.empty()) continue;
    out.push_back({m[1], std::stol(m[2], nullptr, 16), m[3]});
  }
  return out;
}

// Bytes of the PRG segment by address, from the listing's rows.
std::map<long, unsigned> listing_bytes(const fs::path& p) {
  static const std::regex row_re(R"(^\S+:\d+ PRG +\$([0-9A-F]+): ((?:[0-9A-F]{2} ?)*))");
  std::map<long, unsigned> out;
  std::istringstream in(zt::read_file(p));
  std::string line;
  while (std::getline(in, line)) {
    std::smatch m;
    if (!std::regex_search(line, m, row_re)) continue;
    long addr = std::stol(m[1], nullptr, 16);
    std::istringstream bytes(m[2]);
    std::string b;
    while (bytes >> b) out[addr++] = static_cast<unsigned>(std::stoul(b, nullptr, 16));
  }
  return out;
}

// A program with a header label, zero-page and BSS labels, a 16 KB PRG bank
// at $C000 with a local label, a CHR label, register and work-RAM constants,
// and constants outside every range.
constexpr const char* KINDS_SOURCE = R"(
    .segment "HEADER", origin=0, size=16, fill=0
header:
    .byte "NES", $1A, 1, 1, 0, 0
    .segment "ZEROPAGE", origin=$10
zp_ptr: .res 2
zp_flag: .res 1
    .segment "BSS", origin=$0300
buffer: .res 64
PPUCTRL = $2000
JOY1 = $4016
SAVE_SLOT = $6010
FAR = $12345
NEG = -1
ROM_TABLE = $FFF0
    .segment "PRG", origin=$C000, size=$4000, fill=$FF
RESET:
    LDA #0
    STA PPUCTRL
loop:
    JMP loop
.wait:
    RTS
NMI: RTI
    .org $FFFA
    .word NMI, RESET, NMI
    .segment "CHR", origin=0, size=$2000, fill=0
tiles: .byte 1
)";

TEST(DebugLabels, ExactFilesForEveryKindOfName) {
  zt::TempDir tmp;
  tmp.write("kinds.asm", KINDS_SOURCE);
  fs::create_directories(tmp / "out");
  auto r = zt::run_zavo({"asm", "kinds.asm", "-o", "out/kinds.nes", "--emu-labels", "all",
                    "--symbols", "out/kinds.sym"},
                   tmp.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "OK: wrote out/kinds.nes\n");
  // Zero page and BSS labels by address, registers and the $6000 RAM by
  // address; PRG labels and the constant in ROM space in bank 0, which a
  // 16 KB image shows at both $8000 and $C000; header and CHR labels, FAR
  // and NEG nowhere.
  EXPECT_EQ(zt::read_file(tmp / "out/kinds.nes.ram.nl"),
            "$4016#JOY1#\n"
            "$2000#PPUCTRL#\n"
            "$6010#SAVE_SLOT#\n"
            "$0300#buffer#\n"
            "$0012#zp_flag#\n"
            "$0010#zp_ptr#\n");
  EXPECT_EQ(zt::read_file(tmp / "out/kinds.nes.0.nl"),
            "$C009#NMI#\n"
            "$C000#RESET#\n"
            "$FFF0#ROM_TABLE#\n"
            "$C005#loop#\n"
            "$C008#loop__wait#\n");
  EXPECT_FALSE(fs::exists(tmp / "out/kinds.nes.1.nl"));
  EXPECT_EQ(zt::read_file(tmp / "out/kinds.mlb"),
            "NesMemory:4016:JOY1\n"
            "NesPrgRom:0009:NMI\n"
            "NesMemory:2000:PPUCTRL\n"
            "NesPrgRom:0000:RESET\n"
            "NesPrgRom:3FF0:ROM_TABLE\n"
            "NesWorkRam:0010:SAVE_SLOT\n"
            "NesInternalRam:0300:buffer\n"
            "NesPrgRom:0005:loop\n"
            "NesPrgRom:0008:loop__wait\n"
            "NesInternalRam:0012:zp_flag\n"
            "NesInternalRam:0010:zp_ptr\n");
  // Only the asked-for kind.
  for (const std::string kind : {"fceux", "mesen"}) {
    zt::TempDir one;
    one.write("kinds.asm", KINDS_SOURCE);
    r = zt::run_zavo({"kinds.asm", "-o", "k.nes", "--emu-labels", kind}, one.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(fs::exists(one / "k.nes.ram.nl"), kind == "fceux");
    EXPECT_EQ(fs::exists(one / "k.nes.0.nl"), kind == "fceux");
    EXPECT_EQ(fs::exists(one / "k.mlb"), kind == "mesen");
  }
}

TEST(DebugLabels, BatteryHeaderNamesSaveRam) {
  zt::TempDir tmp;
  std::string src = KINDS_SOURCE;
  src.replace(src.find("1, 1, 0, 0"), 10, "1, 1, 2, 0");
  tmp.write("kinds.asm", src);
  auto r = zt::run_zavo({"asm", "kinds.asm", "-o", "k.nes", "--emu-labels=mesen"}, tmp.path());
  ASSERT_EQ(r.status, 0) << r.err;
  std::string mlb = zt::read_file(tmp / "k.mlb");
  EXPECT_NE(mlb.find("NesSaveRam:0010:SAVE_SLOT\n"), std::string::npos) << mlb;
  EXPECT_EQ(mlb.find("NesWorkRam"), std::string::npos) << mlb;
}

TEST(DebugLabels, RefusedWithoutAWholeINesImage) {
  zt::TempDir tmp;
  tmp.write("plain.asm", "    .org $8000\nstart: LDA #1\n");
  tmp.write("kinds.asm", KINDS_SOURCE);
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const Case cases[] = {
      {{"plain.asm", "-o", "p.bin", "--emu-labels", "all"},
       "ERROR: emulator label files need an iNES image (the output does not begin with an "
       "iNES header)\n"},
      {{"kinds.asm", "-o", "k.bin", "--emu-labels", "fceux", "--bin-start", "$C000"},
       "ERROR: emulator label files need the whole iNES image: leave out --bin-start and "
       "--bin-end\n"},
  };
  for (const Case& c : cases) {
    auto r = zt::run_zavo(c.args, tmp.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.error);
    EXPECT_EQ(r.out, "");
  }
  EXPECT_FALSE(fs::exists(tmp / "p.bin.ram.nl"));
  EXPECT_FALSE(fs::exists(tmp / "p.mlb"));
  auto bad = zt::run_zavo({"kinds.asm", "-o", "k.nes", "--emu-labels", "nestopia"}, tmp.path());
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("argument --emu-labels: invalid choice: 'nestopia' (choose from "
                         "'fceux', 'mesen', 'all')"),
            std::string::npos)
      << bad.err;
}

// Replaced whole, through a new file: a hard link to the old file keeps the
// old text, and no temporary file is left behind.
TEST(DebugLabels, WrittenAtomically) {
  zt::TempDir tmp;
  tmp.write("kinds.asm", KINDS_SOURCE);
  auto r = zt::run_zavo({"kinds.asm", "-o", "k.nes", "--emu-labels", "all"}, tmp.path());
  ASSERT_EQ(r.status, 0) << r.err;
  std::string old_nl = zt::read_file(tmp / "k.nes.0.nl");
  std::string old_mlb = zt::read_file(tmp / "k.mlb");
  fs::create_hard_link(tmp / "k.nes.0.nl", tmp / "old.nl");
  fs::create_hard_link(tmp / "k.mlb", tmp / "old.mlb");
  std::string src = KINDS_SOURCE;
  src.replace(src.find("RESET:"), 6, "RESET:\n    NOP");
  tmp.write("kinds.asm", src);
  r = zt::run_zavo({"kinds.asm", "-o", "k.nes", "--emu-labels", "all"}, tmp.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(zt::read_file(tmp / "old.nl"), old_nl);
  EXPECT_EQ(zt::read_file(tmp / "old.mlb"), old_mlb);
  EXPECT_NE(zt::read_file(tmp / "k.nes.0.nl"), old_nl);
  EXPECT_NE(zt::read_file(tmp / "k.mlb").find("NesPrgRom:0006:loop\n"), std::string::npos);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(tmp.path())) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"k.mlb", "k.nes", "k.nes.0.nl", "k.nes.ram.nl",
                                             "kinds.asm", "old.mlb", "old.nl"}));
}

// Built template projects: every name in the files is in the symbol file
// with the value the file implies, and every PRG label names the byte the
// listing shows at its address.
TEST(DebugLabels, TemplateRomLabelsNameTheirBytes) {
  for (const std::string tmpl : {"hello", "mml_sound", "sprite", "diagnostics_demo"}) {
    SCOPED_TRACE(tmpl);
    zt::TempDir tmp;
    auto r = zt::run_zavo({"new", "game", "--template", tmpl}, tmp.path());
    ASSERT_EQ(r.status, 0) << r.err;
    fs::path proj = tmp / "game";
    std::string toml = zt::read_file(proj / "zavo_project.toml");
    zt::write_file(proj / "zavo_project.toml", toml + "fceux_labels = true\nmesen_labels = yes\n");
    r = zt::run_zavo({"build", "--symbols", "--listing"}, proj);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<unsigned char> rom = zt::read_bytes(proj / "build/game.nes");
    ASSERT_GE(rom.size(), 16u);
    const long prg_size = rom[4] * 0x4000L;
    auto sym = zt::read_symbols_file(proj / "build/game.sym");
    auto lst = listing_bytes(proj / "build/game.lst");

    std::vector<LabelLine> fceux = read_nl(proj / "build/game.nes.ram.nl", "ram");
    for (long bank = 0; bank < prg_size / 0x4000; ++bank) {
      auto lines = read_nl(proj / ("build/game.nes." + std::to_string(bank) + ".nl"),
                           std::to_string(bank));
      fceux.insert(fceux.end(), lines.begin(), lines.end());
    }
    EXPECT_FALSE(fs::exists(proj / ("build/game.nes." + std::to_string(prg_size / 0x4000) + ".nl")));
    std::vector<LabelLine> mesen = read_mlb(proj / "build/game.mlb");

    // The PRG offset a line names, or -1 for RAM and registers.
    auto prg_offset = [&](const LabelLine& l) -> long {
      if (l.area == "NesPrgRom") return l.addr;
      if (l.area == "ram" || l.area.starts_with("Nes")) return -1;
      return std::stol(l.area) * 0x4000 + (l.addr & 0x3FFF);
    };
    size_t prg_checked = 0;
    bool saw_reset = false;
    for (const std::vector<LabelLine>* file : {&fceux, &mesen}) {
      // Each file sorts its names by character code.
      std::vector<std::string> in_file;  // names so far of the current file
      std::string last_area;
      for (const LabelLine& l : *file) {
        if (l.area != last_area && file == &fceux) in_file.clear();
        last_area = l.area;
        in_file.push_back(l.name);
        EXPECT_TRUE(std::is_sorted(in_file.begin(), in_file.end())) << l.name;
        auto s = sym.find(l.name);
        ASSERT_NE(s, sym.end()) << l.name;
        long off = prg_offset(l);
        if (off < 0) {
          long addr = l.area == "NesWorkRam" || l.area == "NesSaveRam" ? l.addr + 0x6000 : l.addr;
          EXPECT_EQ(addr, s->second) << l.name;
          EXPECT_LT(addr, 0x8000) << l.name;
          continue;
        }
        // The symbol's address maps to this offset of PRG ROM ...
        EXPECT_EQ((s->second - 0x8000) % prg_size, off) << l.name;
        if (l.area != "NesPrgRom") {
          EXPECT_EQ(l.addr, s->second) << l.name;
        }
        // ... and the image holds there the byte the listing shows at it.
        ASSERT_LT(16 + off, static_cast<long>(rom.size())) << l.name;
        auto b = lst.find(s->second);
        if (b == lst.end()) continue;
        EXPECT_EQ(rom[16 + off], b->second) << l.name;
        ++prg_checked;
        if (l.name == "RESET") {
          saw_reset = true;
          // The first instruction, all its bytes.
          for (long i = 0; i < 3 && lst.count(s->second + i); ++i)
            EXPECT_EQ(rom[16 + off + i], lst[s->second + i]) << "RESET+" << i;
        }
      }
    }
    EXPECT_TRUE(saw_reset);
    EXPECT_GT(prg_checked, 10u);
    // Every symbol of PRG space is in both files' PRG part.
    for (const auto& [name, value] : sym) {
      if (value < 0x8000 || value > 0xFFFF) continue;
      int in_fceux = 0, in_mesen = 0;
      for (const LabelLine& l : fceux) in_fceux += l.name == name && l.area != "ram";
      for (const LabelLine& l : mesen) in_mesen += l.name == name && l.area == "NesPrgRom";
      EXPECT_EQ(in_fceux, 1) << name;
      EXPECT_EQ(in_mesen, 1) << name;
    }
  }
}

}  // namespace
