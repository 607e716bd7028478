/*
 * Turns a table of levels into the JSON array that TemplateWorld::load builds a scene from. Each
 * LevelDef becomes an object tree under Levels, and the manager, interface, music and canvas
 * around it are the same for every test. Components refer to other objects by slash-separated
 * paths, and the tests look objects up by the same paths, so renaming an object means changing its
 * references here and in the tests.
 */
#pragma once
// A small template gameplay scene: manager with Timer and sound, interface manager with its dialogs, and
// levels described by a table. Objects are inactive as a designer would leave them.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace test {

// The defaults make a level that one completed objective wins, with no intro, so a vector of n
// default entries is enough when a test needs n plain levels.
struct LevelDef {
  float time = 60.0f;
  int objectives = 1;
  std::vector<float> intro;  // one intro object per entry, shown for that many game seconds
  std::string mission = "Go";
  bool first_child_active = false;  // the level's first child, which the intro turns on and off
};

// Leaves first_child_active at its default; a test that needs it on sets the field on a LevelDef
// itself.
inline LevelDef level(float time, int objectives, std::vector<float> intro = {}, std::string mission = "Go") {
  LevelDef def;
  def.time = time;
  def.objectives = objectives;
  def.intro = std::move(intro);
  def.mission = std::move(mission);
  return def;
}

// The position in levels is the level number. Without the interface the UIManager object is left
// out, but the canvas and its dialogs are still built.
inline nlohmann::json gameplay_scene(const std::vector<LevelDef>& levels, float health = 100.0f,
                                     bool with_interface = true) {
  using nlohmann::json;
  json level_objects = json::array();
  for (std::size_t l = 0; l < levels.size(); ++l) {
    const LevelDef& def = levels[l];
    std::string name = "L" + std::to_string(l);
    std::string path = "Levels/" + name;
    json children = json::array();
    // Must stay the first child: the manager switches the first one for the intro, whatever its
    // name.
    children.push_back({{"name", "Intro"}, {"active", def.first_child_active}});
    // Made as arrays so that a level without an intro writes an empty list; a default json value
    // would be null.
    json anim = json::array(), objectives = json::array();
    for (std::size_t i = 0; i < def.intro.size(); ++i) {
      children.push_back({{"name", "Shot" + std::to_string(i)}, {"active", false}});
      // The child carries its bare name and the list its path from the root, for example
      // Levels/L1/Shot1. One path per duration keeps animScene and scenesTime equally long and
      // matched by index.
      anim.push_back(path + "/Shot" + std::to_string(i));
    }
    for (int i = 0; i < def.objectives; ++i) {
      children.push_back({{"name", "Obj" + std::to_string(i)}, {"active", false}});
      objectives.push_back(path + "/Obj" + std::to_string(i));
    }
    // Levels start inactive, so a level seen active in a test was switched on by the manager.
    level_objects.push_back({{"name", name},
                             {"active", false},
                             {"components",
                              {{{"type", "LevelStats"},
                                {"time", def.time},
                                {"animScene", anim},
                                {"scenesTime", def.intro},
                                {"objectives", objectives},
                                {"missionText", def.mission}}}},
                             {"children", children}});
  }
  json objects = json::array();
  objects.push_back({{"name", "GameManager"},
                     {"components",
                      {{{"type", "GameManagerScript"},
                        {"Levels", "Levels"},
                        {"missionInstructionBox", "Canvas/MissionBox"},
                        {"missionText", "Canvas/MissionBox/MissionText"},
                        {"pauseButton", "Canvas/PauseBtn"},
                        {"playerHealth", health},
                        {"HealthSlider", "Canvas/Health"}},
                       {{"type", "Timer"}},
                       {{"type", "SoundEmitter"}, {"autoplay", false}}}}});
  if (with_interface)
    objects.push_back({{"name", "UIManager"},
                       {"components",
                        {{{"type", "UIManagerScript"},
                          {"Controls", {"Canvas/Controls"}},
                          {"PauseDialouge", "Canvas/Pause"},
                          {"LoadingDialouge", "Canvas/Loading"},
                          {"WinDialouge", "Canvas/Win"},
                          {"LoseDialouge", "Canvas/Lose"},
                          {"Next", "Canvas/Win/Next"},
                          {"stopAudios", {"Music"}}}}}});
  // The emitter that stopAudios names; tests read its mute flag to see whether the interface
  // silenced the level.
  objects.push_back({{"name", "Music"}, {"components", {{{"type", "SoundEmitter"}, {"autoplay", false}}}}});
  objects.push_back({{"name", "Levels"}, {"children", level_objects}});
  auto inactive = [](const char* n, json children = json::array()) {
    return json{{"name", n}, {"active", false}, {"children", children}};
  };
  // Health and Controls start active, unlike the dialogs. Next is active in itself but hidden by
  // its inactive parent Win, so it counts as shown only once the won dialog is open and the
  // interface has left it on.
  objects.push_back(
      {{"name", "Canvas"},
       {"components", {{{"type", "Canvas"}}}},
       {"children",
        {inactive("MissionBox", {{{"name", "MissionText"},
                                  {"components",
                                   {{{"type", "Text"}},
                                    {{"type", "SoundEmitter"}, {"clip", "typing"}, {"autoplay", false}}}}}}),
         inactive("PauseBtn"),
         {{"name", "Health"}, {"components", {{{"type", "Slider"}}}}},
         {{"name", "Controls"}},
         inactive("Pause"),
         inactive("Loading"),
         inactive("Win", {{{"name", "Next"}}}),
         inactive("Lose")}}});
  return objects;
}

}  // namespace test
