#pragma once
// A backend without a device: voices advance on the real time passed to update() and end when their clip
// does, so headless runs and tests see the same playing/stopped states a device would give.
#include <cstddef>
#include <deque>
#include <map>
#include <string>

#include "engine/audio/audio_backend.h"

namespace engine {

class SilentAudioBackend final : public AudioBackend {
 public:
  enum class EventKind { Play, Stop, Gain, Pitch };
  // The calls that changed a voice, in order; what tests read. Headless sessions run for hours with a click
  // per typed letter, so only the latest kEventHistory are kept.
  struct Event {
    EventKind kind;
    VoiceId voice;
    std::string clip;
    float gain;
    bool loop;
    float pitch;
  };
  struct Voice {
    std::string clip;
    float gain = 1.0f;
    bool loop = false;
    double elapsed = 0.0;  // seconds since play
    float pitch = 1.0f;
  };

  std::string_view backend_name() const override { return "silent"; }
  Status load_clip(const std::string& name, const std::string& path) override;
  // Registers a clip by length alone, for tests and for runs that have no sound files.
  void add_clip(const std::string& name, double duration_seconds);
  bool has_clip(std::string_view name) const override;
  double clip_duration(std::string_view name) const override;

  VoiceId play(std::string_view clip, float gain, bool loop) override;
  void stop(VoiceId voice) override;
  void set_gain(VoiceId voice, float gain) override;
  void set_pitch(VoiceId voice, float rate) override;
  bool is_playing(VoiceId voice) const override;
  void update(double real_dt) override;

  static constexpr std::size_t kEventHistory = 64;
  const std::deque<Event>& events() const { return events_; }
  void clear_events();
  // The voices still playing, by id.
  const std::map<VoiceId, Voice>& voices() const { return voices_; }
  // Number of Play events for `clip` since the last clear_events(), the ones dropped from events() included.
  int play_count(std::string_view clip) const;

 private:
  std::map<std::string, double, std::less<>> clips_;
  std::map<VoiceId, Voice> voices_;
  void record(Event event);

  std::deque<Event> events_;
  std::map<std::string, int, std::less<>> play_counts_;
  VoiceId next_id_ = 1;
};

}  // namespace engine
