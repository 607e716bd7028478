/*
 * Shows the objective dialogue on creation and types its text from a sequence started on the first
 * frame, while OnOkButton releases the timer and hides the dialogue.
 */
#include "game/menus/auto_typer.h"

#include "engine/audio/sound_emitter.h"
#include "engine/scene/world.h"
#include "engine/ui/text.h"
#include "game/gameplay/level_data.h"
#include "game/gameplay/timer.h"

namespace game {

void AutoTyper::on_create() {
  world().set_time_scale(1.0);
  claim_single_instance(instance);
  set_active(ObjectiveDialogue, true);
}

void AutoTyper::on_first_frame() {
  // The sequence owns its copy of the text, so clearing `text` here or in OnOkButton does not cut
  // the typing short.
  std::string instruction = std::move(text);
  text.clear();
  start_sequence(Typer(std::move(instruction), textBox));
}

engine::Sequence AutoTyper::Typer(std::string instruction, engine::Ref<engine::Text> box) {
  co_await engine::real_seconds(speedToType);
  for (char c : instruction) {
    // Tested again after every wait, because the box can go away between two characters.
    if (!box) co_return;
    if (auto* click = box->object().find_component<engine::SoundEmitter>()) {
      click->stop();
      click->play();
    }
    box->append(std::string(1, c));
    co_await engine::real_seconds(speedToType);
  }
}

void AutoTyper::OnOkButton() {
  if (timerRef) timerRef->stop = false;
  text.clear();
  set_active(ObjectiveDialogue, false);
}

}  // namespace game
