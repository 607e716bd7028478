#pragma once
// Scenes loaded by name. The start scene, the splash, the consent screen and the advert demo screen hand over
// by build index; the flows' scene lists (assets/flows/*.json) give the order.
#include <string_view>

namespace game::scenes {

inline constexpr std::string_view kMainMenu = "MainMenu";
inline constexpr std::string_view kVehicleSelection = "VehicleSelection";
inline constexpr std::string_view kLevelSelection = "LevelSelection";
inline constexpr std::string_view kGamePlay = "GamePlay";

}  // namespace game::scenes
