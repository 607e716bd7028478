#pragma once
// Which on-screen button a player who wants to get on with the game would tap: the words a player reads off
// each pressable button are ranked by the autopilot settings.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/autopilot/autopilot_config.h"

namespace engine {
class Button;
class World;
}  // namespace engine

namespace app {

// "OnLevelSelect", "Ok Btn", "PLAY_now" -> {"on", "level", "select"}, {"ok", "btn"}, {"play", "now"}.
std::vector<std::string> split_words(std::string_view text);

// The button's object name, the texts of its labels and the operations it calls, as words.
std::vector<std::string> button_words(const engine::Button& button);

// Position in config.press of the best word (lower is better), or nullopt when a word is avoided or none
// is preferred.
std::optional<std::size_t> button_rank(const std::vector<std::string>& words, const AutopilotConfig& config);

// The buttons a tap could press now (interactive, shown, not covered), worked out once and shared by all
// that look at the screen before the World runs the frame (the autopilot's choice, the menu focus): finding
// them lays out and hit-tests the whole interface. Whoever presses a button or runs the frame forgets them,
// since either may change the screen.
class PressableButtons {
 public:
  // In draw order.
  const std::vector<engine::Button*>& of(const engine::World& world);
  // button_words of a button. The menu focus and the autopilot read the same few buttons every frame, so the
  // words are kept from frame to frame and split again only when the texts they come from have changed (a
  // label's text, a label shown or hidden, a renamed object, other calls). The reference holds until
  // forget() or the next words() of the same button.
  const std::vector<std::string>& words(const engine::Button& button);
  void forget();

 private:
  struct Words {
    std::string source;  // what the words were split from
    std::vector<std::string> words;
    std::uint64_t checked = 0;  // the look (see looks_) that last compared the source
  };
  std::uint64_t looks_ = 1;  // one look lasts until forget(): within it the screen stays as it is
  const engine::World* world_ = nullptr;  // whose buttons are known; nullptr when none are
  std::vector<engine::Button*> buttons_;
  std::map<const engine::Button*, Words> words_;
  std::string source_;  // scratch, kept for its capacity
};

// The button of `pressable` (in draw order) with the best rank; ties go to the one drawn on top. Buttons
// calling one of `skip_operations` are left out. nullptr when none qualifies.
engine::Button* preferred_button(const engine::World& world, PressableButtons& pressable,
                                 const AutopilotConfig& config,
                                 const std::vector<std::string>& skip_operations = {});
// The same among the buttons pressable now.
engine::Button* preferred_button(const engine::World& world, const AutopilotConfig& config,
                                 const std::vector<std::string>& skip_operations = {});

// The button of `pressable` whose calls include `operation` (with `argument` when given), or nullptr.
engine::Button* button_calling(const std::vector<engine::Button*>& pressable, std::string_view operation,
                               std::optional<int> argument = std::nullopt);
engine::Button* button_calling(const engine::World& world, std::string_view operation,
                               std::optional<int> argument = std::nullopt);
// The same among every button of the scene, pressable or not (a locked or scrolled-away level button).
engine::Button* any_button_calling(const engine::World& world, std::string_view operation, int argument);

}  // namespace app
