#pragma once
// A line or block of interface text, drawn in its object's rectangle. The front-end draws it with the
// shipped font; font_size is in interface units (canvas reference resolution).
#include <glm/vec4.hpp>
#include <string>

#include "engine/scene/component.h"
#include "engine/ui/register.h"

namespace engine {

enum class TextAlign {
  top_left,
  top,
  top_right,
  left,
  center,
  right,
  bottom_left,
  bottom,
  bottom_right,
};

class Text : public Component {
  MALLCART_COMPONENT(Text)

 public:
  int font_size = 14;
  glm::vec4 color{0.196f, 0.196f, 0.196f, 1.0f};
  TextAlign align = TextAlign::top_left;
  bool bold = false;
  // Whether a pointer press on the text is caught here (and passed up to a button it belongs to).
  bool receives_pointer = true;

  const std::string& text() const { return text_; }
  void set_text(std::string text) { text_ = std::move(text); }
  void append(std::string_view more) { text_ += more; }

 private:
  friend void register_ui_components(ComponentRegistry&);
  std::string text_;
};

}  // namespace engine
