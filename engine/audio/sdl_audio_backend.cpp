#include "engine/audio/sdl_audio_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "engine/audio/silent_audio_backend.h"
#include "engine/audio/wav.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>

// Browsers keep a page's sound suspended until the player's first gesture, and resuming counts only from an
// event that grants the page activation: a key, a click, a pointer or touch let go (not a touch's start,
// which SDL's own resume waits for). Listening on the window, before the page's handlers, a first tap on
// the on-screen pedals starts the sound too. The listeners go once the sound runs.
// clang-format off
EM_JS(void, mallcart_resume_sound_on_gesture, (), {
  const events = ["keydown", "mousedown", "pointerup", "touchend", "click"];
  const resume = () => {
    const sound = Module["SDL2"] && Module["SDL2"].audioContext;
    if (!sound) return;
    if (sound.state === "suspended") sound.resume();
    if (sound.state !== "suspended") events.forEach((e) => window.removeEventListener(e, resume, true));
  };
  events.forEach((e) => window.addEventListener(e, resume, true));
});
// clang-format on
#endif

namespace engine {
namespace {

constexpr int kChannels = 32;  // simultaneous voices

// libasound prints its own configuration errors on stderr (eight lines on a machine without a sound card)
// before SDL gives up on it; SDL's reason then reaches our log in one line, so the library's lines are
// dropped. SDL opens libasound with dlopen, which hands out the library already loaded here, so the handler
// set here is the one SDL's calls see. The library stays loaded for the rest of the run.
void drop_alsa_error(const char*, int, const char*, int, const char*, ...) {}

void silence_alsa_errors() {
#ifdef __EMSCRIPTEN__
  return;  // the browser's audio, no ALSA
#endif
  static const bool done = [] {
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!alsa) return false;  // no ALSA: nothing prints
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    auto set_handler = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (!set_handler) return false;
    set_handler(drop_alsa_error);
    return true;
  }();
  (void)done;
}

// Quits the audio subsystem, and SDL itself when nothing else (a window, a pad) still uses it, so SDL's
// global state (its per-thread error buffers) is freed too.
void release_sdl_audio() {
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

// A voice played at another rate. The mixer has no rate of its own, so a channel effect replaces the
// channel's samples with the clip read at `rate` frames per output frame (linear interpolation). The effect
// runs on the device thread: `rate` is the only field written while it is registered.
struct PitchedVoice {
  const Sint16* samples = nullptr;  // the chunk's converted data: device rate, S16, interleaved
  std::size_t frames = 0;
  int channels = 1;
  bool loop = false;
  double position = 0.0;  // frames into the clip; touched by the device thread only
  std::atomic<float> rate{1.0f};
};

void pitch_effect(int, void* stream, int len, void* udata) {
  auto& v = *static_cast<PitchedVoice*>(udata);
  auto* out = static_cast<Sint16*>(stream);
  const int ch = v.channels;
  const std::size_t out_frames = static_cast<std::size_t>(len) / sizeof(Sint16) / static_cast<std::size_t>(ch);
  const double rate = v.rate.load(std::memory_order_relaxed);
  const double length = static_cast<double>(v.frames);
  for (std::size_t f = 0; f < out_frames; ++f) {
    if (v.position >= length) {
      if (!v.loop || v.frames == 0) {
        std::fill(out + f * ch, out + out_frames * ch, Sint16{0});
        return;
      }
      v.position = std::fmod(v.position, length);
    }
    const auto i = static_cast<std::size_t>(v.position);
    const std::size_t next = i + 1 < v.frames ? i + 1 : (v.loop ? 0 : i);
    const double frac = v.position - static_cast<double>(i);
    for (int c = 0; c < ch; ++c) {
      const double a = v.samples[i * ch + c], b = v.samples[next * ch + c];
      out[f * ch + c] = static_cast<Sint16>(std::lround(a + (b - a) * frac));
    }
    v.position += rate;
  }
}

class SdlMixerBackend final : public AudioBackend {
 public:
  SdlMixerBackend() : channel_voice_(kChannels, 0), loops_(kChannels, false) {
    Mix_AllocateChannels(kChannels);
    Mix_QuerySpec(&frequency_, &format_, &output_channels_);
  }
  ~SdlMixerBackend() override {
    Mix_HaltChannel(-1);
    pitched_.clear();
    for (auto& [name, clip] : clips_) Mix_FreeChunk(clip.chunk);
    Mix_CloseAudio();
    release_sdl_audio();
  }

  std::string_view backend_name() const override { return "sdl_mixer"; }

  Status load_clip(const std::string& name, const std::string& path) override {
    // Our own reader checks the file first: it names the faulty byte, and the mixer leaks on files it
    // cannot recognise.
    if (Result<PcmClip> wav = read_wav_file(path); !wav) return wav.errors();
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) return Error{path, "", std::string("cannot load sound: ") + Mix_GetError()};
    auto it = clips_.find(name);
    if (it != clips_.end()) {
      for (int ch = 0; ch < kChannels; ++ch)
        if (Mix_GetChunk(ch) == it->second.chunk) Mix_HaltChannel(ch);
      Mix_FreeChunk(it->second.chunk);
    }
    const int bytes_per_frame = SDL_AUDIO_BITSIZE(format_) / 8 * output_channels_;
    const double duration =
        bytes_per_frame > 0 && frequency_ > 0 ? static_cast<double>(chunk->alen) / bytes_per_frame / frequency_ : 0.0;
    clips_[name] = Clip{chunk, duration};
    return Ok{};
  }

  bool has_clip(std::string_view name) const override { return clips_.find(name) != clips_.end(); }
  double clip_duration(std::string_view name) const override {
    auto it = clips_.find(name);
    return it == clips_.end() ? 0.0 : it->second.duration;
  }

  VoiceId play(std::string_view clip, float gain, bool loop) override {
    auto it = clips_.find(clip);
    if (it == clips_.end()) return 0;
    const int ch = Mix_PlayChannel(-1, it->second.chunk, loop ? -1 : 0);
    if (ch < 0 || ch >= kChannels) return 0;  // every channel busy
    Mix_Volume(ch, to_volume(gain));
    const VoiceId id = next_id_++;
    channel_voice_[static_cast<std::size_t>(ch)] = id;
    loops_[static_cast<std::size_t>(ch)] = loop;
    return id;
  }

  void stop(VoiceId voice) override {
    if (const int ch = channel_of(voice); ch >= 0) {
      Mix_HaltChannel(ch);  // removes the channel's effects under the device lock
      channel_voice_[static_cast<std::size_t>(ch)] = 0;
    }
    pitched_.erase(voice);
  }

  void set_gain(VoiceId voice, float gain) override {
    if (const int ch = channel_of(voice); ch >= 0) Mix_Volume(ch, to_volume(gain));
  }

  void set_pitch(VoiceId voice, float rate) override {
    const int ch = channel_of(voice);
    if (ch < 0) return;
    rate = std::clamp(rate, kMinPitch, kMaxPitch);
    auto it = pitched_.find(voice);
    if (it != pitched_.end()) {
      it->second->rate.store(rate, std::memory_order_relaxed);
      return;
    }
    if (rate == 1.0f || format_ != AUDIO_S16SYS || output_channels_ < 1) return;
    const Mix_Chunk* chunk = Mix_GetChunk(ch);
    if (!chunk) return;
    auto pitched = std::make_unique<PitchedVoice>();
    pitched->samples = reinterpret_cast<const Sint16*>(chunk->abuf);
    pitched->channels = output_channels_;
    pitched->frames = chunk->alen / sizeof(Sint16) / static_cast<std::size_t>(output_channels_);
    pitched->loop = loops_[static_cast<std::size_t>(ch)];
    pitched->rate.store(rate);
    // Removed by the mixer when the channel halts or ends; the state is freed after that (update, stop).
    if (Mix_RegisterEffect(ch, pitch_effect, nullptr, pitched.get()) == 0) return;
    pitched_.emplace(voice, std::move(pitched));
  }

  bool is_playing(VoiceId voice) const override { return channel_of(voice) >= 0; }

  // The device plays on its own thread; this only frees the rate state of voices that ended.
  void update(double) override {
    std::erase_if(pitched_, [&](const auto& entry) { return channel_of(entry.first) < 0; });
  }

 private:
  struct Clip {
    Mix_Chunk* chunk;
    double duration;
  };
  static int to_volume(float gain) {
    return static_cast<int>(std::clamp(gain, 0.0f, 1.0f) * static_cast<float>(MIX_MAX_VOLUME) + 0.5f);
  }
  // The channel still playing `voice`, or -1 once it ended or its channel went to a later voice.
  int channel_of(VoiceId voice) const {
    if (voice == 0) return -1;
    for (int ch = 0; ch < kChannels; ++ch)
      if (channel_voice_[static_cast<std::size_t>(ch)] == voice) return Mix_Playing(ch) ? ch : -1;
    return -1;
  }

  std::map<std::string, Clip, std::less<>> clips_;
  std::vector<VoiceId> channel_voice_;
  std::vector<bool> loops_;  // by channel: whether its voice loops
  std::map<VoiceId, std::unique_ptr<PitchedVoice>> pitched_;
  VoiceId next_id_ = 1;
  int frequency_ = 0;
  Uint16 format_ = 0;
  int output_channels_ = 0;
};

}  // namespace

std::unique_ptr<AudioBackend> make_sdl_audio_backend(const std::function<void(const std::string&)>& log) {
  silence_alsa_errors();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (log) log(std::string("audio: no sound device (") + SDL_GetError() + "), playing silently");
    release_sdl_audio();
    return std::make_unique<SilentAudioBackend>();
  }
  if (Mix_OpenAudio(22050, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    if (log) log(std::string("audio: cannot open the sound device (") + Mix_GetError() + "), playing silently");
    release_sdl_audio();
    return std::make_unique<SilentAudioBackend>();
  }
#ifdef __EMSCRIPTEN__
  mallcart_resume_sound_on_gesture();
#endif
  return std::make_unique<SdlMixerBackend>();
}

}  // namespace engine
