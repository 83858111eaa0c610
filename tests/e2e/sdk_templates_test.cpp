// The installed SDK and the templates built on it: every template builds right
// after `new`, the diagnostics demo shows its warnings and its misspelling,
// the documented macros exist where the help topics say, and the SDK's code
// assembles to what it should.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using zt::read_bytes;
using zt::read_file;
using zt::run_zavo;

// Runs the installed program on its own templates and SDK and compares messages, listings and
// image bytes with exact expectations. The template tests create a project with new, build it and
// read the ROM, while the SDK tests query sdk-info or assemble short sources through assemble_nes
// and look at fixed offsets in the result. The last test instead reads a listing back and follows
// the branches in it. This warning text is shared because the template builds and the all-modules
// program both print it. Each test works in temporary directories of its own, so no output is
// carried over from another.
const std::string SEGMENTS_WARNING =
    "  - multiple output segments detected; default binary concatenates segments in declaration order\n";

struct TemplateCase {
  std::string name;
  int sources;  // more than one: the build aggregates them
};

// The diagnostics_demo template is missing here because it gives further warnings, which its own
// test below checks.
const std::vector<TemplateCase> TEMPLATES = {
    {"hello", 1}, {"sprite", 1}, {"pad", 1},         {"sound", 1},           {"ppu", 1},
    {"chr_sprite", 1}, {"text", 1}, {"scroll", 1}, {"mml_sound", 1}, {"multi_file_demo", 4},
};

TEST(Templates, BuildRightAfterNewWithoutWarningsOfTheirOwn) {
  for (const TemplateCase& t : TEMPLATES) {
    SCOPED_TRACE(t.name);
    zt::TempDir dir;
    ASSERT_EQ(run_zavo({"new", "game", "--template", t.name}, dir.path()).status, 0);
    const zt::RunResult r = run_zavo({"build", "game", "--warnings"}, dir.path());
    const std::string rom = dir.str() + "/game/build/game.nes";
    // The whole output is compared, so a template that starts to give another warning fails here.
    // The aggregation line follows the segment warning, and for multi_file_demo it names 4 files.
    std::string want = "OK: built " + rom + "\nWARNINGS:\n" + SEGMENTS_WARNING;
    if (t.sources > 1)
      want += "OK: multi-source aggregated " + std::to_string(t.sources) + " files via __zavo_combined.asm\n";
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, want);
    EXPECT_EQ(r.status, 0);
    const std::vector<unsigned char> image = read_bytes(rom);
    // 16 header bytes, 32768 bytes of PRG and 8192 bytes of CHR make 40976.
    ASSERT_EQ(image.size(), 40976u);
    EXPECT_EQ(std::string(image.begin(), image.begin() + 4), "NES\x1A");
  }
}

TEST(Templates, DiagnosticsDemoWarnsAndItsSwitchShowsTheMisspelling) {
  zt::TempDir dir;
  ASSERT_EQ(run_zavo({"new", "diag", "--template", "diagnostics_demo"}, dir.path()).status, 0);
  const zt::RunResult ok = run_zavo({"build", "diag", "--warnings"}, dir.path());
  EXPECT_EQ(ok.out, "OK: built " + dir.str() + "/diag/build/diag.nes\nWARNINGS:\n" + SEGMENTS_WARNING +
                        "  - unused label: debug_marker (main.asm:67)\n"
                        "  - unused label: old_title_screen (main.asm:70)\n"
                        "  - suspicious zero-page symbol outside $00-$FF: SCRATCH_ZP=$0300\n");
  EXPECT_EQ(ok.status, 0);

  const zt::fs::path main = dir.path() / "diag" / "main.asm";
  std::string text = read_file(main);
  const std::string off = "DEFINE SHOW_TYPO_ERROR 0\n";
  const size_t at = text.find(off);
  // Must stop the test here: replace() throws when given npos as its position.
  ASSERT_NE(at, std::string::npos);
  // The new text is as long as the old and keeps its line break, so the line number 58 expected
  // below still fits the edited file.
  text.replace(at, off.size(), "DEFINE SHOW_TYPO_ERROR 1\n");
  zt::write_file(main, text);
  const zt::RunResult bad = run_zavo({"build", "diag"}, dir.path());
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.out, "");
  // rfind with position 0 matches only at the start of the text, so this is a prefix test and more
  // lines may follow the first.
  EXPECT_EQ(bad.err.rfind("ERROR: " + main.string() + ":58: undefined symbol: player_xx in expression: player_xx\n", 0), 0u)
      << bad.err;
  EXPECT_NE(bad.err.find("\nDid you mean: player_x, player_dx ?\n"), std::string::npos) << bad.err;
}

