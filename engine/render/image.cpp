/*
 * Holds pixels as one tightly packed byte array, four bytes each, row after row, and moves them to
 * and from files through stb. Drawing goes through set(), which shares its index formula with
 * at().
 */
#include "engine/render/image.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstring>

namespace engine {

Image::Image(int w, int h, glm::u8vec4 fill) : width(w), height(h), rgba(std::size_t(w) * std::size_t(h) * 4) {
  for (std::size_t i = 0; i < rgba.size(); i += 4) std::memcpy(&rgba[i], &fill, 4);
}

glm::u8vec4 Image::at(int x, int y) const {
  // At width 10, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92. Callers must keep x and y
  // inside the image.
  const std::size_t i = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

void Image::set(int x, int y, glm::u8vec4 c) {
  const std::size_t i = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
  rgba[i] = c.r;
  rgba[i + 1] = c.g;
  rgba[i + 2] = c.b;
  rgba[i + 3] = c.a;
}

void Image::fill_rect(int x0, int y0, int x1, int y1, glm::u8vec4 c) {
  // Clipping first keeps each set() inside the buffer; a rectangle wholly outside leaves the loops
  // empty.
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, width);
  y1 = std::min(y1, height);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) set(x, y, c);
}

void Image::flip_rows() {
  const std::size_t stride = std::size_t(width) * 4;
  // Stops at half the height, since going on would swap rows back. With 5 rows, 0 and 4 swap, 1
  // and 3 swap, and row 2 stays.
  for (int y = 0; y < height / 2; ++y) {
    std::swap_ranges(rgba.begin() + std::ptrdiff_t(std::size_t(y) * stride),
                     rgba.begin() + std::ptrdiff_t(std::size_t(y + 1) * stride),
                     rgba.begin() + std::ptrdiff_t(std::size_t(height - 1 - y) * stride));
  }
}

Status write_png(const Image& image, const std::string& path) {
  // stb takes only a pointer and dimensions, so a buffer of another size must be refused here.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != std::size_t(image.width) * image.height * 4)
    return Error{path, "", "no image to write"};
  if (stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4) == 0)
    return Error{path, "", "cannot write PNG file"};
  return Ok{};
}

Result<Image> read_png(const std::string& path) {
  int w = 0, h = 0, channels = 0;
  // Asking for 4 channels makes stb expand grey or RGB files to RGBA, whatever count it reports in
  // `channels`.
  stbi_uc* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
  if (!data) return Error{path, "", "cannot read image (" + std::string(stbi_failure_reason()) + ")"};
  Image image;
  image.width = w;
  image.height = h;
  image.rgba.assign(data, data + std::size_t(w) * std::size_t(h) * 4);
  stbi_image_free(data);
  return image;
}

}  // namespace engine
