#include "game/menus/register.h"

#include "engine/audio/audio_source.h"
#include "engine/behaviour/registry.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game/gameplay/timer.h"
#include "game/menus/audio_manager.h"
#include "game/menus/auto_typer.h"
#include "game/menus/button_up_down_script.h"
#include "game/menus/dialogue_change_script.h"
#include "game/menus/level_loader.h"

namespace game {

void register_menus_components(engine::ComponentRegistry& r) {
  r.add<LevelLoader>("LevelLoader")
      .field("loadingScreen", &LevelLoader::loadingScreen)
      .field("fillerImage", &LevelLoader::fillerImage)
      .field("loaderSlider", &LevelLoader::loaderSlider)
      .op("LoadLevel", &LevelLoader::LoadLevel);

  r.add<AudioManager>("AudioManager")
      .field("AllAudioSourcesInScene", &AudioManager::AllAudioSourcesInScene)
      .field("VolumeSlider", &AudioManager::VolumeSlider)
      .op("Mute", &AudioManager::Mute)
      .op("NotMute", &AudioManager::NotMute)
      .op("volumeLowHigh", &AudioManager::volumeLowHigh);

  r.add<AutoTyper>("AutoTyper")
      .field("ObjectiveDialogue", &AutoTyper::ObjectiveDialogue)
      .field("textBox", &AutoTyper::textBox)
      .field("timerRef", &AutoTyper::timerRef)
      .field("text", &AutoTyper::text)
      .field("speedToType", &AutoTyper::speedToType)
      .op("OnOkButton", &AutoTyper::OnOkButton);

  r.add<DialogueChangeScript>("DialogueChangeScript")
      .field("NextObject", &DialogueChangeScript::NextObject)
      .field("time", &DialogueChangeScript::time)
      .op("ChangeObject", &DialogueChangeScript::ChangeObject);

  r.add<ButtonUpDownScript>("ButtonUpDownScript");
}

}  // namespace game
