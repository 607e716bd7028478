/*
 * Runs a shopper wait as a repeating one-second call that raises a fill image and then completes
 * the objective. Activation before the first frame schedules nothing, which leaves the first start
 * to on_first_frame.
 */
#include "game/gameplay/shopper_new_time.h"

#include "engine/ui/ui_image.h"
#include "game/gameplay/game_manager.h"
#include "game/gameplay/level_data.h"
#include "game/gameplay/ui_manager.h"

namespace game {

void ShopperNewTime::schedule() {
  cancel_calls("StartTimer");
  call_repeating("StartTimer", 1.0, 1.0);
}

// The first wait starts on the first frame; later activations start theirs at once.
void ShopperNewTime::on_first_frame() {
  first_frame_done_ = true;
  schedule();
}

void ShopperNewTime::on_enable() {
  if (first_frame_done_) schedule();
}

void ShopperNewTime::StartTimer() {
  // With speed 0.25 an empty fill is full after four ticks, and the fifth completes the wait.
  if (FillerTimeImg && FillerTimeImg->fill() < 1.0f) {
    FillerTimeImg->set_fill(FillerTimeImg->fill() + speed);
    return;
  }
  cancel_calls("StartTimer");
  if (FillerTimeImg) FillerTimeImg->set_fill(0.0f);
  if (UIManager* ui = UIManager::instance.get()) set_active(ui->TimeCheckerImg, false);
  if (GameManager::instance) GameManager::instance->UpdateObjectiveWithAnim();
}

}  // namespace game
