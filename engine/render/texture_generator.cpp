/*
 * Turns a short text recipe such as "checker:8" or "sign:Exit" into an image. The recipe is split
 * at its colon and checked before anything is drawn, and the drawing code relies on that check for
 * its ranges. Patterns come from integer arithmetic on pixel coordinates, so a recipe gives the
 * same picture each time. Signs are drawn with stb_truetype from a font file that is read for the
 * first sign and kept for later ones.
 */
#include "engine/render/texture_generator.h"

#include <stb_truetype.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>

namespace engine {
namespace {

constexpr int kPatternSize = 256;
constexpr std::size_t kMaxSignText = 48;
const glm::u8vec4 kWhite{255, 255, 255, 255};
const glm::u8vec4 kLight{235, 235, 235, 255};
const glm::u8vec4 kMid{128, 128, 128, 255};
const glm::u8vec4 kDark{45, 45, 48, 255};
const glm::u8vec4 kBlack{20, 20, 20, 255};

// The views point into the recipe text, which must outlive them. has_arg tells "checker", which
// gets its fallback, from "checker:", which is an error.
struct Parsed {
  std::string_view kind;
  std::string_view arg;
  bool has_arg = false;
};

Parsed split(std::string_view recipe) {
  // Only the first colon splits, so a sign's text may contain colons: "sign:a:b" gives the
  // argument "a:b".
  const std::size_t colon = recipe.find(':');
  if (colon == std::string_view::npos) return {recipe, {}, false};
  return {recipe.substr(0, colon), recipe.substr(colon + 1), true};
}

// Hash of integer coordinates, for stable per-tile variation.
std::uint32_t hash2(std::uint32_t x, std::uint32_t y) {
  // Unsigned arithmetic wraps by definition, so overflow here is harmless and gives equal results
  // everywhere. Coordinates (0, 0) hash to 0.
  std::uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  return h ^ (h >> 15);
}

glm::u8vec4 grey(int v) {
  const auto c = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
  return {c, c, c, 255};
}

struct Kind {
  std::string_view name;
  int min, max, fallback;  // number argument; max == 0 means the kind takes none
};

constexpr Kind kKinds[] = {
    {"solid", 0, 0, 0},   {"checker", 1, 64, 8}, {"tiles", 1, 32, 4}, {"stripes", 1, 64, 4},
    {"hazard", 1, 64, 4}, {"frame", 1, 45, 6},   {"noise", 0, 0, 0},
};

// The recipe is the error's place: 'texture "tiles:99"'.
std::string recipe_place(std::string_view recipe) { return "texture \"" + std::string(recipe) + "\""; }

// On success `number` holds the argument or the kind's fallback; for a sign it is left untouched.
// On failure it may hold a rejected value, so check the status first.
Status parse(std::string_view recipe, Parsed& parsed, int& number) {
  parsed = split(recipe);
  auto fail = [recipe](std::string message) {
    return Status(Error{"", recipe_place(recipe), std::move(message)});
  };
  if (parsed.kind == "sign") {
    if (parsed.arg.empty() || parsed.arg.size() > kMaxSignText)
      return fail("sign text must have 1 to " + std::to_string(kMaxSignText) + " characters");
    return Ok{};
  }
  for (const Kind& k : kKinds) {
    if (k.name != parsed.kind) continue;
    number = k.fallback;
    if (!parsed.has_arg) return Ok{};
    if (k.max == 0) return fail("takes no parameter");
    const char* end = parsed.arg.data() + parsed.arg.size();
    const auto [ptr, ec] = std::from_chars(parsed.arg.data(), end, number);
    // from_chars stops at the first character that is not part of a number, so `ptr != end`
    // rejects "8x". An empty argument fails through `ec`, and "tiles:99" through the range.
    if (ec != std::errc() || ptr != end || number < k.min || number > k.max)
      return fail("parameter must be a whole number from " + std::to_string(k.min) + " to " +
                  std::to_string(k.max));
    return Ok{};
  }
  return fail("unknown kind (solid, checker, tiles, stripes, hazard, frame, noise, sign:<text>)");
}

// Needs a kind and number that parse() accepted: n is a divisor in some branches.
Image draw_pattern(std::string_view kind, int n) {
  const int s = kPatternSize;
  if (kind == "solid") return Image(4, 4, kWhite);
  Image img(s, s, kWhite);
  if (kind == "checker") {
    for (int y = 0; y < s; ++y)
      for (int x = 0; x < s; ++x) img.set(x, y, ((x * n / s + y * n / s) % 2) ? kMid : kWhite);
  } else if (kind == "tiles") {
    // One tile gives lines of 256 / 24 = 10 pixels; from 4 tiles up the minimum of 2 applies.
    const int grout = std::max(2, s / (n * 24));
    for (int y = 0; y < s; ++y) {
      for (int x = 0; x < s; ++x) {
        const int tx = x * n / s, ty = y * n / s;
        // Position inside the tile: with n = 4, x = 70 is in tile 1, which starts at 64, so lx =
        // 6. Grout covers only the low edges, as the next tile supplies the line on the other
        // side.
        const int lx = x - tx * s / n, ly = y - ty * s / n;
        const bool line = lx < grout || ly < grout;
        // The hash picks one shade per tile, from 213 to 236.
        const int shade = 225 + static_cast<int>(hash2(std::uint32_t(tx), std::uint32_t(ty)) % 24u) - 12;
        img.set(x, y, line ? grey(110) : grey(shade));
      }
    }
  } else if (kind == "stripes") {
    for (int x = 0; x < s; ++x) {
      // n counts light and dark pairs: n = 4 makes 8 bands of 32 pixels. The count is always even,
      // so the pattern continues across a repeat.
      const bool light = (x * n * 2 / s) % 2 == 0;
      img.fill_rect(x, 0, x + 1, s, light ? kLight : kDark);
    }
  } else if (kind == "hazard") {
    // x + y makes the bands diagonal. Moving 256 pixels along either axis adds 2n bands, an even
    // number, so the repeated edges match.
    for (int y = 0; y < s; ++y)
      for (int x = 0; x < s; ++x) img.set(x, y, (((x + y) * n * 2 / s) % 2 == 0) ? kWhite : kBlack);
  } else if (kind == "frame") {
    // n is the border's width in percent of the side: 6 gives 15 pixels. The limit of 45 gives
    // 115, leaving 26 dark pixels in the middle.
    const int w = std::max(1, s * n / 100);
    img = Image(s, s, kDark);
    img.fill_rect(0, 0, s, w, kWhite);
    img.fill_rect(0, s - w, s, s, kWhite);
    img.fill_rect(0, 0, w, s, kWhite);
    img.fill_rect(s - w, 0, s, s, kWhite);
  } else if (kind == "noise") {
    for (int y = 0; y < s; ++y)
      for (int x = 0; x < s; ++x)
        img.set(x, y, grey(200 + static_cast<int>(hash2(std::uint32_t(x), std::uint32_t(y)) % 40u)));
  }
  return img;
}

// Next code point of UTF-8 text; malformed bytes read as '?'.
int next_code_point(std::string_view text, std::size_t& i) {
  // Needs i < text.size(). At least one byte is consumed whatever it holds, so a caller's loop
  // ends.
  const auto b = static_cast<unsigned char>(text[i++]);
  if (b < 0x80) return b;
  const int extra = (b >= 0xF0) ? 3 : (b >= 0xE0) ? 2 : (b >= 0xC0) ? 1 : -1;
  if (extra < 0 || i + std::size_t(extra) > text.size()) return '?';
  // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for 1, 2 or 3 following bytes. For
  // C3 A9, 3 << 6 | 0x29 gives 233.
  int cp = b & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The offending byte is not consumed, so the next call reads it as a fresh start.
    if ((c & 0xC0) != 0x80) return '?';
    cp = (cp << 6) | (c & 0x3F);
    ++i;
  }
  return cp;
}

}  // namespace

