// Build step: draws the desktop icon, the passenger cart seen from the side on a tiled mall floor, as
// OUTFILE (a square PNG of SIZE pixels, default 256), so the repository carries no image files.
#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/render/image.h"

namespace {

using engine::Image;
using Colour = glm::u8vec4;

bool in_rounded_rect(float u, float v, float x0, float y0, float x1, float y1, float r) {
  const float dx = std::max({x0 + r - u, 0.0f, u - (x1 - r)});
  const float dy = std::max({y0 + r - v, 0.0f, v - (y1 - r)});
  return u >= x0 && u <= x1 && v >= y0 && v <= y1 && dx * dx + dy * dy <= r * r;
}

// Shapes are given in a 0..1 square and scaled to the icon, so every size draws the same picture.
struct Canvas {
  Image& image;
  float scale;

  // Covers pixels whose centre lies inside `inside(x, y)` (coordinates in the unit square).
  template <typename Inside>
  void paint(Colour colour, Inside inside) {
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        const float u = (static_cast<float>(x) + 0.5f) / scale, v = (static_cast<float>(y) + 0.5f) / scale;
        if (inside(u, v)) image.set(x, y, colour);
      }
  }
  void rounded_rect(float x0, float y0, float x1, float y1, float r, Colour colour) {
    paint(colour, [=](float u, float v) { return in_rounded_rect(u, v, x0, y0, x1, y1, r); });
  }
  void disc(float cx, float cy, float r, Colour colour) {
    paint(colour, [=](float u, float v) { return (u - cx) * (u - cx) + (v - cy) * (v - cy) <= r * r; });
  }
};

Image draw_icon(int size) {
  Image image(size, size, {0, 0, 0, 0});  // transparent outside the tile
  Canvas c{image, static_cast<float>(size)};
  // The floor: a rounded tile with the mall's grid of floor tiles.
  c.rounded_rect(0.03f, 0.03f, 0.97f, 0.97f, 0.16f, {46, 74, 112, 255});
  c.paint({58, 90, 132, 255}, [](float u, float v) {
    const bool tile = (static_cast<int>(u * 6) + static_cast<int>(v * 6)) % 2 == 0;
    return tile && in_rounded_rect(u, v, 0.03f, 0.03f, 0.97f, 0.97f, 0.16f);
  });
  // A parking mark under the cart.
  c.rounded_rect(0.10f, 0.78f, 0.90f, 0.84f, 0.02f, {250, 204, 64, 255});
  // The cart: canopy on two posts, a body with a seat, and two wheels.
  c.rounded_rect(0.20f, 0.20f, 0.80f, 0.28f, 0.03f, {240, 240, 236, 255});
  c.rounded_rect(0.24f, 0.26f, 0.28f, 0.52f, 0.01f, {200, 200, 196, 255});
  c.rounded_rect(0.70f, 0.26f, 0.74f, 0.52f, 0.01f, {200, 200, 196, 255});
  c.rounded_rect(0.36f, 0.38f, 0.56f, 0.52f, 0.03f, {120, 60, 40, 255});
  c.rounded_rect(0.14f, 0.50f, 0.86f, 0.70f, 0.06f, {226, 58, 52, 255});
  c.rounded_rect(0.18f, 0.55f, 0.82f, 0.58f, 0.01f, {255, 140, 120, 255});
  for (float x : {0.30f, 0.70f}) {
    c.disc(x, 0.72f, 0.085f, {28, 28, 32, 255});
    c.disc(x, 0.72f, 0.035f, {170, 170, 176, 255});
  }
  c.disc(0.83f, 0.56f, 0.025f, {255, 236, 150, 255});  // headlight
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: mallcart_icon OUTFILE [SIZE]\n");
    return 2;
  }
  const int size = argc == 3 ? std::atoi(argv[2]) : 256;
  if (size < 16 || size > 1024) {
    std::fprintf(stderr, "mallcart_icon: SIZE must be 16..1024 pixels, got %s\n", argv[2]);
    return 2;
  }
  if (auto written = engine::write_png(draw_icon(size), argv[1]); !written) {
    std::fprintf(stderr, "mallcart_icon: %s\n", written.error().text().c_str());
    return 1;
  }
  return 0;
}
