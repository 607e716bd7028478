#include "game/core/game_sounds.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "engine/audio/synth.h"

namespace game {
namespace {

using Buffer = engine::SynthBuffer;
using Noise = engine::SynthNoise;
using LowPass = engine::SynthLowPass;
using engine::add_note;
using engine::fade_edges;
using engine::fold_loop;
using engine::note_hz;

constexpr double kPi = engine::kSynthPi;
constexpr double kRate = engine::kSynthSampleRate;
constexpr int kRest = 1000;  // a silent step in a melody

Buffer make(double seconds) { return engine::synth_buffer(seconds); }
double t_of(std::size_t i) { return engine::synth_time(i); }
double square(double phase, double duty) { return engine::square_wave(phase, duty); }
double triangle(double phase) { return engine::triangle_wave(phase); }
// A 55 Hz engine with harmonics and a 6 Hz throb; every component has a whole number of cycles in 2 s.
Buffer engine_hum() {
  Buffer b = make(2.0);
  const std::array<std::pair<double, double>, 5> partials{{{55, 1.0}, {110, 0.6}, {165, 0.35}, {220, 0.2}, {330, 0.1}}};
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double t = t_of(i);
    double v = 0.0;
    double phase = 0.0;
    for (auto [hz, amp] : partials) {
      v += amp * std::sin(2.0 * kPi * hz * t + phase);
      phase += 1.3;
    }
    b[i] = v * (0.8 + 0.2 * std::sin(2.0 * kPi * 6.0 * t));
  }
  return b;
}

Buffer click(double seconds, double hz, double decay, std::uint32_t seed) {
  Buffer b = make(seconds);
  Noise noise(seed);
  LowPass lp(5000);
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double t = t_of(i);
    b[i] = std::exp(-t * decay) * (0.6 * lp(noise.next()) + 0.5 * std::sin(2.0 * kPi * hz * t));
  }
  fade_edges(b, 0.0005, 0.002);
  return b;
}

auto bell = [](double phase) { return std::sin(2.0 * kPi * phase) + 0.3 * std::sin(4.0 * kPi * phase); };

Buffer parking_chime() {
  Buffer b = make(0.8);
  add_note(b, 0.0, 0.8, note_hz(7), 0.7, 4.0, bell);    // E5
  add_note(b, 0.18, 0.62, note_hz(12), 0.8, 4.0, bell);  // A5
  return b;
}

Buffer coins() {
  Buffer b = make(0.6);
  const std::array<int, 4> steps{14, 19, 14, 19};  // B5 E6 B5 E6
  for (std::size_t k = 0; k < steps.size(); ++k)
    add_note(b, 0.07 * static_cast<double>(k), 0.6 - 0.07 * static_cast<double>(k), note_hz(steps[k]), 0.5, 9.0,
             [](double p) { return square(p, 0.5) * 0.5 + std::sin(2.0 * kPi * p); });
  return b;
}

Buffer crash() {
  Buffer b = make(0.9);
  Noise noise(0xc0ffee01u);
  LowPass body(1800);
  LowPass thump_lp(120);
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double t = t_of(i);
    const double crunch = body(noise.next()) * std::exp(-t * 6.0);
    const double thump = std::sin(2.0 * kPi * 60.0 * t) * std::exp(-t * 12.0);
    b[i] = 1.5 * crunch + 0.8 * thump + 0.3 * thump_lp(noise.next()) * std::exp(-t * 3.0);
  }
  fade_edges(b, 0.001, 0.05);
  return b;
}

// Mall murmur: band-limited noise voices whose loudness swells slowly, folded into a 6 s loop.
Buffer ambience() {
  const double fade = 0.5;
  Buffer b = make(6.0 + fade);
  Noise noise(0xa3b1e5c7u);
  const std::array<double, 4> bands{250, 420, 600, 900};
  for (std::size_t v = 0; v < bands.size(); ++v) {
    LowPass low(bands[v]);
    LowPass high(bands[v] * 0.5);
    const double swell_hz = 0.21 + 0.13 * static_cast<double>(v);
    const double swell_phase = 1.7 * static_cast<double>(v);
    for (std::size_t i = 0; i < b.size(); ++i) {
      const double x = noise.next();
      const double band = low(x) - high(x);
      const double swell = 0.55 + 0.45 * std::sin(2.0 * kPi * swell_hz * t_of(i) + swell_phase);
      b[i] += band * swell;
    }
  }
  fold_loop(b, fade);
  return b;
}

// Chiptune loop: a 25 % square melody over a triangle bass. Every note ends inside its step.
Buffer music(double step, const std::vector<int>& melody, const std::vector<int>& bass) {
  Buffer b = make(step * static_cast<double>(melody.size()));
  for (std::size_t k = 0; k < melody.size(); ++k) {
    if (melody[k] == kRest) continue;
    add_note(b, step * static_cast<double>(k), step, note_hz(melody[k]), 0.35, 5.0,
             [](double p) { return square(p, 0.25); });
  }
  const double bass_step = step * static_cast<double>(melody.size()) / static_cast<double>(bass.size());
  for (std::size_t k = 0; k < bass.size(); ++k)
    add_note(b, bass_step * static_cast<double>(k), bass_step, note_hz(bass[k]), 0.5, 2.0, triangle);
  return b;
}

// Melodies in semitones from A4, 32 eighth notes at 120 bpm = one 8 s loop.
Buffer menu_music() {
  const std::vector<int> melody{3, kRest, 7, 10, 12, 10, 7, kRest, 5, kRest, 8, 12, 15, 12, 8, 5,
                                3, kRest, 7, 10, 12, 15, 17, 15, 14, 12, 10, 7, 8, 7, 5, kRest};
  const std::vector<int> bass{-21, -21, -14, -14, -16, -16, -19, -19,
                              -21, -21, -14, -14, -16, -16, -14, -16};
  return music(0.25, melody, bass);
}

