#include "engine/audio/silent_audio_backend.h"

#include <algorithm>

#include "engine/audio/wav.h"

namespace engine {

std::string SilentAudioBackend::load_clip(const std::string& name, const std::string& path) {
  WavDecodeResult wav = read_wav_file(path);
  if (!wav.ok()) return wav.error;
  clips_[name] = wav.clip.duration_seconds();
  return {};
}

void SilentAudioBackend::add_clip(const std::string& name, double duration_seconds) {
  clips_[name] = std::max(0.0, duration_seconds);
}

bool SilentAudioBackend::has_clip(std::string_view name) const { return clips_.find(name) != clips_.end(); }

double SilentAudioBackend::clip_duration(std::string_view name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? 0.0 : it->second;
}

VoiceId SilentAudioBackend::play(std::string_view clip, float gain, bool loop) {
  if (!has_clip(clip)) return 0;
  const VoiceId id = next_id_++;
  gain = std::clamp(gain, 0.0f, 1.0f);
  voices_[id] = Voice{std::string(clip), gain, loop, 0.0};
  events_.push_back({EventKind::Play, id, std::string(clip), gain, loop});
  return id;
}

void SilentAudioBackend::stop(VoiceId voice) {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return;
  events_.push_back({EventKind::Stop, voice, it->second.clip, it->second.gain, it->second.loop});
  voices_.erase(it);
}

void SilentAudioBackend::set_gain(VoiceId voice, float gain) {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return;
  gain = std::clamp(gain, 0.0f, 1.0f);
  if (it->second.gain == gain) return;
  it->second.gain = gain;
  events_.push_back({EventKind::Gain, voice, it->second.clip, gain, it->second.loop});
}

bool SilentAudioBackend::is_playing(VoiceId voice) const { return voices_.find(voice) != voices_.end(); }

void SilentAudioBackend::update(double real_dt) {
  for (auto it = voices_.begin(); it != voices_.end();) {
    it->second.elapsed += real_dt;
    if (!it->second.loop && it->second.elapsed >= clip_duration(it->second.clip))
      it = voices_.erase(it);  // ended on its own: not a Stop event
    else
      ++it;
  }
}

int SilentAudioBackend::play_count(std::string_view clip) const {
  return static_cast<int>(std::count_if(events_.begin(), events_.end(), [&](const Event& e) {
    return e.kind == EventKind::Play && e.clip == clip;
  }));
}

}  // namespace engine
