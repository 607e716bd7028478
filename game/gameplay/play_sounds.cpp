#include "game/gameplay/play_sounds.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/sound_emitter.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_image.h"
#include "game/gameplay/game_manager.h"
#include "game/gameplay/timer.h"
#include "game/gameplay/ui_helpers.h"
#include "game/gameplay/ui_manager.h"
#include "packages/vehicle/vehicle_controller.h"

namespace game {

namespace {
// The fill grows on physics steps, and a frame may run none: the tone holds over a gap this long.
constexpr double kFillHoldSeconds = 0.1;
}  // namespace

void PlaySounds::on_enable() {
  shown_fill_ = 0.0f;
  fill_grew_at_ = -1.0;
  last_time_left_ = -1.0f;
  heard_hits_ = -1;
}

void PlaySounds::on_frame() {
  // Time stands still under the pause and result dialogs: so do the cart and the clock, and their sounds.
  const bool running = world().clock().time_scale > 0.0f;
  engine_note(running);
  parking_tone(running);
  countdown(running);
  hits();
}

void PlaySounds::engine_note(bool running) {
  engine::SoundEmitter* note = engineNote.get();
  if (!note) return;
  float share = 0.0f;
  engine::SceneObject* driven = cart.get();
  if (!driven)
    if (GameManager* manager = GameManager::instance.get()) driven = manager->VehicleToDrive.get();
  if (driven)
    if (auto* controller = driven->find_component<pkg::VehicleController>();
        controller && controller->max_speed > 0.0f)
      share = std::clamp(controller->speed_kmh() / controller->max_speed, 0.0f, 1.0f);
  note->pitch = idlePitch + (topPitch - idlePitch) * share;
  note->volume = running ? idleVolume + (topVolume - idleVolume) * share : 0.0f;
}

void PlaySounds::parking_tone(bool running) {
  engine::SoundEmitter* tone = parkingTone.get();
  if (!tone) return;
  UIManager* ui = UIManager::instance.get();
  const engine::UiImage* fill = ui ? first_child_fill(ui->ParkingBtn) : nullptr;
  const bool shown = fill && ui->ParkingBtn->active_in_tree();
  const float now = shown ? fill->fill() : 0.0f;
  const double t = world().clock().time;
  if (now > shown_fill_) fill_grew_at_ = t;
  shown_fill_ = now;
  const bool growing = running && shown && now < 1.0f && fill_grew_at_ >= 0.0 && t - fill_grew_at_ <= kFillHoldSeconds;
  if (!growing) {
    if (tone->is_playing()) tone->stop();
    return;
  }
  tone->pitch = 1.0f + fillPitchRise * now;
  if (!tone->is_playing()) tone->play();
}

void PlaySounds::countdown(bool running) {
  GameManager* manager = GameManager::instance.get();
  const Timer* timer = manager ? manager->timerRef.get() : nullptr;
  if (!timer || timer->stop || !running) {
    if (timer) last_time_left_ = timer->timeLeft;
    return;
  }
  const float left = timer->timeLeft;
  // One tick for each whole second n (tickSeconds >= n >= 1) the clock passed since the last frame; a clock
  // set upwards (a new start) starts counting afresh.
  if (last_time_left_ >= 0.0f && left < last_time_left_) {
    const float first = std::min(std::ceil(last_time_left_) - 1.0f, std::floor(tickSeconds));
    const float last = std::max(std::ceil(left), 1.0f);
    if (first >= last)
      if (engine::SoundEmitter* tick = countdownTick.get()) {
        tick->pitch = last <= 3.0f ? lastTicksPitch : 1.0f;
        tick->play();
      }
  }
  last_time_left_ = left;
}

void PlaySounds::hits() {
  GameManager* manager = GameManager::instance.get();
  if (!manager) return;
  const int hits = manager->civilianDeathCount;
  if (heard_hits_ >= 0 && hits > heard_hits_)
    if (engine::SoundEmitter* thump = hitSound.get())
      for (int i = heard_hits_; i < hits; ++i) thump->play_once(thump->clip);
  heard_hits_ = hits;
}

}  // namespace game
