#pragma once
// How large the window draws the 3D scene, from the command line and the player's stored choice. The flag
// wins for its run. Without it, a run whose pictures or timings must repeat (fixed steps, a script, a saved
// screenshot) draws at full size whatever the player chose, so its pictures are the same on every machine;
// a play paced by real time follows the player's Picture setting (automatic unless changed).
#include "app/run_options.h"
#include "engine/render/render_scale.h"
#include "game/menus/player_settings.h"

namespace app {

engine::RenderScaleSettings render_scale_for(const RunOptions& options, game::PictureSize chosen);

}  // namespace app
