// The PNG reader of [assets] chr_png and the tile mapping behind it.
//
// Every input is read as a PNG file as it is. An input that does not start
// with the PNG signature is then also read as a recipe for a valid PNG, which
// libpng's writer makes, so that the colour mapping and tile walking are
// reached far more often than mutated compressed data would reach them:
//
//   byte 0      width in pixels - 1, low 5 bits (1..32)
//   byte 1      height in pixels - 1, low 5 bits (1..32)
//   byte 2      bits 0-2 colour type (grey, RGB, palette, grey+alpha, RGBA,
//               as the low bits pick), bits 3-4 bit depth (1, 2, 4, 8 for
//               grey and palette, 8 or 16 for the others; grey is 16 when
//               byte 4 is odd too), bit 5 Adam7 interlace, bit 6 a tRNS
//               chunk, bit 7 sizes rounded down to a multiple of 8
//   byte 3      palette entries - 1; for other types, the number of distinct
//               pixels - 1 the image draws from (none: raw samples)
//   byte 4      transparent palette entries
//   then        palette (3 bytes an entry) and tRNS values, then the pixels,
//               all taken from the rest of the input, repeated as needed.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <vector>

#include "base/asm_error.h"
#include "project/chr_png.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The rest of the input, read in a loop; zeros when there is none.
class Source {
 public:
  Source(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t next() { return size_ == 0 ? 0 : data_[pos_++ % size_]; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

struct Recipe {
  std::uint32_t width = 0, height = 0;
  int color_type = 0, bit_depth = 0;
  bool interlace = false, trns = false;
  std::vector<png_color> palette;
  Bytes trans;                  // tRNS alphas of palette entries
  png_color_16 trans_colour{};  // tRNS colour of grey and RGB images
  std::vector<Bytes> rows;      // as libpng's writer takes them
  Bytes indices;                // palette images: each pixel's index
};

struct WriteState {
  Bytes out;
};

extern "C" void fuzz_png_write(png_structp png, png_bytep data, png_size_t n) {
  auto* st = static_cast<WriteState*>(png_get_io_ptr(png));
  st->out.insert(st->out.end(), data, data + n);
}
extern "C" void fuzz_png_flush(png_structp) {}
extern "C" void fuzz_png_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
extern "C" void fuzz_png_warning(png_structp, png_const_charp) {}

// Encodes the recipe; false where libpng's writer refuses it.
bool encode(const Recipe& r, WriteState& st) {
  // Made before setjmp: a longjmp must not skip a destructor.
  std::vector<png_bytep> rows;
  for (const Bytes& row : r.rows) rows.push_back(const_cast<png_bytep>(row.data()));
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, fuzz_png_error, fuzz_png_warning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &st, fuzz_png_write, fuzz_png_flush);
  png_set_benign_errors(png, 1);  // palette indices past the palette's end are written too
  // Speed over size: the reader sees the same pixels however they are packed.
  png_set_compression_level(png, 0);
  png_set_compression_mem_level(png, 1);
  png_set_compression_window_bits(png, 9);
  png_set_filter(png, 0, PNG_FILTER_NONE);
  png_set_IHDR(png, info, r.width, r.height, r.bit_depth, r.color_type,
               r.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!r.palette.empty())
    png_set_PLTE(png, info, r.palette.data(), static_cast<int>(r.palette.size()));
  if (r.trns) {
    if (r.color_type == PNG_COLOR_TYPE_PALETTE)
      png_set_tRNS(png, info, r.trans.data(), static_cast<int>(r.trans.size()), nullptr);
    else
      png_set_tRNS(png, info, nullptr, 0, &r.trans_colour);
  }
  png_write_info(png, info);
  if (r.bit_depth < 8) png_set_packing(png);  // one pixel a byte in our rows
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

Recipe make_recipe(const std::uint8_t* data, std::size_t size) {
  auto at = [&](std::size_t i) -> std::uint8_t { return i < size ? data[i] : 0; };
  Source src(data + std::min<std::size_t>(size, 5), size > 5 ? size - 5 : 0);
  Recipe r;
  // Small images keep the runs fast; larger sizes come from the raw inputs.
  r.width = (at(0) & 31u) + 1u;
  r.height = (at(1) & 31u) + 1u;
  const std::uint8_t mode = at(2);
  static const int TYPES[] = {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_PALETTE,
                              PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB_ALPHA};
  r.color_type = TYPES[(mode & 7) % 5];
  const int pick = (mode >> 3) & 3;
  static const int LOW_DEPTHS[] = {1, 2, 4, 8};
  if (r.color_type == PNG_COLOR_TYPE_GRAY)
    r.bit_depth = pick == 3 && (at(4) & 1) ? 16 : LOW_DEPTHS[pick];
  else if (r.color_type == PNG_COLOR_TYPE_PALETTE)
    r.bit_depth = LOW_DEPTHS[pick];
  else
    r.bit_depth = pick & 1 ? 16 : 8;
  r.interlace = mode & 0x20;
  r.trns = (mode & 0x40) && !(r.color_type & PNG_COLOR_MASK_ALPHA);
  if (mode & 0x80) {
    r.width = std::max<std::uint32_t>(8, r.width & ~7u);
    r.height = std::max<std::uint32_t>(8, r.height & ~7u);
  }
  static const int CHANNELS[] = {1, 0, 3, 1, 2, 0, 4};  // by colour type
  const int channels = CHANNELS[r.color_type];
  const std::uint32_t max_sample = (1u << r.bit_depth) - 1;
  const int sample_bytes = r.bit_depth == 16 ? 2 : 1;
  auto sample = [&]() -> std::uint32_t {
    std::uint32_t v = src.next();
    if (sample_bytes == 2) v = (v << 8) | src.next();
    return v & max_sample;
  };

  std::uint32_t choices = at(3) + 1u;
  if (r.color_type == PNG_COLOR_TYPE_PALETTE) {
    choices = std::min<std::uint32_t>(choices, 1u << r.bit_depth);
    for (std::uint32_t i = 0; i < choices; ++i)
      r.palette.push_back(png_color{src.next(), src.next(), src.next()});
    if (r.trns) {
      r.trans.resize(std::min<std::uint32_t>(at(4), choices));
      for (auto& a : r.trans) a = src.next();
      r.trns = !r.trans.empty();
    }
  } else if (r.trns) {
    r.trans_colour.gray = static_cast<png_uint_16>(sample());
    r.trans_colour.red = static_cast<png_uint_16>(sample());
    r.trans_colour.green = static_cast<png_uint_16>(sample());
    r.trans_colour.blue = static_cast<png_uint_16>(sample());
  }

  // The pixels: for indexed images any index of the bit depth (some past the
  // palette's end); for the others a few distinct pixels drawn again and
  // again, or raw samples when the choice byte says 256.
  std::vector<Bytes> pool;
  if (r.color_type != PNG_COLOR_TYPE_PALETTE && choices < 256) {
    for (std::uint32_t i = 0; i < choices; ++i) {
      Bytes px;
      for (int c = 0; c < channels; ++c) {
        std::uint32_t v = sample();
        if (sample_bytes == 2) px.push_back(static_cast<std::uint8_t>(v >> 8));
        px.push_back(static_cast<std::uint8_t>(v));
      }
      pool.push_back(px);
    }
  }
  const std::size_t row_bytes = std::size_t{r.width} * channels * sample_bytes;
  for (std::uint32_t y = 0; y < r.height; ++y) {
    Bytes row;
    row.reserve(row_bytes);
    for (std::uint32_t x = 0; x < r.width; ++x) {
      if (r.color_type == PNG_COLOR_TYPE_PALETTE) {
        std::uint8_t v = static_cast<std::uint8_t>(src.next() & max_sample);
        row.push_back(v);
        r.indices.push_back(v);
      } else if (!pool.empty()) {
        const Bytes& px = pool[src.next() % pool.size()];
        row.insert(row.end(), px.begin(), px.end());
      } else {
        for (int c = 0; c < channels; ++c) {
          std::uint32_t v = sample();
          if (sample_bytes == 2) row.push_back(static_cast<std::uint8_t>(v >> 8));
          row.push_back(static_cast<std::uint8_t>(v));
        }
      }
    }
    r.rows.push_back(std::move(row));
  }
  return r;
}

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "fuzz_chr_png: %s\n", what);
  std::abort();
}

// What a successful conversion must give: 16 bytes a tile, and for indexed
// images each pixel's palette index modulo 4.
void check_result(const Recipe& r, const Bytes& chr) {
  const std::uint32_t width = r.width, height = r.height;
  if (chr.size() != std::size_t{width / 8} * (height / 8) * 16) fail("wrong number of tile bytes");
  if (r.color_type != PNG_COLOR_TYPE_PALETTE) return;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::size_t tile = std::size_t{y / 8} * (width / 8) + x / 8;
      const std::uint8_t* t = chr.data() + tile * 16;
      const int bit = 7 - static_cast<int>(x % 8);
      const int v = ((t[y % 8] >> bit) & 1) | (((t[8 + y % 8] >> bit) & 1) << 1);
      if (v != (r.indices[std::size_t{y} * width + x] & 3)) fail("indexed pixel mapped wrongly");
    }
  }
}

void convert(const Bytes& png, const Recipe* r) {
  Bytes chr;
  try {
    chr = png_bytes_to_chr(png, "fuzz.png");
  } catch (const AsmError&) {
    return;
  }
  if (r) check_result(*r, chr);
  else if (chr.size() % 16 != 0) fail("tile bytes not a whole number of tiles");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  convert(Bytes(data, data + size), nullptr);
  if (size >= 8 && png_sig_cmp(data, 0, 8) == 0) return 0;
  Recipe r = make_recipe(data, size);
  WriteState st;
  if (encode(r, st)) convert(st.out, &r);
  return 0;
}
