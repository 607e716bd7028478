#pragma once
#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/base/error.h"

namespace engine {

// Loads every *.wav file of `dir` into `backend`, named by file stem. Returns one error per file that failed
// (the others still load); a missing directory is one error. Empty: every file loaded.
std::vector<Error> load_sound_directory(AudioBackend& backend, const std::string& dir);

}  // namespace engine
