// The emulator label formatters on a hand-made image layout: which names go
// where, the bank split of a 32 KB image, and what is left out.
#include <gtest/gtest.h>

#include "base/asm_error.h"
#include "output/debug_labels.h"

namespace {

// HEADER (16 bytes), PRG $8000-$FFFF (32 KB), CHR (8 KB), back to back.
LabelImage nrom32(std::vector<LabelImage::Name> names) {
  LabelImage img;
  img.header = {'N', 'E', 'S', 0x1A, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  img.spans = {{0, 0, 16}, {0x8000, 16, 0x8000}, {0, 16 + 0x8000, 0x2000}};
  img.image_size = 16 + 0x8000 + 0x2000;
  img.names = std::move(names);
  return img;
}

LabelImage::Name label(std::string name, Int value, size_t span) {
  return {std::move(name), value, span, false};
}
LabelImage::Name constant(std::string name, Int value) { return {std::move(name), value, std::nullopt, false}; }

TEST(DebugLabelFiles, PlacesEveryKindOfName) {
  LabelImage img = nrom32({
      label("a_past_the_end", 0x10000, 1),   // after the last PRG byte: no byte to name
      label("b_last_of_bank0", 0xBFFF, 1),
      label("c_first_of_bank1", 0xC000, 1),
      label("d_in_chr", 0x0000, 2),
      label("e_in_header", 0x0004, 0),
      {"f_empty_segment", 0, std::nullopt, true},
      constant("g_rom_constant", 0xFFFA),
      constant("h_ram_mirror", 0x0800),
      constant("i_expansion", 0x5000),
      constant("j_register", 0x401F),
      constant("k_negative", -5),
      constant("l_beyond", 0x10000),
      constant("m_zero_page", 0x00FF),
  });
  std::vector<LabelFile> fceux = format_fceux_labels(img);
  ASSERT_EQ(fceux.size(), 3u);
  EXPECT_EQ(fceux[0].suffix, ".ram.nl");
  EXPECT_EQ(fceux[0].text, "$0800#h_ram_mirror#\n$5000#i_expansion#\n$401F#j_register#\n$00FF#m_zero_page#\n");
  EXPECT_EQ(fceux[1].suffix, ".0.nl");
  EXPECT_EQ(fceux[1].text, "$BFFF#b_last_of_bank0#\n");
  EXPECT_EQ(fceux[2].suffix, ".1.nl");
  EXPECT_EQ(fceux[2].text, "$C000#c_first_of_bank1#\n$FFFA#g_rom_constant#\n");

  std::vector<LabelFile> mesen = format_mesen_labels(img);
  ASSERT_EQ(mesen.size(), 1u);
  EXPECT_EQ(mesen[0].suffix, ".mlb");
  // Mirrors of RAM and the expansion area are in no Mesen memory type.
  EXPECT_EQ(mesen[0].text,
            "NesPrgRom:3FFF:b_last_of_bank0\n"
            "NesPrgRom:4000:c_first_of_bank1\n"
            "NesPrgRom:7FFA:g_rom_constant\n"
            "NesMemory:401F:j_register\n"
            "NesInternalRam:00FF:m_zero_page\n");
}

TEST(DebugLabelFiles, TrainerShiftsPrgRom) {
  // With a trainer, PRG ROM starts 512 bytes later in the file: a segment
  // laid out right after the header holds the trainer, not PRG ROM.
  LabelImage img;
  img.header = {'N', 'E', 'S', 0x1A, 1, 0, 0x04, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  img.spans = {{0, 0, 16}, {0x7000, 16, 512}, {0xC000, 528, 0x4000}};
  img.names = {label("in_trainer", 0x7000, 1), label("reset", 0xC010, 2)};
  EXPECT_EQ(format_fceux_labels(img)[1].text, "$C010#reset#\n");
  EXPECT_EQ(format_mesen_labels(img)[0].text, "NesPrgRom:0010:reset\n");
}

TEST(DebugLabelFiles, NeedAnINesHeader) {
  LabelImage img = nrom32({});
  img.header[3] = 0;
  EXPECT_THROW(format_fceux_labels(img), AsmError);
  EXPECT_THROW(format_mesen_labels(img), AsmError);
  img.header.resize(8);
  img.header[3] = 0x1A;
  EXPECT_THROW(format_mesen_labels(img), AsmError);
}

}  // namespace
