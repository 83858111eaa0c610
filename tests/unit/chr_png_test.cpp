// PNG images to NES pattern tiles: exact bytes for known tiles, the two ways
// colours become pixel values, and every error.
#include <gtest/gtest.h>
#include <zlib.h>

#include "base/asm_error.h"
#include "png_write.h"
#include "project/chr_png.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

const zt::Rgb WHITE{255, 255, 255}, BLACK{0, 0, 0}, RED{255, 0, 0}, GREEN{0, 255, 0},
    BLUE{0, 0, 255}, GREY{128, 128, 128};

// Pixel values (0-3) of a width x height image from a function of x, y.
template <typename F>
Bytes pixels(std::uint32_t w, std::uint32_t h, F f) {
  Bytes out;
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) out.push_back(static_cast<std::uint8_t>(f(x, y)));
  return out;
}

// Two known tiles side by side: tile 0 has the columns 0 0 1 1 2 2 3 3 in
// every row; tile 1 is value 3 in its top half and 0 below.
Bytes two_tiles() {
  return pixels(16, 8, [](std::uint32_t x, std::uint32_t y) -> int {
    if (x < 8) return static_cast<int>(x / 2);
    return y < 4 ? 3 : 0;
  });
}

const Bytes TWO_TILES_CHR = {
    0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33,  // tile 0, bit 0
    0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F,  // tile 0, bit 1
    0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00,  // tile 1, bit 0
    0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00,  // tile 1, bit 1
};

TEST(ChrPng, IndexedRoundTrip) {
  // The palette's order decides, not the colours' brightness.
  Bytes png = zt::png_indexed(16, 8, two_tiles(), {WHITE, BLACK, RED, GREEN});
  EXPECT_EQ(png_bytes_to_chr(png, "t.png"), TWO_TILES_CHR);
}

