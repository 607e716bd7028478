#pragma once
// The device backend (SDL_mixer). Kept in its own library so headless builds need no audio device.
#include <functional>
#include <memory>
#include <string>

#include "engine/audio/audio_backend.h"

namespace engine {

// Opens the default audio device. When there is none (or it fails to open), writes one line to `log` and
// returns a SilentAudioBackend, so the game runs the same, unheard.
std::unique_ptr<AudioBackend> make_sdl_audio_backend(const std::function<void(const std::string&)>& log);

}  // namespace engine
