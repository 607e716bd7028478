/*
 * Measures text with stb_truetype from two font files on disk, without drawing anything. wrap()
 * splits text into paragraphs and words and adds up widths from line_width(), which decodes UTF-8
 * and sums scaled glyph advances. Both faces are loaded once, on first use, and a face that failed
 * to load gives width 0.
 */
#include "app/text_measure.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

namespace app {
namespace {

constexpr const char* kRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

struct Face {
  std::vector<unsigned char> data;
  // Points into `data` after stbtt_InitFont, so the bytes must stay in place as long as the face
  // is used.
  stbtt_fontinfo info{};
  bool ok = false;
  std::string file;

  explicit Face(const char* path) : file(path) {
    std::ifstream in(path, std::ios::binary);
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    ok = !data.empty() && stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0)) != 0;
  }
};

const Face& face(bool bold) {
  static const Face regular(kRegular), heavy(kBold);
  return bold ? heavy : regular;
}

// Next UTF-8 code point of [p, end); p moves past it. Broken sequences read as one replacement each.
int next_code_point(const char*& p, const char* end) {
  const auto c = static_cast<unsigned char>(*p++);
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  // The mask keeps the lead byte's payload bits, and each following byte adds six. For E2 82 AC,
  // extra is 2 and the mask 0x0F, so cp goes 2, 130, 8364 (U+20AC).
  int cp = c & (0x3F >> extra);
  for (; extra > 0 && p < end && (static_cast<unsigned char>(*p) & 0xC0) == 0x80; --extra)
    cp = (cp << 6) | (static_cast<unsigned char>(*p++) & 0x3F);
  // A count left above 0 means the sequence broke off early; the byte that broke it is not
  // consumed and starts the next call.
  return extra == 0 ? cp : 0xFFFD;
}

}  // namespace

engine::Status TextMeasure::available() {
  for (bool bold : {false, true})
    if (!face(bold).ok)
      return engine::Error{face(bold).file, "",
                           "cannot read the interface font (Debian package fonts-dejavu-core)"};
  return engine::Ok{};
}

float TextMeasure::line_width(std::string_view text, float size, bool bold) {
  const Face& f = face(bold);
  if (!f.ok) return 0.0f;
  const float scale = stbtt_ScaleForPixelHeight(&f.info, size);
  float width = 0.0f;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&f.info, next_code_point(p, end), &advance, &bearing);
    width += float(advance) * scale;
  }
  return width;
}

TextExtent TextMeasure::wrap(std::string_view text, float size, bool bold, float width) {
  TextExtent out;
  int lines = 0;
  auto add_line = [&](float w) {
    ++lines;
    out.width = std::max(out.width, w);
  };
  std::size_t start = 0;
  while (true) {
    // Without a further newline this is the text's end. Empty text still makes one line, and a
    // trailing newline adds an empty one.
    const std::size_t stop = std::min(text.find('\n', start), text.size());
    const std::string_view paragraph = text.substr(start, stop - start);
    // Greedy: words join the line while it stays within the width.
    float line = 0.0f;
    bool empty = true;
    std::size_t i = 0;
    while (i < paragraph.size()) {
      while (i < paragraph.size() && paragraph[i] == ' ') ++i;
      if (i >= paragraph.size()) break;
      std::size_t j = paragraph.find(' ', i);
      if (j == std::string_view::npos) j = paragraph.size();
      const float word = line_width(paragraph.substr(i, j - i), size, bold);
      // A run of spaces counts as a single space between words, and spaces at a line's start add
      // nothing.
      const float joined = empty ? word : line + line_width(" ", size, bold) + word;
      if (word > width + 0.5f) out.word_too_wide = true;
      // The half unit absorbs rounding. At width 100, words of 60 and 35 with a space of 5 make
      // 100 and stay together; a further word of 20 would make 125 and starts a new line.
      if (!empty && joined > width + 0.5f) {
        add_line(line);
        line = word;
      } else {
        line = joined;
      }
      empty = false;
      i = j;
    }
    add_line(line);
    if (stop >= text.size()) break;
    start = stop + 1;
  }
  out.height = float(lines) * size;
  return out;
}

}  // namespace app