// Busier gameplay loop: 40 steps of 0.2 s = 8 s.
Buffer gameplay_music() {
  const std::vector<int> melody{0, 4, 7, 4, 12, 7, 4, 7, 2, 5, 9, 5, 14, 9, 5, 9, 4, 7, 11, 7,
                                16, 11, 7, 11, 5, 9, 12, 9, 17, 12, 9, 12, 7, 11, 14, 11, 19, kRest, 14, kRest};
  const std::vector<int> bass{-24, -24, -22, -22, -20, -20, -19, -19, -17, -17};
  return music(0.2, melody, bass);
}

// Door and gate motor: a saw-like whine rising a little in pitch, with soft start and stop.
Buffer gate_motor() {
  Buffer b = make(1.5);
  Noise noise(0x6a7e0001u);
  LowPass grit(700);
  double phase = 0.0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double t = t_of(i);
    phase += (90.0 + 20.0 * t / 1.5) / kRate;
    double saw = 0.0;
    for (int h = 1; h <= 6; ++h) saw += std::sin(2.0 * kPi * h * phase) / h;
    b[i] = 0.7 * saw + 0.4 * grit(noise.next());
  }
  fade_edges(b, 0.12, 0.2);
  return b;
}

Buffer jingle(const std::vector<int>& notes, double step, double length) {
  Buffer b = make(length);
  for (std::size_t k = 0; k < notes.size(); ++k) {
    const double start = step * static_cast<double>(k);
    add_note(b, start, length - start, note_hz(notes[k]), 0.5, 3.0, [](double p) {
      return 0.6 * square(p, 0.5) + std::sin(2.0 * kPi * p);
    });
  }
  return b;
}

// The parking fill: a soft organ tone (A4 with its octave and fifth), every partial a whole number of cycles
// in 0.5 s so it loops; its pitch is raised as the fill grows.
Buffer parking_fill() {
  Buffer b = make(0.5);
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double t = t_of(i);
    b[i] = std::sin(2.0 * kPi * 440.0 * t) + 0.4 * std::sin(2.0 * kPi * 880.0 * t) +
           0.2 * std::sin(2.0 * kPi * 1320.0 * t);
  }
  return b;
}

// The last seconds of the clock: a short wooden tick, bright enough to cut through the music.
Buffer countdown_tick() {
  Buffer b = make(0.08);
  Noise noise(0x71c40001u);
  LowPass lp(3500);
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double t = t_of(i);
    b[i] = std::exp(-t * 70.0) * (std::sin(2.0 * kPi * 1760.0 * t) + 0.5 * std::sin(2.0 * kPi * 2640.0 * t) +
                                  0.4 * lp(noise.next()));
  }
  fade_edges(b, 0.0005, 0.01);
  return b;
}

// A shopper bumped by the cart: a soft body thump under a short falling "whoop".
Buffer shopper_hit() {
  Buffer b = make(0.45);
  Noise noise(0x5b0e0001u);
  LowPass body(600);
  double phase = 0.0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double t = t_of(i);
    phase += (520.0 - 600.0 * t) / kRate;
    const double whoop = std::sin(2.0 * kPi * phase) * std::min(1.0, t / 0.03) * std::exp(-t * 7.0);
    const double thump = std::sin(2.0 * kPi * 90.0 * t) * std::exp(-t * 25.0) + body(noise.next()) * std::exp(-t * 30.0);
    b[i] = 0.6 * whoop + 1.2 * thump;
  }
  fade_edges(b, 0.001, 0.05);
  return b;
}

struct Recipe {
  GameSound sound;
  Buffer (*make)();
  double peak;  // full scale = 1
};

const std::vector<Recipe>& recipes() {
  static const std::vector<Recipe> list{
      {{"engine_hum", 2.0, true}, engine_hum, 0.7},
      {{"typing", 0.03, false}, [] { return click(0.03, 2200, 220, 0x7e1e0001u); }, 0.6},
      {{"button_click", 0.05, false}, [] { return click(0.05, 1200, 120, 0xb0770001u); }, 0.7},
      {{"parking_chime", 0.8, false}, parking_chime, 0.8},
      {{"coins", 0.6, false}, coins, 0.8},
      {{"crash", 0.9, false}, crash, 0.9},
      {{"ambience", 6.0, true}, ambience, 0.5},
      {{"menu_music", 8.0, true}, menu_music, 0.6},
      {{"gameplay_music", 8.0, true}, gameplay_music, 0.6},
      {{"gate_motor", 1.5, false}, gate_motor, 0.6},
      {{"level_won", 1.2, false}, [] { return jingle({3, 7, 10, 15}, 0.12, 1.2); }, 0.8},
      {{"level_lost", 1.2, false}, [] { return jingle({-2, -5, -9, -14}, 0.2, 1.2); }, 0.8},
      {{"parking_fill", 0.5, true}, parking_fill, 0.5},
      {{"countdown_tick", 0.08, false}, countdown_tick, 0.8},
      {{"shopper_hit", 0.45, false}, shopper_hit, 0.85},
  };
  return list;
}

}  // namespace

const std::vector<GameSound>& sound_catalogue() {
  static const std::vector<GameSound> list = [] {
    std::vector<GameSound> out;
    for (const Recipe& r : recipes()) out.push_back(r.sound);
    return out;
  }();
  return list;
}

engine::PcmClip synthesize_sound(std::string_view name) {
  for (const Recipe& r : recipes())
    if (r.sound.name == name) return engine::to_pcm(r.make(), r.peak);
  return {};
}

}  // namespace game
