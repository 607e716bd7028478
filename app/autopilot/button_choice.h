#pragma once
// Which on-screen button a player who wants to get on with the game would tap: the words a player reads off
// each pressable button are ranked by the autopilot settings.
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

// The pressable button (interactive, shown, not covered) with the best rank; ties go to the one drawn on
// top. Buttons calling one of `skip_operations` are left out. nullptr when none qualifies.
engine::Button* preferred_button(const engine::World& world, const AutopilotConfig& config,
                                 const std::vector<std::string>& skip_operations = {});

// The pressable button whose calls include `operation` (with `argument` when given), or nullptr.
engine::Button* button_calling(const engine::World& world, std::string_view operation,
                               std::optional<int> argument = std::nullopt);
// The same among every button of the scene, pressable or not (a locked or scrolled-away level button).
engine::Button* any_button_calling(const engine::World& world, std::string_view operation, int argument);

}  // namespace app
