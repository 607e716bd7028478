#pragma once
// Widths of interface text as the desktop front-end lays it out: the shipped DejaVu faces, glyph advances
// scaled to the font size as a pixel height, word wrap at the rectangle's width. The headless report uses it
// to tell whether a text fits its rectangle without opening a window.
#include <string>
#include <string_view>

#include "engine/base/error.h"

namespace app {

struct TextExtent {
  float width = 0.0f;   // the widest line, interface units
  float height = 0.0f;  // lines times the font size
  bool word_too_wide = false;  // a single word is wider than the rectangle and is broken
};

class TextMeasure {
 public:
  // An error naming the font file when one cannot be read (every width is 0 then).
  static engine::Status available();
  static float line_width(std::string_view text, float size, bool bold);
  // Lays `text` out in lines no wider than `width`, breaking at spaces and newlines.
  static TextExtent wrap(std::string_view text, float size, bool bold, float width);
};

}  // namespace app
