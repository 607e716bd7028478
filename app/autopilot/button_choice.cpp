/*
 * Chooses buttons in two ways: by the words on them, ranked against the config's lists, and by the
 * operation their click calls. PressableButtons keeps the screen's button list and each button's
 * split words, so several lookups in one look share the work. forget must be called whenever the
 * screen may have changed, or the next lookup answers from the old list.
 */
#include "app/autopilot/button_choice.h"

#include <algorithm>
#include <cctype>
#include <functional>

#include "engine/scene/components_of.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_query.h"

namespace app {

// Words come out in lower case and digits stay with the letters before them: "OnNextLevel2" gives
// "on", "next", "level2".
std::vector<std::string> split_words(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  auto flush = [&] {
    if (!word.empty()) words.push_back(std::exchange(word, {}));
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (!std::isalnum(c)) {
      flush();
      continue;
    }
    // A capital starts a word after a small letter or digit ("OnNext"), and ends a run of capitals before
    // a small letter ("UIManager" -> "ui", "manager").
    if (std::isupper(c) && !word.empty()) {
      unsigned char prev = static_cast<unsigned char>(text[i - 1]);
      bool next_lower = i + 1 < text.size() && std::islower(static_cast<unsigned char>(text[i + 1]));
      if (!std::isupper(prev) || next_lower) flush();
    }
    word.push_back(static_cast<char>(std::tolower(c)));
  }
  flush();
  return words;
}

namespace {
void add_line(std::string& out, std::string_view text) {
  out += text;
  out += '\n';
}

// A child that is switched off is skipped with everything below it, so hidden labels add no words.
void add_labels(std::string& out, const engine::SceneObject& o) {
  for (auto& child : o.children()) {
    if (!child->active_flag()) continue;
    if (auto* text = child->find_component<engine::Text>()) add_line(out, text->text());
    add_labels(out, *child);
  }
}

// The texts button_words reads, in its order, one to a line: split_words of the whole gives the same words,
// since a line break ends a word like any other mark.
void word_source(const engine::Button& button, std::string& out) {
  out.clear();
  add_line(out, button.object().name());
  if (auto* own = button.object().find_component<engine::Text>()) add_line(out, own->text());
  add_labels(out, button.object());
  for (const engine::UiCall& call : button.on_click) add_line(out, call.operation);
}
}  // namespace

std::vector<std::string> button_words(const engine::Button& button) {
  std::vector<std::string> words = split_words(button.object().name());
  auto add = [&words](std::string_view text) {
    for (auto& w : split_words(text)) words.push_back(std::move(w));
  };
  std::function<void(const engine::SceneObject&)> labels = [&](const engine::SceneObject& o) {
    for (auto& child : o.children()) {
      if (!child->active_flag()) continue;
      if (auto* text = child->find_component<engine::Text>()) add(text->text());
      labels(*child);
    }
  };
  if (auto* own = button.object().find_component<engine::Text>()) add(own->text());
  labels(button.object());
  for (const engine::UiCall& call : button.on_click) add(call.operation);
  return words;
}

// One avoided word rules the button out, even after a preferred one was found. With press "next",
// "play", the words "on", "play", "next" give rank 0. Words are compared exactly, so the config's
// must be in lower case to match.
std::optional<std::size_t> button_rank(const std::vector<std::string>& words, const AutopilotConfig& config) {
  std::optional<std::size_t> best;
  for (const std::string& w : words) {
    if (std::find(config.avoid.begin(), config.avoid.end(), w) != config.avoid.end()) return std::nullopt;
    auto it = std::find(config.press.begin(), config.press.end(), w);
    if (it == config.press.end()) continue;
    std::size_t rank = static_cast<std::size_t>(it - config.press.begin());
    if (!best || rank < *best) best = rank;
  }
  return best;
}

namespace {
// With an argument given, a call carrying another number or another type does not match, but a
// later call of the same button still may.
bool calls(const engine::Button& b, std::string_view operation, std::optional<int> argument) {
  for (const engine::UiCall& call : b.on_click) {
    if (call.operation != operation) continue;
    if (!argument) return true;
    if (auto* v = std::get_if<int>(&call.argument); v && *v == *argument) return true;
  }
  return false;
}
}  // namespace

// The reference shows the list of the current look; the first call after forget fills the same
// vector anew.
const std::vector<engine::Button*>& PressableButtons::of(const engine::World& world) {
  if (world_ != &world) {
    buttons_ = engine::ui_pressable_buttons(world);
    world_ = &world;
  }
  return buttons_;
}

const std::vector<std::string>& PressableButtons::words(const engine::Button& button) {
  // Keyed by address, checked by content once a look: a button freed and another made in its place with
  // other texts gets its own words.
  Words& known = words_[&button];
  // Within one look the texts are read once per button; a text changed in between is noticed after
  // the next forget.
  if (known.checked == looks_) return known.words;
  known.checked = looks_;
  word_source(button, source_);
  if (known.words.empty() || known.source != source_) {
    known.words = split_words(source_);
    known.source = source_;
  }
  return known.words;
}

void PressableButtons::forget() {
  world_ = nullptr;
  // A new look number makes the kept words due for a check without dropping them, so unchanged
  // texts are not split again.
  ++looks_;
  // Buttons come and go with scenes; past a few hundred the old ones are let go.
  if (words_.size() > 256) words_.clear();
}

engine::Button* preferred_button(const engine::World& world, PressableButtons& pressable,
                                 const AutopilotConfig& config,
                                 const std::vector<std::string>& skip_operations) {
  engine::Button* chosen = nullptr;
  std::size_t chosen_rank = 0;
  for (engine::Button* b : pressable.of(world)) {
    bool skipped = std::any_of(skip_operations.begin(), skip_operations.end(),
                               [b](const std::string& op) { return calls(*b, op, std::nullopt); });
    if (skipped) continue;
    auto rank = button_rank(pressable.words(*b), config);
    if (!rank) continue;
    // On equal rank the later button replaces the earlier: ranks 2, 0, 0 choose the third.
    if (!chosen || *rank <= chosen_rank) {  // later in draw order is on top
      chosen = b;
      chosen_rank = *rank;
    }
  }
  return chosen;
}

// The cache lives for this call alone, so nothing has to be forgotten.
engine::Button* preferred_button(const engine::World& world, const AutopilotConfig& config,
                                 const std::vector<std::string>& skip_operations) {
  PressableButtons pressable;
  return preferred_button(world, pressable, config, skip_operations);
}

// The first match in the list wins, unlike preferred_button, where a later equal one does.
engine::Button* button_calling(const std::vector<engine::Button*>& pressable, std::string_view operation,
                               std::optional<int> argument) {
  for (engine::Button* b : pressable)
    if (calls(*b, operation, argument)) return b;
  return nullptr;
}

engine::Button* button_calling(const engine::World& world, std::string_view operation,
                               std::optional<int> argument) {
  return button_calling(engine::ui_pressable_buttons(world), operation, argument);
}

// Goes through the world's buttons without asking whether they can be pressed, so a result may not
// be ready to tap.
engine::Button* any_button_calling(const engine::World& world, std::string_view operation, int argument) {
  for (engine::Button* b : engine::components_of<engine::Button>(world))
    if (calls(*b, operation, argument)) return b;
  return nullptr;
}

}  // namespace app
