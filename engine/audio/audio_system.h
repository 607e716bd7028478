#pragma once
// The World's sound: owns the backend, knows every live SoundEmitter, holds the listener-level volume and
// mute, and once a frame pushes each source's effective gain to the backend and advances it on real time.
#include <memory>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/base/ref.h"
#include "engine/scene/world_system.h"

namespace engine {

class SoundListener;
class SoundEmitter;
class World;

class AudioSystem final : public WorldSystem {
 public:
  explicit AudioSystem(std::unique_ptr<AudioBackend> backend);
  ~AudioSystem() override;

  // Adds the system to `world` and makes it the world's AudioSystem service. Returns it.
  static AudioSystem& install(World& world, std::unique_ptr<AudioBackend> backend);

  AudioBackend& backend() { return *backend_; }
  const AudioBackend& backend() const { return *backend_; }

  // Listener-level controls, applied on top of every source's own volume and mute.
  void set_master_volume(float volume);  // clamped to 0..1
  float master_volume() const { return master_volume_; }
  void set_master_mute(bool mute) { master_mute_ = mute; }
  bool master_mute() const { return master_mute_; }

  // The listener spatial sources attenuate against: the most recently enabled one still active.
  SoundListener* listener() const;

  // Every source that has been created and not destroyed (active or not), in creation order.
  const std::vector<SoundEmitter*>& sources() const { return sources_; }

  void frame_end(World& world) override;

  // Used by SoundEmitter and SoundListener.
  void add_source(SoundEmitter& source);
  void remove_source(SoundEmitter& source);
  void listener_enabled(SoundListener& listener);
  void listener_disabled(SoundListener& listener);

 private:
  std::unique_ptr<AudioBackend> backend_;
  float master_volume_ = 1.0f;
  bool master_mute_ = false;
  std::vector<SoundEmitter*> sources_;
  std::vector<Ref<SoundListener>> listeners_;
};

}  // namespace engine
