#pragma once
#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"

namespace engine {

// Loads every *.wav file of `dir` into `backend`, named by file stem. Returns one message per file that
// failed (the others still load); a missing directory is one message.
std::vector<std::string> load_sound_directory(AudioBackend& backend, const std::string& dir);

}  // namespace engine
