/*
 * Turns PNG images into NES tile bytes. A file is read whole into memory, decoded by libpng into
 * one value per pixel, then cut into 8x8 tiles whose colours become values 0 to 3, packed as two
 * bit planes. Errors raised inside libpng jump back to decode, which returns false; read_pixels
 * then throws the AsmError, so that exception does not have to pass through libpng's C frames. The
 * project step runs this path for each listed PNG whose .chr is missing or older.
 */
#include "project/chr_png.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "base/asm_error.h"
#include "base/file_write.h"
#include "project/project_paths.h"

namespace {

// A decoded image: one value per pixel, the palette index (indexed images) or
// the colour key (others).
struct Pixels {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool indexed = false;
  // Row by row from the top left, so pixel (x, y) is at y * width + x.
  std::vector<std::uint32_t> px;
};

// Colour keys of grey and RGB(A) pixels: 0xRRGGBB, or TRANSPARENT.
constexpr std::uint32_t TRANSPARENT = 0xFF000000u;

// Larger images are refused before their pixels are allocated.
constexpr std::uint64_t MAX_PIXELS = std::uint64_t{4096} * 4096;
constexpr std::uint64_t MAX_INFLATE_RATIO = 1032;

// What libpng's callbacks share with the reader. Everything that changes
// after setjmp lives here, outside the frame that calls setjmp.
struct ReadState {
  // Borrowed from the caller, so it must outlive the decoding.
  const std::vector<std::uint8_t>* bytes = nullptr;
  // Next byte to hand to libpng; stays at or below bytes->size().
  size_t pos = 0;
  std::string error;
  std::vector<std::uint8_t> buffer;
  // Pointers into buffer, one per row: resizing buffer after they are set would leave them
  // dangling.
  std::vector<png_bytep> rows;
  png_uint_32 width = 0, height = 0;
  int color_type = 0;
  // Counted after the transforms: 1 for palette images, else 3 or 4. read_pixels steps through a
  // row by it.
  int channels = 0;
};

// Must deliver exactly n bytes or not return. png_error jumps away, so the copy is never reached
// with too few bytes left.
extern "C" void zavo_png_read(png_structp png, png_bytep out, png_size_t n) {
  auto* st = static_cast<ReadState*>(png_get_io_ptr(png));
  if (st->pos + n > st->bytes->size()) png_error(png, "file ends early");
  std::memcpy(out, st->bytes->data() + st->pos, n);
  st->pos += n;
}

// libpng requires that an error handler does not return. The message is copied before the jump
// because it may live in a stack frame that the jump discards.
extern "C" void zavo_png_error(png_structp png, png_const_charp msg) {
  auto* st = static_cast<ReadState*>(png_get_error_ptr(png));
  st->error = msg ? msg : "unknown error";
  png_longjmp(png, 1);
}

// Ignores warnings and lets decoding go on; without a handler libpng would print them on the error
// stream.
extern "C" void zavo_png_warning(png_structp, png_const_charp) {}

// Decodes into st.buffer: one byte per pixel (palette index) for indexed
// images, else 8-bit RGB or RGBA. Returns false with st.error set on failure.
bool decode(ReadState& st) {
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, &st, zavo_png_error, zavo_png_warning);
  if (!png) {
    st.error = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    st.error = "out of memory";
    return false;
  }
  // An error in the calls below lands here with a nonzero result and st.error already set. png and
  // info keep their values across the jump because neither is assigned after setjmp.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &st, zavo_png_read);
  png_read_info(png, info);
  int bit_depth = 0, interlace = 0;
  png_get_IHDR(png, info, &st.width, &st.height, &bit_depth, &st.color_type, &interlace, nullptr,
               nullptr);
  if (std::uint64_t{st.width} * st.height > MAX_PIXELS) png_error(png, "image too large");
  // Deflate expands at most 1032 times, so a file too short to hold its
  // pixels is refused before their buffer (up to 64 MB) is allocated.
  const std::uint64_t image_bits =
      std::uint64_t{st.width} * st.height * static_cast<std::uint64_t>(bit_depth) * png_get_channels(png, info);
  // Uses the file's own depth and channels, before any transform. A 4096x4096 image of 8-bit RGBA
  // is 67108864 bytes, so its file must have at least 65028 bytes to pass.
  if (image_bits / 8 > MAX_INFLATE_RATIO * st.bytes->size()) png_error(png, "file ends early");
  // Palette images must skip the expansion: it would replace the indices with RGB colours, and the
  // indices are what give the pixel values.
  if (st.color_type == PNG_COLOR_TYPE_PALETTE) {
    png_set_packing(png);  // one index per byte, whatever the bit depth
  } else {
    png_set_expand(png);  // low-depth grey to 8 bits, tRNS to an alpha channel
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
  }
  png_set_interlace_handling(png);
  // Puts the transforms into effect, so channels and row size must be asked for afterwards. A
  // 16-pixel row of 4-bit grey without transparency grows from 8 bytes to 48 here.
  png_read_update_info(png, info);
  st.channels = png_get_channels(png, info);
  size_t rowbytes = png_get_rowbytes(png, info);
  st.buffer.assign(rowbytes * st.height, 0);
  st.rows.resize(st.height);
  for (png_uint_32 y = 0; y < st.height; ++y) st.rows[y] = st.buffer.data() + y * rowbytes;
  png_read_image(png, st.rows.data());
  // Reads on to the end chunk, so a file cut off after its pixel data is refused too.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// The signature test does not consume the eight bytes: st.pos starts at 0 and libpng reads them
// again itself.
Pixels read_pixels(const std::vector<std::uint8_t>& bytes, const std::string& name) {
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0)
    throw AsmError(name + ": not a PNG file");
  ReadState st;
  st.bytes = &bytes;
  if (!decode(st)) throw AsmError(name + ": cannot decode PNG: " + st.error);
  Pixels p;
  p.width = st.width;
  p.height = st.height;
  p.indexed = st.color_type == PNG_COLOR_TYPE_PALETTE;
  p.px.reserve(size_t{p.width} * p.height);
  const size_t ch = p.indexed ? 1 : static_cast<size_t>(st.channels);
  for (png_uint_32 y = 0; y < p.height; ++y) {
    const std::uint8_t* row = st.rows[y];
    for (png_uint_32 x = 0; x < p.width; ++x) {
      const std::uint8_t* s = row + x * ch;
      if (p.indexed) {
        p.px.push_back(s[0]);
      } else if (ch == 4 && s[3] == 0) {
        // One key for every fully transparent pixel, whatever RGB it hides, so hidden colours do
        // not count towards the limit of four.
        p.px.push_back(TRANSPARENT);
      } else {
        // The top byte stays 0, so no visible colour can equal TRANSPARENT. Partial alpha is
        // dropped. Red 255, green 128, blue 0 gives 0xFF8000.
        p.px.push_back((std::uint32_t{s[0]} << 16) | (std::uint32_t{s[1]} << 8) | s[2]);
      }
    }
  }
  return p;
}

