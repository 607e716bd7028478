#pragma once
// Only the level being played carries its own shoppers and vans. Every level object holds its population
// below it ("Crowd" and "Traffic"); built for all fifteen levels, the ones that never activate held hundreds
// of walkers in memory and in every per-class list the frame walks.
#include "engine/scene/world.h"

namespace game {

// Sets the World's build filter: below an object carrying LevelStats, the children named "Crowd" and
// "Traffic" are built only for the level the saved level number chooses, and for the first level, which is
// played when the number names none (GameManager's choice; the number of levels is not known until all of
// them are built). Everything else is built as the file says.
void install_level_population_filter(engine::World& world);

}  // namespace game
