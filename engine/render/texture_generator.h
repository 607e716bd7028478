#pragma once

#include "engine/render/image.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Builds material textures from a short text recipe, so scenes carry no image files. Patterns are light on
// dark in grey so the material colour tints them. Specs:
//   "solid"            plain white
//   "checker[:N]"      N x N checker squares            [Limit: 1..64, default 8]
//   "tiles[:N]"        N x N floor tiles with grout     [Limit: 1..32, default 4]
//   "stripes[:N]"      N light stripes across u         [Limit: 1..64, default 4]
//   "hazard[:N]"       N diagonal light/black stripes   [Limit: 1..64, default 4]
//   "frame[:P]"        light border P percent wide      [Limit: 1..45, default 6]
//   "noise"            fine grey speckle (concrete, carpet)
//   "sign:<text>"      white text on a dark plate, 4:1  [text: 1..48 characters]
class TextureGenerator {
 public:
  static constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

  explicit TextureGenerator(std::string font_path = kDefaultFont);

  // The image for `recipe`, or an error whose place is the recipe (its message names the font file when that
  // fails).
  Result<Image> generate(std::string_view recipe);

  // Checks a recipe without drawing it; sign fonts are not opened.
  static Status valid_recipe(std::string_view recipe);

 private:
  Result<Image> draw_sign(std::string_view text);

  std::string font_path_;
  std::vector<unsigned char> font_data_;  // loaded on the first sign
};

}  // namespace engine
