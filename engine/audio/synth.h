#pragma once
// The game's sounds, synthesised: every clip the game plays is made here from a fixed seed, so a build
// produces the same files every time and nothing is recorded or downloaded.
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/wav.h"

namespace engine {

inline constexpr int kSynthSampleRate = 22050;  // Hz, mono

struct SynthSound {
  std::string name;  // clip name, also the file stem ("engine_hum" -> engine_hum.wav)
  double duration;   // seconds
  bool loop;         // made to repeat without a click at the seam
};

// Every sound the synthesiser makes, in a fixed order.
const std::vector<SynthSound>& synth_catalogue();

// The clip named `name`, or an empty clip when the catalogue has no such name.
PcmClip synthesize(std::string_view name);

}  // namespace engine
