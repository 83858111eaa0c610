#pragma once
// Writes test PNG images with libpng's own encoder: indexed images from
// palette indices and a palette, grey / RGB / RGBA images from samples.
#include <png.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace zt {

struct Rgb {
  std::uint8_t r, g, b;
};

// format: PNG_FORMAT_GRAY, PNG_FORMAT_RGB or PNG_FORMAT_RGBA; `samples`
// holds the channels of each pixel in reading order.
inline std::vector<std::uint8_t> png_encode(std::uint32_t width, std::uint32_t height,
                                            std::uint32_t format,
                                            const std::vector<std::uint8_t>& samples,
                                            const std::vector<Rgb>& palette = {}) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = format;
  std::vector<std::uint8_t> colormap;
  if (!palette.empty()) {
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = static_cast<png_uint_32>(palette.size());
    for (const Rgb& c : palette) colormap.insert(colormap.end(), {c.r, c.g, c.b});
  }
  png_alloc_size_t size = 0;
  const void* cmap = colormap.empty() ? nullptr : colormap.data();
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, samples.data(), 0, cmap))
    throw std::runtime_error(std::string("png_image_write_to_memory: ") + image.message);
  std::vector<std::uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, samples.data(), 0, cmap))
    throw std::runtime_error(std::string("png_image_write_to_memory: ") + image.message);
  out.resize(size);
  return out;
}

// An indexed image.
inline std::vector<std::uint8_t> png_indexed(std::uint32_t width, std::uint32_t height,
                                             const std::vector<std::uint8_t>& indices,
                                             const std::vector<Rgb>& palette) {
  return png_encode(width, height, PNG_FORMAT_RGB_COLORMAP, indices, palette);
}

// An RGB image from indices into a list of colours.
inline std::vector<std::uint8_t> png_rgb(std::uint32_t width, std::uint32_t height,
                                         const std::vector<std::uint8_t>& indices,
                                         const std::vector<Rgb>& colours) {
  std::vector<std::uint8_t> samples;
  for (std::uint8_t i : indices) samples.insert(samples.end(), {colours[i].r, colours[i].g, colours[i].b});
  return png_encode(width, height, PNG_FORMAT_RGB, samples);
}

}  // namespace zt