// Darker first; the transparent colour before every other.
bool darker(std::uint32_t a, std::uint32_t b) {
  // Integer brightness scaled by 1000: black is 0 and white 255000, so -1 sorts before both.
  auto luma = [](std::uint32_t c) -> std::int64_t {
    if (c == TRANSPARENT) return -1;
    return 299 * ((c >> 16) & 0xFF) + 587 * ((c >> 8) & 0xFF) + 114 * (c & 0xFF);
  };
  std::int64_t la = luma(a), lb = luma(b);
  // Equal brightness falls back to the key itself, so distinct colours have one fixed order that
  // does not depend on where they occur in the image.
  return la != lb ? la < lb : a < b;
}

// x and y are the pixel position of the tile's top left corner. In an image 128 pixels wide, tile
// 17 is at x=8,y=8.
std::string tile_where(size_t tile, std::uint32_t x, std::uint32_t y) {
  return "tile " + std::to_string(tile) + " at x=" + std::to_string(x) + ",y=" + std::to_string(y);
}

}  // namespace

std::vector<std::uint8_t> png_bytes_to_chr(const std::vector<std::uint8_t>& png,
                                           const std::string& name) {
  Pixels img = read_pixels(png, name);
  if (img.width == 0 || img.height == 0 || img.width % 8 != 0 || img.height % 8 != 0)
    throw AsmError(name + ": size " + std::to_string(img.width) + "x" +
                   std::to_string(img.height) + " is not a multiple of 8");

  // Grey and RGB images of at most 4 colours rank them over the whole image.
  std::vector<std::uint32_t> image_colours;
  if (!img.indexed) {
    // Sorts a copy, since img.px must stay in pixel order for the tiles.
    std::vector<std::uint32_t> all(img.px);
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    // Leaving image_colours empty is the signal for ranking per tile. It cannot be confused with a
    // ranked image, which has at least one colour.
    if (all.size() <= 4) {
      image_colours = all;
      std::sort(image_colours.begin(), image_colours.end(), darker);
    }
  }

  const std::uint32_t tiles_x = img.width / 8, tiles_y = img.height / 8;
  std::vector<std::uint8_t> chr;
  chr.reserve(size_t{tiles_x} * tiles_y * 16);
  for (std::uint32_t ty = 0; ty < tiles_y; ++ty) {
    for (std::uint32_t tx = 0; tx < tiles_x; ++tx) {
      const size_t tile = size_t{ty} * tiles_x + tx;
      const std::uint32_t x0 = tx * 8, y0 = ty * 8;
      auto at = [&](std::uint32_t x, std::uint32_t y) {
        return img.px[size_t{y0 + y} * img.width + x0 + x];
      };
      // value[i] will belong to colours[i], so any sorting of this list must come before value is
      // filled.
      std::vector<std::uint32_t> colours;
      for (std::uint32_t y = 0; y < 8; ++y)
        for (std::uint32_t x = 0; x < 8; ++x)
          if (std::find(colours.begin(), colours.end(), at(x, y)) == colours.end())
            colours.push_back(at(x, y));
      if (colours.size() > 4)
        throw AsmError(name + ": more than 4 colours in " + tile_where(tile, x0, y0));

      // The value of each of the tile's colours.
      std::array<std::uint8_t, 4> value{};
      if (img.indexed) {
        // Ascending order makes the message below name the smaller palette index first.
        std::sort(colours.begin(), colours.end());
        for (size_t i = 0; i < colours.size(); ++i) {
          // Indices 4, 5, 6 and 7 give 0 to 3, while 1 and 5 in the same tile both give 1 and are
          // refused.
          value[i] = static_cast<std::uint8_t>(colours[i] & 3);
          for (size_t j = 0; j < i; ++j)
            if (value[j] == value[i])
              throw AsmError(name + ": palette entries " + std::to_string(colours[j]) + " and " +
                             std::to_string(colours[i]) + " both give pixel value " +
                             std::to_string(value[i]) + " in " + tile_where(tile, x0, y0));
        }
      } else {
        const std::vector<std::uint32_t>* ranked = &image_colours;
        if (image_colours.empty()) {
          std::sort(colours.begin(), colours.end(), darker);
          ranked = &colours;
        }
        for (size_t i = 0; i < colours.size(); ++i) {
          // The search always succeeds, as the ranking holds every colour of this tile, and it has
          // at most 4 entries. In a black, grey and white image an all-white tile gets value 2;
          // ranked by itself it would get 0.
          auto it = std::find(ranked->begin(), ranked->end(), colours[i]);
          value[i] = static_cast<std::uint8_t>(it - ranked->begin());
        }
      }
      auto value_of = [&](std::uint32_t c) {
        return value[static_cast<size_t>(std::find(colours.begin(), colours.end(), c) -
                                          colours.begin())];
      };
      std::array<std::uint8_t, 16> bytes{};
      for (std::uint32_t y = 0; y < 8; ++y) {
        for (std::uint32_t x = 0; x < 8; ++x) {
          // Value 2 at x=1, y=3 sets only the second plane: bit 0x40 of bytes[11].
          std::uint8_t v = value_of(at(x, y));
          if (v & 1) bytes[y] |= static_cast<std::uint8_t>(0x80 >> x);
          if (v & 2) bytes[8 + y] |= static_cast<std::uint8_t>(0x80 >> x);
        }
      }
      chr.insert(chr.end(), bytes.begin(), bytes.end());
    }
  }
  return chr;
}