// The names that the help topics document, by the module that holds them.
TEST(Sdk, DocumentedNamesAreInTheirModules) {
  // The check goes one way: a name listed here must be reported by sdk-info, but a module may
  // define further macros without failing the test.
  const std::map<std::string, std::vector<std::string>> macros = {
      {"nes/nrom.inc", {"NES_HEADER", "NES_PRG_BEGIN"}},
      {"nes/ppu.inc", {"NES_INIT", "WAIT_VBLANK", "PPU_DISABLE", "PPU_ENABLE_BG_SPR", "PPU_ENABLE_NMI",
                       "PPU_SET_ADDR", "PPU_SET_SCROLL", "PPU_FILL_256", "PPU_UPLOAD_256"}},
      {"nes/vectors.inc", {"NES_VECTORS"}},
      {"nes/chr.inc", {"NES_CHR_EMPTY", "NES_CHR_FILE", "NES_CHR_FILL"}},
      {"nes/sprite.inc", {"SPRITE_ZP", "OAM_HIDE_ALL", "OAM_SET", "OAM_DMA"}},
      {"nes/nmi.inc", {"NMI_ZP", "NMI_BEGIN", "NMI_END", "NMI_WAIT_FRAME"}},
      {"nes/apu.inc", {"APU_MUSIC_ZP", "APU_INIT", "APU_MUSIC_START", "APU_MUSIC_ROUTINES"}},
      {"nes/ppu_text.inc", {"PPU_TEXT_ROUTINES"}},
  };
  for (const auto& [module, names] : macros) {
    SCOPED_TRACE(module);
    const zt::RunResult r = run_zavo({"sdk-info", module});
    ASSERT_EQ(r.status, 0);
    const size_t line = r.out.find("  macros      : ");
    ASSERT_NE(line, std::string::npos) << r.out;
    std::set<std::string> listed;
    // The label is 16 characters long, so the list starts at line + 16 and runs up to the line's
    // end.
    std::istringstream in(r.out.substr(line + 16, r.out.find('\n', line) - line - 16));
    // The list is split at commas and the leading blank of each piece is cut off, so "
    // NES_PRG_BEGIN" is stored as "NES_PRG_BEGIN" and can be found by its exact name.
    for (std::string name; std::getline(in, name, ',');) listed.insert(name.substr(name.find_first_not_of(' ')));
    for (const std::string& n : names) EXPECT_TRUE(listed.count(n)) << n;
  }
  const zt::RunResult nes = run_zavo({"sdk-info", "nes/nes.inc"});
  // The expected text ends in a comma and a blank, so further defines may follow these. The
  // dependency line below ends in a line break and must match in full, order included.
  EXPECT_NE(nes.out.find("  defines     : PPUCTRL, PPUMASK, PPUSTATUS, OAMADDR, OAMDATA, PPUSCROLL, PPUADDR, "
                         "PPUDATA, OAMDMA, JOY1, JOY2, "),
            std::string::npos)
      << nes.out;
  EXPECT_NE(nes.out.find("  direct deps : nrom.inc, ppu.inc, palette.inc, pad.inc, sprite.inc, nmi.inc, chr.inc, "
                         "apu.inc, memory.inc, vectors.inc, ppu_text.inc\n"),
            std::string::npos);
  const zt::RunResult list = run_zavo({"list", "sdk"});
  int modules = 0;
  // The p++ moves past the start of the match just found; without it the same entry would be found
  // forever.
  for (size_t p = 0; (p = list.out.find("  sdk/nes/", p)) != std::string::npos; p++) modules++;
  // An exact count, so adding or removing a module under sdk/nes means changing this number.
  EXPECT_EQ(modules, 20);
}

// Assembles `source` with the installation's include directories; returns the
// image, or fails the test.
std::vector<unsigned char> assemble_nes(const zt::TempDir& dir, const std::string& source,
                                        const std::vector<std::string>& extra = {}) {
  dir.write("main.asm", source);
  std::vector<std::string> args = {"asm", "main.asm", "-o", "out.nes", "--target", "nes-nrom"};
  args.insert(args.end(), extra.begin(), extra.end());
  const zt::RunResult r = run_zavo(args, dir.path());
  // The ASSERT macros need a function returning void, so a failure is only recorded here and the
  // image is read all the same. Callers therefore assert the size before they index into the
  // result.
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  return read_bytes(dir / "out.nes");
}

