#pragma once
// The player's progress lives in the settings store under these keys, as signed 32-bit integers. A key that
// was never written reads 0 unless a default is named. The main flow and the template flow keep separate
// keys; neither reads the other's.
#include <string_view>

namespace game::keys {

// Main flow.
inline constexpr std::string_view kGameEconomy = "GameEconomy";    // coin balance
inline constexpr std::string_view kLevelNumber = "LevelNumber";    // 1-based level GamePlay sets up
inline constexpr std::string_view kVehicleNumber = "VehicleNumber";  // 1-based vehicle the player drives
inline constexpr std::string_view kUnlockLevels = "UnlockLevels";  // levels 1..value are open, at most 15
inline constexpr std::string_view kIsFirstTime = "IsFirstTime";    // 1 once consent was accepted
// Vehicle unlock keys, named by VehiclePlayerPrefName of each vehicle.
inline constexpr std::string_view kVehicleUnlockKeys[] = {"Cart_1", "Cart_2", "Cart_3", "Cart_4"};

// Template flow.
inline constexpr std::string_view kCurrentLevel = "CurrentLevel";      // 0-based template level index
inline constexpr std::string_view kUnlockedLevels = "UnlockedLevels";  // highest open template level index

}  // namespace game::keys

namespace game {

// The main flow's level cap. The completion test advances "LevelNumber" only while it is kLastLevelToAdvance
// or less, "UnlockLevels" never passes kMainLevelCount, and level selection shows kMainLevelCount buttons.
inline constexpr int kMainLevelCount = 15;
inline constexpr int kLastLevelToAdvance = kMainLevelCount - 1;

inline constexpr int kTemplateLevelCount = 12;
inline constexpr int kLastTemplateLevelIndex = kTemplateLevelCount - 1;

}  // namespace game
