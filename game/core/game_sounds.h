#pragma once
// The game's sounds, synthesised: every clip the game plays is made here from a fixed seed, so a build
// produces the same files every time and nothing is recorded or downloaded.
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/wav.h"

namespace game {

struct GameSound {
  std::string name;  // clip name, also the file stem ("engine_hum" -> engine_hum.wav)
  double duration;   // seconds
  bool loop;         // made to repeat without a click at the seam
};

// Every sound the game ships, in a fixed order.
const std::vector<GameSound>& sound_catalogue();

// The clip named `name`, or an empty clip when the catalogue has no such name.
engine::PcmClip synthesize_sound(std::string_view name);

}  // namespace game