TextureGenerator::TextureGenerator(std::string font_path) : font_path_(std::move(font_path)) {}

// Checks the text alone without touching the font, so a valid sign recipe can still fail in
// generate().
Status TextureGenerator::valid_recipe(std::string_view recipe) {
  Parsed parsed;
  int number = 0;
  return parse(recipe, parsed, number);
}

Result<Image> TextureGenerator::generate(std::string_view recipe) {
  Parsed parsed;
  int number = 0;
  if (Status valid = parse(recipe, parsed, number); !valid) return valid.errors();
  if (parsed.kind == "sign") {
    auto img = draw_sign(parsed.arg);
    // The font's own error, told as what the recipe met.
    if (!img) return Error{"", recipe_place(recipe), img.error().text()};
    return img;
  }
  return draw_pattern(parsed.kind, number);
}

Result<Image> TextureGenerator::draw_sign(std::string_view text) {
  // An unreadable file leaves the buffer empty, so the next sign tries the file again.
  if (font_data_.empty()) {
    std::ifstream in(font_path_, std::ios::binary);
    font_data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (font_data_.empty()) return Error{font_path_, "", "cannot read font file"};
  }
  // Keeps a pointer into font_data_, which must not change while this is in use.
  stbtt_fontinfo font;
  if (!stbtt_InitFont(&font, font_data_.data(), stbtt_GetFontOffsetForIndex(font_data_.data(), 0))) {
    // Dropping the bytes makes the next sign reload the file instead of reusing bad data.
    font_data_.clear();
    return Error{font_path_, "", "not a TrueType font"};
  }

  const int w = 512, h = 128, border = 6;
  Image img(w, h, {32, 34, 40, 255});
  img.fill_rect(0, 0, w, border, grey(200));
  img.fill_rect(0, h - border, w, h, grey(200));
  img.fill_rect(0, 0, border, h, grey(200));
  img.fill_rect(w - border, 0, w, h, grey(200));

  std::vector<int> cps;
  for (std::size_t i = 0; i < text.size();) cps.push_back(next_code_point(text, i));

  // Fit the line into the plate: start at 60% of its height and shrink if the text runs too wide.
  float scale = stbtt_ScaleForPixelHeight(&font, h * 0.6f);
  // Sums the same advances and kerning as the drawing loop below; if the two differ, the text is
  // off centre.
  auto measure = [&](float sc) {
    float width = 0;
    for (std::size_t i = 0; i < cps.size(); ++i) {
      int advance = 0, lsb = 0;
      stbtt_GetCodepointHMetrics(&font, cps[i], &advance, &lsb);
      width += float(advance) * sc;
      if (i + 1 < cps.size()) width += float(stbtt_GetCodepointKernAdvance(&font, cps[i], cps[i + 1])) * sc;
    }
    return width;
  };
  const float max_width = float(w - 4 * border);
  const float natural = measure(scale);
  // Width grows in proportion to scale, so one correction is enough: a natural width of 976
  // against 488 halves it.
  if (natural > max_width) scale *= max_width / natural;

  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&font, &ascent, &descent, &gap);
  // Descent is negative and y runs downwards, so this centres the span from ascent to descent.
  // With scaled values 60 and -16 the baseline is 86, and the span runs from 26 to 102 around 64.
  const float baseline = float(h) * 0.5f + float(ascent + descent) * scale * 0.5f;
  float pen = (float(w) - measure(scale)) * 0.5f;
  for (std::size_t i = 0; i < cps.size(); ++i) {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetCodepointBitmapBox(&font, cps[i], scale, scale, &x0, &y0, &x1, &y1);
    const int gw = x1 - x0, gh = y1 - y0;
    // A space has an empty box: nothing is drawn, but the pen still advances.
    if (gw > 0 && gh > 0) {
      std::vector<unsigned char> coverage(std::size_t(gw) * std::size_t(gh));
      stbtt_MakeCodepointBitmap(&font, coverage.data(), gw, gh, gw, scale, scale, cps[i]);
      // Only the drawing position is rounded; the pen keeps its fraction so that errors do not add
      // up along the line.
      const int ox = int(std::lround(pen)) + x0, oy = int(std::lround(baseline)) + y0;
      for (int y = 0; y < gh; ++y) {
        for (int x = 0; x < gw; ++x) {
          const int px = ox + x, py = oy + y;
          if (px < 0 || py < 0 || px >= w || py >= h) continue;
          const float a = coverage[std::size_t(y) * std::size_t(gw) + std::size_t(x)] / 255.0f;
          const glm::vec4 under(img.at(px, py));
          // Blending by coverage lets glyph boxes overlap: where coverage is 0, a neighbour's
          // pixels stay.
          img.set(px, py, glm::u8vec4(glm::mix(under, glm::vec4(255, 255, 255, 255), a)));
        }
      }
    }
    int advance = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&font, cps[i], &advance, &lsb);
    pen += float(advance) * scale;
    if (i + 1 < cps.size()) pen += float(stbtt_GetCodepointKernAdvance(&font, cps[i], cps[i + 1])) * scale;
  }
  return img;
}

}  // namespace engine