TEST(Sdk, HeaderVectorsAndChrMacrosLayOutTheRom) {
  zt::TempDir dir;
  // Both spellings of the umbrella, and a module included twice, assemble.
  const std::vector<unsigned char> rom = assemble_nes(dir,
                                                      "  .include \"nes/nes.inc\"\n"
                                                      "  .include \"nes.inc\"\n"
                                                      "  NES_HEADER 2, 1, 0, NES_MIRROR_VERTICAL\n"
                                                      "  NES_PRG_BEGIN\n"
                                                      "RESET: NES_INIT\n"
                                                      "  JMP RESET\n"
                                                      "NMI: IRQ: RTI\n"
                                                      "  NES_VECTORS NMI, RESET, IRQ\n"
                                                      "  NES_CHR_FILL $AA\n");
  ASSERT_EQ(rom.size(), 40976u);
  // After the four signature bytes come the arguments 2 and 1, then 01 for the vertical mirroring.
  EXPECT_EQ(zt::hex_bytes({rom.begin(), rom.begin() + 16}), "4E 45 53 1A 02 01 01 00 00 00 00 00 00 00 00 00");
  // PRG starts at file offset 16 and at address $8000, so offset 16 + 0x7FFA is $FFFA, where the
  // 6502 vectors lie. They are stored low byte first in the order NMI, RESET, IRQ. NMI and IRQ
  // share the address $8000 + 68 + 3 = $8047, hence 47 80 twice.
  EXPECT_EQ(zt::hex_bytes({rom.begin() + 16 + 0x7FFA, rom.begin() + 16 + 0x8000}), "47 80 00 80 47 80");
  EXPECT_EQ(rom[16], 0x78);                // SEI at $8000; NES_INIT is 68 bytes, JMP 3
  // This is $FFF9, the last byte before the vectors.
  EXPECT_EQ(rom[16 + 0x7FF9], 0xFF);       // PRG fill
  // A set made of the whole CHR part has a single member only if all 8192 bytes are $AA.
  EXPECT_EQ(std::set<unsigned char>(rom.begin() + 16 + 0x8000, rom.end()), std::set<unsigned char>{0xAA});

  // A second directory, so that the first ROM cannot be read by mistake if this assembly writes
  // none.
  zt::TempDir small;
  const std::vector<unsigned char> rom16 = assemble_nes(small,
                                                        "  .include \"nes/nes.inc\"\n"
                                                        "  NES_HEADER 1, 1, 0, 0\n"
                                                        "  NES_PRG_BEGIN\n"
                                                        "RESET: JMP RESET\n"
                                                        "  NES_VECTORS RESET, RESET, RESET\n"
                                                        "  NES_CHR_EMPTY\n");
  ASSERT_EQ(rom16.size(), 16u + 0x4000 + 0x2000);
  // With one 16 KB bank PRG starts at $C000, so that it still ends at $FFFF with the vectors. The
  // jump to its own address is therefore 4C 00 C0.
  EXPECT_EQ(zt::hex_bytes({rom16.begin() + 16, rom16.begin() + 19}), "4C 00 C0");
}

TEST(Sdk, RamBeginPlacesVariablesOutsideTheImage) {
  zt::TempDir dir;
  const std::vector<unsigned char> rom = assemble_nes(dir,
                                                      "  .include \"nes/nes.inc\"\n"
                                                      "  NES_HEADER 2, 1, 0, 0\n"
                                                      "  NES_RAM_BEGIN $0300\n"
                                                      "counter: .res 2\n"
                                                      "flag: .res 1\n"
                                                      "  NES_PRG_BEGIN\n"
                                                      "RESET: LDA flag\n"
                                                      "  STA counter+1\n"
                                                      "  JMP RESET\n"
                                                      "  NES_VECTORS RESET, RESET, RESET\n"
                                                      "  NES_CHR_EMPTY\n");
  // The same size as without variables: the three reserved bytes take up addresses but no room in
  // the file.
  ASSERT_EQ(rom.size(), 40976u);
  // counter takes $0300 and $0301, so flag is $0302. LDA flag gives AD 02 03 and STA counter+1
  // gives 8D 01 03, and this code comes directly after the header.
  EXPECT_EQ(zt::hex_bytes({rom.begin() + 16, rom.begin() + 22}), "AD 02 03 8D 01 03");
}

