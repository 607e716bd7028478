#pragma once
// The device side of sound. Sources talk to a backend through voice ids; the game never sees a device.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/base/error.h"

namespace engine {

// A playing instance of a clip. 0 is "no voice"; ids are never reused within one backend, so an id kept
// after its voice ended reads as not playing instead of steering a later sound.
using VoiceId = std::uint32_t;

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;

  virtual std::string_view backend_name() const = 0;

  // Loads a 16-bit PCM WAV file as clip `name`, replacing a clip of that name. A failure names the file.
  virtual Status load_clip(const std::string& name, const std::string& path) = 0;
  virtual bool has_clip(std::string_view name) const = 0;
  // Length in seconds, 0 for an unknown clip.
  virtual double clip_duration(std::string_view name) const = 0;

  // Starts `clip` at `gain` (0..1, clamped). Returns 0 when the clip is unknown or no voice is free.
  virtual VoiceId play(std::string_view clip, float gain, bool loop) = 0;
  virtual void stop(VoiceId voice) = 0;
  virtual void set_gain(VoiceId voice, float gain) = 0;
  // Playback rate of `voice` (clamped to kMinPitch..kMaxPitch): 2 sounds an octave higher. Made for looping
  // voices such as an engine note; a one-shot keeps the length it started with.
  virtual void set_pitch(VoiceId voice, float rate) = 0;
  static constexpr float kMinPitch = 0.25f;
  static constexpr float kMaxPitch = 4.0f;
  virtual bool is_playing(VoiceId voice) const = 0;

  // Called once per frame with the real (unscaled) frame time: sound keeps playing while the game is paused.
  virtual void update(double real_dt) = 0;
};

}  // namespace engine