std::vector<std::uint8_t> png_to_chr(const std::string& png_path) {
  std::ifstream in(png_path, std::ios::binary);
  if (!in) throw AsmError(png_path + ": cannot read PNG file");
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  if (in.bad()) throw AsmError(png_path + ": cannot read PNG file");
  return png_bytes_to_chr(bytes, png_path);
}

// A name without an extension just gains one: art/hero.png and art/hero both give art/hero.chr.
std::string chr_path_for_png(const std::string& png_path) {
  return strip_extension(png_path) + ".chr";
}

std::vector<std::string> convert_project_png(const std::string& project_dir,
                                             const ProjectTable& project, bool verbose) {
  namespace fs = std::filesystem;
  std::vector<std::string> sources;
  for (const std::string& rel : project_text_list(project.section("assets"), "assets", "chr_png")) {
    // An empty entry would join to the project directory itself.
    if (rel.empty()) continue;
    std::string src = join_path(project_dir, rel);
    std::string dst = chr_path_for_png(src);
    // Recorded before the time check, so the result also lists PNGs that needed no conversion.
    sources.push_back(src);
    std::error_code ec_src, ec_dst;
    auto src_time = fs::last_write_time(src, ec_src);
    if (ec_src) throw AsmError(src + ": cannot read PNG file");
    auto dst_time = fs::last_write_time(dst, ec_dst);
    // An unreadable .chr time, as for a missing file, leads to conversion. Equal times count as up
    // to date.
    if (!ec_dst && dst_time >= src_time) continue;
    std::vector<std::uint8_t> chr = png_to_chr(src);
    // Reached only after the whole image converted, so a bad PNG leaves an existing .chr as it
    // was.
    write_file_atomic(dst, std::string_view(reinterpret_cast<const char*>(chr.data()), chr.size()));
    if (verbose) std::cout << "PNG: " << src << " -> " << dst << "\n";
  }
  return sources;
}
