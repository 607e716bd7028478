/*
 * Simulates playback without a device: a clip is reduced to its duration, and a voice is a map
 * entry whose elapsed time grows in update(). An entry exists only while its voice plays, so calls
 * on an ended or unknown id do nothing. Changes made through the voice calls pass through
 * record(), which feeds a bounded event list and separate play counts.
 */
#include "engine/audio/silent_audio_backend.h"

#include <algorithm>

#include "engine/audio/wav.h"

namespace engine {

Status SilentAudioBackend::load_clip(const std::string& name, const std::string& path) {
  // The samples are dropped once the length is known. On failure an earlier clip of the same name
  // stays registered.
  Result<PcmClip> wav = read_wav_file(path);
  if (!wav) return wav.errors();
  clips_[name] = wav->duration_seconds();
  return Ok{};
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
  // 0 means no voice; ids start at 1, so a real voice is not mistaken for it.
  if (!has_clip(clip)) return 0;
  const VoiceId id = next_id_++;
  gain = std::clamp(gain, 0.0f, 1.0f);
  voices_[id] = Voice{std::string(clip), gain, loop, 0.0, 1.0f};
  record({EventKind::Play, id, std::string(clip), gain, loop, 1.0f});
  return id;
}

void SilentAudioBackend::stop(VoiceId voice) {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return;
  // Recorded before the erase, because the event copies its values from the voice.
  record({EventKind::Stop, voice, it->second.clip, it->second.gain, it->second.loop, it->second.pitch});
  voices_.erase(it);
}

void SilentAudioBackend::set_gain(VoiceId voice, float gain) {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return;
  gain = std::clamp(gain, 0.0f, 1.0f);
  // Compared after clamping, so 1.5 sent to a voice at 1.0 records nothing. SoundEmitter::apply
  // resends gains every frame, which would otherwise flood the history.
  if (it->second.gain == gain) return;
  it->second.gain = gain;
  record({EventKind::Gain, voice, it->second.clip, gain, it->second.loop, it->second.pitch});
}

void SilentAudioBackend::set_pitch(VoiceId voice, float rate) {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return;
  rate = std::clamp(rate, kMinPitch, kMaxPitch);
  if (it->second.pitch == rate) return;
  it->second.pitch = rate;
  record({EventKind::Pitch, voice, it->second.clip, it->second.gain, it->second.loop, rate});
}

bool SilentAudioBackend::is_playing(VoiceId voice) const { return voices_.find(voice) != voices_.end(); }

void SilentAudioBackend::update(double real_dt) {
  for (auto it = voices_.begin(); it != voices_.end();) {
    it->second.elapsed += real_dt;
    // A 0.5 s clip stepped by 0.2 s ends on the third update, at 0.6 s.
    if (!it->second.loop && it->second.elapsed >= clip_duration(it->second.clip))
      it = voices_.erase(it);  // ended on its own: not a Stop event
    else
      ++it;
  }
}

void SilentAudioBackend::record(Event event) {
  // Counted first, because the push below moves the event's clip name away.
  if (event.kind == EventKind::Play) {
    auto it = play_counts_.find(event.clip);
    if (it == play_counts_.end()) it = play_counts_.emplace(event.clip, 0).first;
    ++it->second;
  }
  events_.push_back(std::move(event));
  if (events_.size() > kEventHistory) events_.pop_front();
}

void SilentAudioBackend::clear_events() {
  events_.clear();
  play_counts_.clear();
}

int SilentAudioBackend::play_count(std::string_view clip) const {
  auto it = play_counts_.find(clip);
  return it == play_counts_.end() ? 0 : it->second;
}

}  // namespace engine