TEST(ChrPng, RgbByBrightness) {
  // Darkest to brightest: BLACK, GREY, GREEN... so the colours given in
  // brightness order give the values 0..3 ...
  EXPECT_EQ(png_bytes_to_chr(zt::png_rgb(16, 8, two_tiles(), {BLACK, RED, GREEN, WHITE}), "t.png"),
            TWO_TILES_CHR);
  // ... and the palette order of the indexed test, as RGB, gives other bytes:
  // WHITE (index 0) is brightest (3), BLACK 0, RED 1, GREEN 2.
  Bytes chr = png_bytes_to_chr(zt::png_rgb(16, 8, two_tiles(), {WHITE, BLACK, RED, GREEN}), "t.png");
  // Tile 0 columns: 3 3 0 0 1 1 2 2 -> bit 0: 11001100, bit 1: 11000011.
  Bytes expect_tile0 = {0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC,
                        0xC3, 0xC3, 0xC3, 0xC3, 0xC3, 0xC3, 0xC3, 0xC3};
  ASSERT_EQ(chr.size(), 32u);
  EXPECT_EQ(Bytes(chr.begin(), chr.begin() + 16), expect_tile0);
  // Tile 1: GREEN (2) on top, WHITE (3) below.
  Bytes expect_tile1 = {0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,
                        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(Bytes(chr.begin() + 16, chr.end()), expect_tile1);
}

TEST(ChrPng, GreyAndTransparentPixels) {
  // Grey samples rank by brightness like RGB.
  Bytes grey_samples;
  for (std::uint8_t v : two_tiles()) grey_samples.push_back(static_cast<std::uint8_t>(v * 80));
  EXPECT_EQ(png_bytes_to_chr(zt::png_encode(16, 8, PNG_FORMAT_GRAY, grey_samples), "g.png"),
            TWO_TILES_CHR);
  // A fully transparent pixel is value 0 even beside black.
  Bytes rgba;
  for (std::uint8_t v : two_tiles()) {
    if (v == 0) rgba.insert(rgba.end(), {255, 255, 255, 0});
    else rgba.insert(rgba.end(), {static_cast<std::uint8_t>(v * 60), 0, 0, 255});
  }
  EXPECT_EQ(png_bytes_to_chr(zt::png_encode(16, 8, PNG_FORMAT_RGBA, rgba), "a.png"), TWO_TILES_CHR);
}

TEST(ChrPng, ImageWideRankingKeepsSolidTiles) {
  // An image of black and white: a solid white tile is value 1 everywhere,
  // not 0, because the ranking spans the whole image.
  Bytes px = pixels(16, 8, [](std::uint32_t x, std::uint32_t) { return x < 8 ? 0 : 1; });
  Bytes chr = png_bytes_to_chr(zt::png_rgb(16, 8, px, {BLACK, WHITE}), "bw.png");
  Bytes expect(32, 0);
  for (int i = 16; i < 24; ++i) expect[i] = 0xFF;
  EXPECT_EQ(chr, expect);
}

TEST(ChrPng, MoreThanFourColoursInTheImageRankPerTile) {
  // Tile 0 uses BLACK and BLUE, tile 1 RED, GREEN, WHITE, GREY: six colours
  // in all, each tile ranks its own, darkest first.
  Bytes px = pixels(16, 8, [](std::uint32_t x, std::uint32_t) -> int {
    if (x < 8) return x < 4 ? 0 : 1;  // BLACK, BLUE
    return 2 + static_cast<int>((x - 8) / 2);  // RED, GREEN, WHITE, GREY in pairs of columns
  });
  Bytes chr = png_bytes_to_chr(zt::png_rgb(16, 8, px, {BLACK, BLUE, RED, GREEN, WHITE, GREY}), "six.png");
  // Tile 0: BLACK 0, BLUE 1 -> bit 0 = 00001111.
  // Tile 1: by brightness RED (76245) 0, GREY 1, GREEN 2, WHITE 3;
  // columns RED RED GREEN GREEN WHITE WHITE GREY GREY = 0 0 2 2 3 3 1 1.
  Bytes expect = {0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0, 0, 0, 0, 0, 0, 0, 0,
                  0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F,
                  0x3C, 0x3C, 0x3C, 0x3C, 0x3C, 0x3C, 0x3C, 0x3C};
  EXPECT_EQ(chr, expect);
}

TEST(ChrPng, LongPalettesGoByFours) {
  // Palette entries 4-7 are a second set of four: entry 5 is value 1.
  std::vector<zt::Rgb> pal = {BLACK, RED, GREEN, WHITE, BLACK, BLUE, GREY, WHITE};
  Bytes px = two_tiles();
  for (auto& v : px) v = static_cast<std::uint8_t>(v + 4);
  EXPECT_EQ(png_bytes_to_chr(zt::png_indexed(16, 8, px, pal), "long.png"), TWO_TILES_CHR);
}

TEST(ChrPng, FullPatternTable) {
  // 128x128 pixels: 256 tiles, 4 KB; tile n holds its number in row 0.
  Bytes px = pixels(128, 128, [](std::uint32_t x, std::uint32_t y) -> int {
    if (y % 8 != 0) return 0;
    int tile = static_cast<int>((y / 8) * 16 + x / 8);
    return (tile >> (7 - x % 8)) & 1;
  });
  Bytes chr = png_bytes_to_chr(zt::png_indexed(128, 128, px, {BLACK, WHITE}), "table.png");
  ASSERT_EQ(chr.size(), 4096u);
  for (int t = 0; t < 256; ++t) {
    EXPECT_EQ(chr[static_cast<size_t>(t) * 16], t) << t;
    for (int i = 1; i < 16; ++i) EXPECT_EQ(chr[static_cast<size_t>(t) * 16 + i], 0) << t;
  }
}

struct ErrorCase {
  std::string what;
  Bytes png;
  std::string message;
};

// A valid PNG whose header claims another size (its checksum made right).
Bytes with_size(Bytes png, std::uint32_t width, std::uint32_t height) {
  for (int i = 0; i < 4; ++i) {
    png[16 + i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
    png[20 + i] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
  }
  const uLong crc = crc32(0, png.data() + 12, 17);  // "IHDR" and its 13 bytes
  for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
  return png;
}

std::vector<ErrorCase> error_cases() {
  // 64x16: tile 12 is the fifth tile of the second row, at x=32, y=8.
  Bytes five = pixels(64, 16, [](std::uint32_t x, std::uint32_t y) -> int {
    if (y >= 8 && x >= 32 && x < 40) return static_cast<int>(x - 32) % 5;
    return 0;
  });
  Bytes clash = pixels(16, 8, [](std::uint32_t x, std::uint32_t) { return x == 9 ? 5 : 1; });
  std::vector<zt::Rgb> eight = {BLACK, WHITE, RED, GREEN, BLUE, GREY, WHITE, RED};
  return {
      {"more than 4 colours (indexed)", zt::png_indexed(64, 16, five, eight),
       "art.png: more than 4 colours in tile 12 at x=32,y=8"},
      {"more than 4 colours (RGB)", zt::png_rgb(64, 16, five, eight),
       "art.png: more than 4 colours in tile 12 at x=32,y=8"},
      {"width", zt::png_indexed(12, 8, Bytes(96, 0), {BLACK}),
       "art.png: size 12x8 is not a multiple of 8"},
      {"height", zt::png_rgb(8, 20, Bytes(160, 0), {BLACK}),
       "art.png: size 8x20 is not a multiple of 8"},
      {"two entries, one value", zt::png_indexed(16, 8, clash, eight),
       "art.png: palette entries 1 and 5 both give pixel value 1 in tile 1 at x=8,y=0"},
      // A small file cannot hold 64 MB of pixels: refused before they are
      // allocated.
      {"huge size, tiny file", with_size(zt::png_rgb(8, 8, Bytes(64, 0), {BLACK}), 4096, 4096),
       "art.png: cannot decode PNG: file ends early"},
      {"over 4096x4096", with_size(zt::png_rgb(8, 8, Bytes(64, 0), {BLACK}), 4097, 4096),
       "art.png: cannot decode PNG: image too large"},
      {"not a PNG", Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}, "art.png: not a PNG file"},
      {"empty", Bytes{}, "art.png: not a PNG file"},
  };
}

TEST(ChrPng, Errors) {
  for (const ErrorCase& c : error_cases()) {
    try {
      png_bytes_to_chr(c.png, "art.png");
      ADD_FAILURE() << c.what << ": no error";
    } catch (const AsmError& e) {
      EXPECT_EQ(e.message(), c.message) << c.what;
    }
  }
  Bytes truncated = zt::png_indexed(16, 8, two_tiles(), {BLACK, WHITE, RED, GREEN});
  truncated.resize(truncated.size() - 20);
  try {
    png_bytes_to_chr(truncated, "cut.png");
    ADD_FAILURE() << "truncated: no error";
  } catch (const AsmError& e) {
    EXPECT_TRUE(e.message().starts_with("cut.png: cannot decode PNG: ")) << e.message();
  }
}

TEST(ChrPng, ChrPathBesideThePng) {
  EXPECT_EQ(chr_path_for_png("/p/assets/chr/hero.png"), "/p/assets/chr/hero.chr");
  EXPECT_EQ(chr_path_for_png("/p/assets/chr/hero"), "/p/assets/chr/hero.chr");
}

}  // namespace
