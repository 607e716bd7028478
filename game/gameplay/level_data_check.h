#pragma once
// Checks the level descriptions of a scene file: every LevelStats whose lists are shorter than its objective
// chain reads is an error naming the file, the level object and the list.
#include <string>
#include <vector>

namespace game {

// Empty when the file builds and every level in it is complete. Scene errors of the file itself are not
// repeated here (the engine's validation reports them).
// `warnings`, when given, receives the lines about levels that play but look unintended.
std::vector<std::string> check_level_data(const std::string& path, const std::string& asset_root,
                                          std::vector<std::string>* warnings = nullptr);

}  // namespace game