// The "Typical source" of the sdk help topic, as printed there.
TEST(Sdk, TheHelpTopicsTypicalSourceAssembles) {
  zt::TempDir dir;
  const std::vector<unsigned char> rom = assemble_nes(dir,
                                                      "  .include \"nes/nes.inc\"\n"
                                                      "  NES_HEADER 2, 1, 0, 0\n"
                                                      "  NES_PRG_BEGIN\n"
                                                      "  RESET:\n"
                                                      "      NES_INIT\n"
                                                      "      WAIT_VBLANK\n"
                                                      "      JMP RESET\n"
                                                      "  NMI: RTI\n"
                                                      "  IRQ: RTI\n"
                                                      "  NES_VECTORS NMI, RESET, IRQ\n"
                                                      "  NES_CHR_EMPTY\n");
  ASSERT_EQ(rom.size(), 40976u);
  // NES_INIT takes 68 bytes, so WAIT_VBLANK starts at offset 0x44: BIT $2002, then BPL with FB,
  // which is -5. From $8049, the address after the branch, that leads back to the BIT at $8044.
  // JMP RESET and the RTI of NMI follow.
  EXPECT_EQ(zt::hex_bytes({rom.begin() + 16 + 0x44, rom.begin() + 16 + 0x4D}), "2C 02 20 10 FB 4C 00 80 40");
}

// Every macro of every module assembles without a warning of its own, and
// every loop that branches by a *-relative distance lands on the first byte
// of an instruction of the same macro.
TEST(Sdk, AllModulesAssembleAndTheirLoopsLandOnInstructions) {
  zt::TempDir dir;
  const std::string source = read_file(std::string(ZAVO_TEST_DATA_DIR) + "/e2e/sdk/all_modules.asm");
  dir.write("main.asm", source);
  const zt::RunResult r = run_zavo(
      {"asm", "main.asm", "-o", "out.nes", "--target", "nes-nrom", "--listing", "out.lst", "--warnings"}, dir.path());
  ASSERT_EQ(r.err, "");
  EXPECT_EQ(r.out, "OK: wrote out.nes\nWARNINGS:\n" + SEGMENTS_WARNING);

  struct Row {
    long addr;
    std::vector<int> bytes;
    std::string text;
  };
  std::vector<Row> rows;
  // Start addresses of the instructions in all PRG rows. They are gathered in full before a branch
  // is checked, because a forward branch leads to a row that has not been read yet.
  std::set<long> starts;
  std::istringstream lst(read_file(dir / "out.lst"));
  for (std::string line; std::getline(lst, line);) {
    // Only PRG rows hold instructions; the banner and other segments are skipped.
    const size_t dollar = line.find(" $"), bar = line.find(" | ");
    if (dollar == std::string::npos || bar == std::string::npos || line.find(" PRG ") == std::string::npos) continue;
    Row row;
    // The address is the hexadecimal text between " $" and the next colon.
    row.addr = std::stol(line.substr(dollar + 2, line.find(':', dollar) - dollar - 2), nullptr, 16);
    // The byte column is at most 48 characters wide, room for 16 bytes of two digits and a blank.
    // Cutting there keeps the source text out of the number parsing.
    std::istringstream hex(line.substr(line.find(": ", dollar) + 2, 48));
    for (std::string b; hex >> b;) row.bytes.push_back(std::stoi(b, nullptr, 16));
    row.text = line.substr(bar + 3);
    const size_t first = row.text.find_first_not_of(' ');
    // A row without source text gives npos, on which substr would throw, so it becomes an empty
    // string.
    row.text = first == std::string::npos ? "" : row.text.substr(first);
    // Rows whose text starts with a dot are directives, and the bytes they emit are data, not a
    // place to branch to.
    if (!row.bytes.empty() && row.text[0] != '.') starts.insert(row.addr);
    rows.push_back(row);
  }
  int relative = 0;
  for (const Row& row : rows) {
    // Keeps branches written like "BNE *-3": a B, then a blank and a star right after the
    // three-letter mnemonic, and two bytes of code. Branches to labels are left out, since the
    // assembler works out their distance itself.
    if (row.text.size() < 5 || row.text[0] != 'B' || row.text.find(" *") != 3 || row.bytes.size() != 2) continue;
    // The second byte is a signed distance, so 0xFB, or 251, becomes -5.
    const int disp = row.bytes[1] > 127 ? row.bytes[1] - 256 : row.bytes[1];
    // The 6502 counts from the instruction after the two-byte branch. A branch at $8047 with
    // distance -5 leads to $8047 + 2 - 5 = $8044.
    const long target = row.addr + 2 + disp;
    EXPECT_TRUE(starts.count(target)) << row.text << " at $" << std::hex << row.addr;
    relative++;
  }
  // Guards against an empty success: if the listing's layout changed and no row matched the
  // filter, the loop above would check nothing.
  EXPECT_GE(relative, 30);
}

}  // namespace
