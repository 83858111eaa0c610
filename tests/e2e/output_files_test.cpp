// The files an assembly writes and what a failing assembly prints, through
// the real program.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "test_support.h"

namespace {

// A small cartridge: a header, code and data in a fixed-size PRG segment, a
// zero-page variable, the vectors at $FFFA, one unused label and one
// suspicious zero-page constant.
const char* const CART =
    "; tiny cartridge\n"                                              // 1
    "buffer_zp = $0300\n"                                             // 2
    "        .segment \"HEADER\", size=16\n"                          // 3
    "        .byte \"NES\", $1A, 2, 1\n"                              // 4
    "        .segment \"PRG\", origin=$8000, size=$20, fill=$FF\n"    // 5
    "RESET:  SEI\n"                                                   // 6
    "        LDX #$FF\n"                                              // 7
    "        TXS\n"                                                   // 8
    "loop:   LDA counter_zp\n"                                        // 9
    "        BNE loop\n"                                              // 10
    "        JMP loop\n"                                              // 11
    "table:  .byte 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17\n"       // 12
    "NMI:    RTI\n"                                                   // 13
    "        .segment \"ZEROPAGE\"\n"                                 // 14
    "counter_zp: .res 1\n"                                            // 15
    "        .segment \"VECTORS\", origin=$FFFA\n"                    // 16
    "        .word NMI, RESET, 0\n";                                  // 17

// Option and file name pairs, the default extras of asm_args. The names are relative, so each run
// writes them into its own working directory. Together with cart.nes they must match OUTPUT_FILES
// below, or old_mask would watch files that no run writes.
const std::vector<std::string> ALL_OUTPUTS = {"--symbols", "cart.sym", "--listing", "cart.lst",
                                              "--map",     "cart.map", "--hex",     "cart.hex"};

// A caller's own extra list replaces ALL_OUTPUTS instead of adding to it, so a test that wants
// both has to copy ALL_OUTPUTS and append to the copy.
std::vector<std::string> asm_args(const std::string& source, const std::string& out,
                                  std::vector<std::string> extra = ALL_OUTPUTS) {
  std::vector<std::string> args = {source, "-o", out};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

// Pads the byte column to 48 characters, room for 16 bytes of three characters each: "A2 FF" has 5
// characters and gets 43 spaces. bytes may not be longer than 48, because the unsigned subtraction
// would wrap to a huge count.
std::string row(const std::string& head, const std::string& bytes, const std::string& text) {
  return head + bytes + std::string(48 - bytes.size(), ' ') + " | " + text + "\n";
}

// Compares all five outputs of one run in full, so a change to any format has to be made here too.
// The expected texts depend on each other: the addresses in the listing return in the symbols, the
// map and the operand bytes.
TEST(OutputFiles, EveryFileOfASmallCartridge) {
  zt::TempDir dir;
  dir.write("cart.asm", CART);
  auto r = zt::run_zavo(asm_args("cart.asm", "cart.nes"), dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "OK: wrote cart.nes\n");
  EXPECT_EQ(r.err, "");

  // The segments follow each other without address gaps. HEADER has 6 written bytes and 10 zeros
  // up to size=16. PRG has 29 bytes ($8000 to $801C) and three $FF fill bytes up to $20. VECTORS
  // adds 6, little-endian. ZEROPAGE adds nothing. LDA counter_zp takes the two-byte zero-page form
  // A5 00 although the label is defined later, and BNE at $8006 counts from $8008 back to $8004,
  // giving FC.
  std::string image = "4E 45 53 1A 02 01 00 00 00 00 00 00 00 00 00 00 "
                      "78 A2 FF 9A A5 00 D0 FC 4C 04 80 01 02 03 04 05 "
                      "06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 40 FF FF FF "
                      "1C 80 00 80 00 00";
  EXPECT_EQ(zt::hex_bytes(zt::read_bytes(dir / "cart.nes")), image);

  // Sorted by character code, so upper case comes before lower case and NMI before RESET, whatever
  // the order in the source. Constants such as buffer_zp stand among the labels.
  EXPECT_EQ(zt::read_file(dir / "cart.sym"),
            "NMI = $801C\nRESET = $8000\nbuffer_zp = $0300\ncounter_zp = $0000\nloop = $8004\n"
            "table = $800B\n");

  EXPECT_EQ(zt::read_file(dir / "cart.lst"),
            "ZAVO6502 v0.4 listing\n\n" +
                row("cart.asm:0003 CODE     $0000: ", "", "        .segment \"HEADER\", size=16") +
                row("cart.asm:0004 HEADER   $0000: ", "4E 45 53 1A 02 01",
                    "        .byte \"NES\", $1A, 2, 1") +
                row("cart.asm:0005 HEADER   $0006: ", "",
                    "        .segment \"PRG\", origin=$8000, size=$20, fill=$FF") +
                row("cart.asm:0006 PRG      $8000: ", "78", "RESET:  SEI") +
                row("cart.asm:0007 PRG      $8001: ", "A2 FF", "        LDX #$FF") +
                row("cart.asm:0008 PRG      $8003: ", "9A", "        TXS") +
                row("cart.asm:0009 PRG      $8004: ", "A5 00", "loop:   LDA counter_zp") +
                row("cart.asm:0010 PRG      $8006: ", "D0 FC", "        BNE loop") +
                row("cart.asm:0011 PRG      $8008: ", "4C 04 80", "        JMP loop") +
                "cart.asm:0012 PRG      $800B: 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10  "
                "... | table:  .byte 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17\n" +
                row("cart.asm:0013 PRG      $801C: ", "40", "NMI:    RTI") +
                row("cart.asm:0014 PRG      $801D: ", "", "        .segment \"ZEROPAGE\"") +
                row("cart.asm:0015 ZEROPAGE $0000: ", "00", "counter_zp: .res 1") +
                row("cart.asm:0016 ZEROPAGE $0001: ", "",
                    "        .segment \"VECTORS\", origin=$FFFA") +
                row("cart.asm:0017 VECTORS  $FFFA: ", "1C 80 00 80 00 00",
                    "        .word NMI, RESET, 0"));

  // The 54 bytes are 16 + 32 + 6, without the byte of ZEROPAGE. For a fixed-size segment, size is
  // the declared size while pc stops after the last byte written: HEADER has size=16 but pc=$0006.
  // The pc of VECTORS is one past $FFFF and so has five digits. Empty sections keep their
  // headings. Only table is reported as unused; buffer_zp is not referenced either, but it is a
  // constant and not a label.
  EXPECT_EQ(zt::read_file(dir / "cart.map"),
            "ZAVO6502 v0.4 map\n"
            "\n"
            "OUTPUT\n"
            "  bytes: 54\n"
            "\n"
            "SEGMENTS\n"
            "  CODE     origin=$0000 size=0 pc=$0000\n"
            "  HEADER   origin=$0000 size=16 pc=$0006\n"
            "  PRG      origin=$8000 size=32 pc=$801D\n"
            "  ZEROPAGE origin=$0000 size=1 pc=$0001\n"
            "  VECTORS  origin=$FFFA size=6 pc=$10000\n"
            "\n"
            "SYMBOLS\n"
            "  NMI                              $801C\n"
            "  RESET                            $8000\n"
            "  buffer_zp                        $0300\n"
            "  counter_zp                       $0000\n"
            "  loop                             $8004\n"
            "  table                            $800B\n"
            "\n"
            "LOCAL LABEL EXPANSIONS\n"
            "\n"
            "DEPENDENCIES\n"
            "  " + dir.str() + "/cart.asm\n"
            "\n"
            "WARNINGS\n"
            "  multiple output segments detected; default binary concatenates segments in "
            "declaration order\n"
            "  unused label: table (cart.asm:12)\n"
            "  suspicious zero-page symbol outside $00-$FF: buffer_zp=$0300\n");

  // Records are placed by segment origin, not by offset in cart.nes, so PRG starts at 8000.
  // ZEROPAGE has no record, and the fill bytes of the fixed-size segments are included. Each
  // record ends in the two's complement of its byte sum: for the vectors
  // 06+FF+FA+00+1C+80+00+80+00+00 is $31B, and $100 - $1B is E5.
  EXPECT_EQ(zt::read_file(dir / "cart.hex"),
            ":020000040000FA\n"
            ":100000004E45531A020100000000000000000000ED\n"
            ":1080000078A2FF9AA500D0FC4C048001020304056D\n"
            ":10801000060708090A0B0C0D0E0F101140FFFFFF99\n"
            ":06FFFA001C8000800000E5\n"
            ":00000001FF\n");
}

// binutils reads the HEX file back into the same bytes as a ranged image over
// the whole address map, gaps filled alike.
TEST(OutputFiles, HexFileAgreesWithTheRangedImage) {
  zt::TempDir dir;
  dir.write("cart.asm", CART);
  // The end given to --bin-end is exclusive: 0 to $10000 gives 65536 bytes, which the map shows as
  // $0000-$FFFF.
  auto r = zt::run_zavo(asm_args("cart.asm", "range.bin",
                                 {"--hex", "cart.hex", "--bin-start", "0", "--bin-end", "$10000",
                                  "--pad-fill", "$5A", "--map", "cart.map"}),
                        dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  // objcopy starts its binary at the lowest address in the HEX file and ends it at the highest.
  // The sizes agree only because HEADER begins at $0000 and VECTORS ends at $FFFF. The gap fill
  // must equal --pad-fill.
  auto oc = zt::run_program("objcopy", {"-I", "ihex", "-O", "binary", "--gap-fill", "0x5A",
                                        "cart.hex", "from_hex.bin"},
                            dir.path());
  ASSERT_EQ(oc.status, 0) << oc.err;
  auto ranged = zt::read_bytes(dir / "range.bin");
  ASSERT_EQ(ranged.size(), 0x10000u);
  EXPECT_EQ(zt::read_bytes(dir / "from_hex.bin"), ranged);
  std::string map = zt::read_file(dir / "cart.map");
  EXPECT_NE(map.find("OUTPUT\n  bytes: 65536\n  range: $0000-$FFFF\n\nSEGMENTS\n"),
            std::string::npos)
      << map;
}

// ---- Failing assemblies: the whole standard-error text ----------------------

struct FailCase {
  // Only labels a failed expectation; it is not passed to the program.
  const char* name;
  std::string source;
  std::string expected;  // "{F}" stands for the source's absolute path
};

// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not replaced again. from must not be empty, since an empty match is found at every position and
// the loop would not end.
std::string replace_all(std::string s, const std::string& from, const std::string& to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

TEST(FailingAssembly, DiagnosticWithContextAndHint) {
  std::string nops;
  for (int i = 1; i <= 9; ++i) nops += "    NOP\n";
  // The context is the faulty line with up to two lines on each side, cut at the ends of the file.
  // In the branch case, back is $8000, NOP and .res 200 put BNE at $80C9, and the offset counts
  // from the next instruction at $80CB: $8000 - $80CB = -203. The last case has no hint, and its
  // text ends right after the context without a blank line.
  const FailCase cases[] = {
      {"mnemonic", nops + "    LDX #0\nloop:\n    LDB #1\n    INX\n    BNE loop\n    RTS\n",
       "ERROR: pass 1: {F}:12: unknown instruction: LDB\n"
       "\n"
       "     10 |     LDX #0\n"
       "     11 | loop:\n"
       ">    12 |     LDB #1\n"
       "     13 |     INX\n"
       "     14 |     BNE loop\n"
       "\n"
       "Hint: unknown CPU mnemonic. Did you mean: LDY, LDX, LDA, CLD ?\n"},
      // Undefined names only fail in the emitting pass, so no pass prefix.
      {"symbol",
       "player_x = $10\nplayer_y = $11\nplayer_speed = $12\nscore = $13\n    LDA playr_x\n",
       "ERROR: {F}:5: undefined symbol: playr_x in expression: playr_x\n"
       "\n"
       "      3 | player_speed = $12\n"
       "      4 | score = $13\n"
       ">     5 |     LDA playr_x\n"
       "\n"
       "Hint: symbol \"playr_x\" is not defined.\n"
       "Did you mean: player_x, player_y, player_speed ?\n"
       "Check spelling, include order, or add the missing label/DEFINE.\n"},
      {"directive", "  .bytes 1, 2 ; data\nstart:\n",
       "ERROR: pass 1: {F}:1: unknown directive: .bytes\n"
       "\n"
       ">     1 |   .bytes 1, 2 ; data\n"
       "      2 | start:\n"
       "\n"
       "Hint: unknown assembler directive. Similar directives: byte, res\n"},
      {"branch", "    .org $8000\nback: NOP\n    .res 200\n    BNE back\n",
       "ERROR: {F}:4: branch target out of range: offset -203; allowed -128..127\n"
       "\n"
       "      2 | back: NOP\n"
       "      3 |     .res 200\n"
       ">     4 |     BNE back\n"
       "\n"
       "Hint: 6502 relative branches can only reach about -128..+127 bytes. Use JMP, move code "
       "closer, or invert the branch condition.\n"},
      {"no hint", "  NOP\n  .assert 0, \"size\"\n  NOP\n",
       "ERROR: {F}:2: ASSERT failed: size\n"
       "\n"
       "      1 |   NOP\n"
       ">     2 |   .assert 0, \"size\"\n"
       "      3 |   NOP\n"},
  };
  for (const FailCase& c : cases) {
    // A new directory for each case, so an out.bin found below can only come from this run.
    zt::TempDir dir;
    // The program is given the relative name but prints the absolute one, so the path returned by
    // write() is what replaces {F}.
    std::string file = dir.write("main.asm", c.source).string();
    auto r = zt::run_zavo({"main.asm", "-o", "out.bin"}, dir.path());
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_EQ(r.err, replace_all(c.expected, "{F}", file)) << c.name;
    EXPECT_FALSE(std::filesystem::exists(dir / "out.bin")) << c.name;
  }
}

// ---- Which files a failure leaves ------------------------------------------

const std::vector<std::string> OUTPUT_FILES = {"cart.nes", "cart.sym", "cart.lst", "cart.map",
                                               "cart.hex"};

// Each file's old text contains its own name, so the old text of another file does not count as
// unchanged.
void write_old_outputs(const zt::TempDir& dir) {
  for (const std::string& f : OUTPUT_FILES) dir.write(f, "old " + f);
}

// Which of OUTPUT_FILES still hold their old text, as a string of 0/1.
std::string old_mask(const zt::TempDir& dir) {
  std::string mask;
  for (const std::string& f : OUTPUT_FILES) {
    // A missing file counts as 0, like a changed one, and is not read. The digits follow
    // OUTPUT_FILES: nes, sym, lst, map, hex.
    mask += std::filesystem::exists(dir / f) && zt::read_file(dir / f) == "old " + f ? '1' : '0';
  }
  return mask;
}

TEST(FailingAssembly, FailuresBeforeTheImageLeaveEveryFileAsItWas) {
  const std::pair<const char*, const char*> cases[] = {
      {"line", "  .segment \"PRG\", origin=$8000\n  LDB #1\n"},
      // Too large for its fixed size: found while the image is built.
      {"segment", "  .segment \"PRG\", origin=$8000, size=2\n  LDA #1\n  NOP\n"},
      {"range", "  .segment \"PRG\", origin=$8000\n  NOP\n"},
  };
  for (auto [name, source] : cases) {
    zt::TempDir dir;
    dir.write("cart.asm", source);
    write_old_outputs(dir);
    std::vector<std::string> extra = ALL_OUTPUTS;
    // Only this case needs the option: its NOP at $8000 lies beyond an image that ends at $7000.
    // The std::string makes this a comparison of text and not of pointers.
    if (std::string(name) == "range") extra.insert(extra.end(), {"--bin-end", "$7000"});
    auto r = zt::run_zavo(asm_args("cart.asm", "cart.nes", extra), dir.path());
    EXPECT_EQ(r.status, 1) << name;
    EXPECT_EQ(old_mask(dir), "11111") << name << ": " << r.err;
  }
  // The same oversized segment with no other outputs asked for, to pin the message: LDA #1 takes 2
  // bytes and NOP 1, so 3 > 2. It names the segment and has no file, line or context.
  zt::TempDir dir;
  dir.write("cart.asm", "  .segment \"PRG\", origin=$8000, size=2\n  LDA #1\n  NOP\n");
  auto r = zt::run_zavo({"cart.asm", "-o", "cart.nes"}, dir.path());
  EXPECT_EQ(r.err, "ERROR: segment PRG too large: 3 > 2 bytes\n");
}

// A listing long enough to go to its temporary file during the emitting pass,
// which then fails on its last line: no file changes and nothing is left.
TEST(FailingAssembly, LongListingOfAFailedRunLeavesNoTrace) {
  zt::TempDir dir;
  std::string source = "  .segment \"PRG\", origin=$8000\n";
  for (int i = 0; i < 40000; ++i) source += "  NOP\n";
  // An undefined name fails only in the emitting pass, after the rows of all the NOPs. source
  // itself stays without the bad line, for the second run below.
  dir.write("cart.asm", source + "  LDA missing\n");
  write_old_outputs(dir);
  auto r = zt::run_zavo(asm_args("cart.asm", "cart.nes", ALL_OUTPUTS), dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(old_mask(dir), "11111") << r.err;
  // Looks for leftovers by the ".tmp-" in their names, since old_mask sees only the five final
  // names.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
  // The same program without the bad line must succeed and shows that the listing really is long:
  // 40000 rows of about 87 characters are some 3.4 MB, well over the 2 MiB (1 << 21) required.
  dir.write("cart.asm", source);
  r = zt::run_zavo(asm_args("cart.asm", "cart.nes", ALL_OUTPUTS), dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_GT(zt::read_file(dir / "cart.lst").size(), size_t{1} << 21);
}

TEST(FailingAssembly, LaterFailuresKeepWhatWasAlreadyWritten) {
  // A RAM segment over its size is only found by the map, after the image,
  // the symbols and the listing.
  zt::TempDir dir;
  dir.write("cart.asm", "  .segment \"BSS\", origin=$200, size=1\n  .res 2\n");
  write_old_outputs(dir);
  auto r = zt::run_zavo(asm_args("cart.asm", "cart.nes"), dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "ERROR: segment BSS too large: 2 > 1 bytes\n");
  // The image, symbols and listing are already replaced; the map that failed and the HEX file that
  // would follow keep their old text.
  EXPECT_EQ(old_mask(dir), "00011");
  // The new image is empty, because the only segment is BSS and its bytes do not go into the
  // binary.
  EXPECT_EQ(zt::read_file(dir / "cart.nes"), "");
}

// Whether this process can write where permissions say it may not (root).
bool permissions_bypassed(const zt::TempDir& dir) {
  std::filesystem::create_directory(dir / "probe");
  ::chmod((dir / "probe").c_str(), 0555);
  // Tries a real write instead of looking at the user id, so any privilege that overrides the mode
  // is noticed.
  bool bypassed = static_cast<bool>(std::ofstream(dir / "probe" / "f"));
  ::chmod((dir / "probe").c_str(), 0755);
  return bypassed;
}

struct UnwritableCase {
  const char* name;
  std::vector<std::string> args;  // after the source
  // The whole standard-error text. Paths appear in it as given on the command line, not made
  // absolute as in FailCase.
  const char* error;
};

// Sets up every obstacle for each case, whichever one its arguments run into, and checks
// afterwards that none was altered. The modes are set last, once the entries exist. cart.asm is
// both the source and the plain file used as a parent directory.
void check_unwritable(const UnwritableCase& c) {
  zt::TempDir dir;
  dir.write("cart.asm", "  NOP\n");
  dir.write("readonly.hex", "keep");
  std::filesystem::create_directory(dir / "adir");
  std::filesystem::create_directory(dir / "locked");
  ::chmod((dir / "locked").c_str(), 0555);
  ::chmod((dir / "readonly.hex").c_str(), 0444);
  std::vector<std::string> args = {"cart.asm"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  auto r = zt::run_zavo(args, dir.path());
  EXPECT_EQ(r.status, 1) << c.name;
  EXPECT_EQ(r.out, "") << c.name;
  EXPECT_EQ(r.err, c.error) << c.name;
  EXPECT_EQ(zt::read_file(dir / "readonly.hex"), "keep") << c.name;
  EXPECT_TRUE(std::filesystem::is_directory(dir / "adir")) << c.name;
  EXPECT_TRUE(std::filesystem::is_empty(dir / "locked")) << c.name;
}

// These refusals come from the kind of path and not from permissions, so they hold for root as
// well and need no probe.
TEST(FailingAssembly, OutputThatCannotBeWritten) {
  const UnwritableCase cases[] = {
      {"missing directory", {"-o", "nowhere/cart.nes"},
       "ERROR: cannot write nowhere/cart.nes: directory nowhere does not exist\n"},
      {"directory in its place", {"-o", "cart.nes", "--listing", "adir"},
       "ERROR: cannot write adir: is a directory\n"},
      {"parent is a file", {"-o", "cart.nes", "--map", "cart.asm/x.map"},
       "ERROR: cannot write cart.asm/x.map: cart.asm is not a directory\n"},
  };
  for (const UnwritableCase& c : cases) check_unwritable(c);
}

// Kept apart from the cases above because a privileged process would manage these writes; the skip
// then covers only this test.
TEST(FailingAssembly, OutputWithoutPermission) {
  zt::TempDir probe;
  if (permissions_bypassed(probe))
    GTEST_SKIP() << "running with privileges that bypass file permissions";
  const UnwritableCase cases[] = {
      {"read-only directory", {"-o", "locked/cart.nes"},
       "ERROR: cannot write locked/cart.nes: Permission denied\n"},
      {"read-only file", {"-o", "cart.nes", "--hex", "readonly.hex"},
       "ERROR: cannot write readonly.hex: Permission denied\n"},
  };
  for (const UnwritableCase& c : cases) check_unwritable(c);
}

}  // namespace
