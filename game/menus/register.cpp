/*
 * Tells a component registry about the menu behaviours: the name a type goes by, the members that
 * can be set from outside and the methods that can be called by name. register_menus_components is
 * the entry point; it adds the general behaviours itself and then passes the same registry to
 * register_menu_screens for the main flow. Link fields also carry link_address as their check,
 * which answers with an empty string for a good value and with a reason for a bad one. The quoted
 * names are separate from the C++ names, so renaming a member does not rename its entry.
 */
#include "game/menus/register.h"

#include "engine/audio/sound_emitter.h"
#include "engine/behaviour/registry.h"
#include "engine/device/link_check.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "game/gameplay/timer.h"
#include "game/menus/audio_manager.h"
#include "game/menus/auto_typer.h"
#include "game/menus/button_up_down_script.h"
#include "game/menus/consent_script.h"
#include "game/menus/dialogue_change_script.h"
#include "game/menus/level_loader.h"
#include "game/menus/level_record_board.h"
#include "game/menus/level_selection_controller_script.h"
#include "game/menus/main_menu_controller_script.h"
#include "game/menus/scroll_view_clamp.h"
#include "game/menus/settings_dialog.h"
#include "game/menus/splash_progress.h"
#include "game/menus/vehicle_selection_manager.h"
#include "game/menus/vehicle_stats.h"

namespace game {

namespace {

// A link field left empty takes the build's configured address; anything else must be a link the device
// would open, so a scene with a bad one fails validate rather than the player's click.
std::string link_address(const std::string& url) {
  // An empty answer means no complaint, so a blank field passes without link_refusal being asked
  // about it.
  if (url.empty()) return {};
  // why holds a value only when the link is refused, and that reason ends up at the end of the
  // message returned below.
  const auto why = engine::link_refusal(url);
  return why ? "not a link that is opened: " + *why : std::string();
}

// The screens of the main flow and their scene helpers.
void register_menu_screens(engine::ComponentRegistry& r) {
  using MM = MainMenuControllerScript;
  // Only the two link fields are checked here. onExit and OnExitButton are separate operations,
  // and the names differ in whether they start with a capital, so a reference has to copy the
  // spelling exactly.
  r.add<MM>("MainMenuControllerScript")
      .field("Canvas", &MM::Canvas)
      .field("GameEconomyText", &MM::GameEconomyText)
      .field("gameEconomy", &MM::gameEconomy)
      .checked_field("MoreGamesLink", &MM::MoreGamesLink, link_address)
      .checked_field("RateUsLink", &MM::RateUsLink, link_address)
      .op("OnPlay", &MM::OnPlay)
      .op("onMoreGames", &MM::onMoreGames)
      .op("onRateUs", &MM::onRateUs)
      .op("onExit", &MM::onExit)
      .op("OnExitButton", &MM::OnExitButton)
      .op("onYes", &MM::onYes)
      .op("onNo", &MM::onNo);

  using VSM = VehicleSelectionManager;
  // Vehicles and VehicleVirtualPrices are matched by position, so reordering one means reordering
  // the other. vehicleCount has to point at the vehicle the scene starts with active, since paging
  // switches off only the one at that position. A value set for GameEconomy lasts until the first
  // frame, when the saved balance replaces it.
  r.add<VSM>("VehicleSelectionManager")
      .field("Vehicles", &VSM::Vehicles)
      .field("Canvas", &VSM::Canvas)
      .field("LeftArrow", &VSM::LeftArrow)
      .field("LockImage", &VSM::LockImage)
      .field("BuyBtn", &VSM::BuyBtn)
      .field("BuyConfirmationDg", &VSM::BuyConfirmationDg)
      .field("DoNotHavEnoughDg", &VSM::DoNotHavEnoughDg)
      .field("BuyPriceText", &VSM::BuyPriceText)
      .field("vehicleVirtualEconText", &VSM::vehicleVirtualEconText)
      .field("GameEconomyText", &VSM::GameEconomyText)
      .field("VehicleVirtualPrices", &VSM::VehicleVirtualPrices)
      .field("vehicleCount", &VSM::vehicleCount)
      .field("GameEconomy", &VSM::GameEconomy)
      .op("OnLeftArrow", &VSM::OnLeftArrow)
      .op("OnRightArrow", &VSM::OnRightArrow)
      .op("OnVehicleSelect", &VSM::OnVehicleSelect)
      .op("OnBuyButton", &VSM::OnBuyButton)
      .op("OnLaterConfirmDgPress", &VSM::OnLaterConfirmDgPress)
      .op("OnUnlockThroughVirtualCurr", &VSM::OnUnlockThroughVirtualCurr)
      .op("OnBack", &VSM::OnBack);

  using SD = SettingsDialog;
  // There are no fields because the dialog finds its labels by path below its own object.
  // ToggleAudio calls ToggleSound, the one entry whose quoted name differs from its method. Open
  // and Rebind take a string, an object path and an action name.
  r.add<SD>("SettingsDialog")
      .op("Open", &SD::Open)
      .op("Close", &SD::Close)
      .op("ToggleAudio", &SD::ToggleSound)
      .op("VolumeDown", &SD::VolumeDown)
      .op("VolumeUp", &SD::VolumeUp)
      .op("SteeringDown", &SD::SteeringDown)
      .op("SteeringUp", &SD::SteeringUp)
      .op("ToggleCamera", &SD::ToggleCamera)
      .op("ToggleGhost", &SD::ToggleGhost)
      .op("CyclePicture", &SD::CyclePicture)
      .op("Rebind", &SD::Rebind);

  // seconds has to agree with the splash's own wait, because the bar only shows time: with 6 here
  // and a wait of 3, the scene would change with the bar half full.
  r.add<SplashProgress>("SplashProgress")
      .field("bar", &SplashProgress::bar)
      .field("seconds", &SplashProgress::seconds);

  // isVehicleLock is the state and isVehicleLocked the operation that shows or hides the lock
  // parts. A value set for the field is replaced from the saved flag when the object is enabled.
  // VehiclePlayerPrefName must differ between vehicles, or unlocking one would unlock the other.
  r.add<VehicleStats>("VehicleStats")
      .field("vehicNumber", &VehicleStats::vehicNumber)
      .field("VehiclePlayerPrefName", &VehicleStats::VehiclePlayerPrefName)
      .field("isVehicleLock", &VehicleStats::isVehicleLock)
      .field("VehicleVirtualPriceGameCurr", &VehicleStats::VehicleVirtualPriceGameCurr)
      .field("VehicleName", &VehicleStats::VehicleName)
      .field("LockImage", &VehicleStats::LockImage)
      .field("BuyBtn", &VehicleStats::BuyBtn)
      .field("VirtualPriceImg", &VehicleStats::VirtualPriceImg)
      .op("isVehicleLocked", &VehicleStats::isVehicleLocked);

  using LS = LevelSelectionControllerScript;
  r.add<LS>("LevelSelectionControllerScript")
      .field("MainScrollScreen", &LS::MainScrollScreen)
      .field("objRectTransform", &LS::objRectTransform)
      .field("Levels", &LS::Levels)
      .field("GamePointsText", &LS::GamePointsText)
      .field("gameCurrency", &LS::gameCurrency)
      .field("lastno", &LS::lastno)
      .op("OnLevelSelect", &LS::OnLevelSelect)
      .op("PlayCall", &LS::PlayCall)
      .op("OnPlay", &LS::OnPlay)
      .op("OnBack", &LS::OnBack)
      .op("OnLeftArrowClick", &LS::OnLeftArrowClick)
      .op("OnRightArrowClick", &LS::OnRightArrowClick)
      .op("unLockNectLevel", &LS::unLockNectLevel);

  r.add<LevelRecordBoard>("LevelRecordBoard")
      .field("Badges", &LevelRecordBoard::Badges)
      .field("Caption", &LevelRecordBoard::Caption);

  // The viewport is the component's own rectangle, so content is the only reference to set; left
  // empty, clamp() returns at once and nothing moves.
  r.add<ScrollViewClamp>("ScrollViewClamp").field("content", &ScrollViewClamp::content);

  // The account is written as one of the words listed and turned into a Publisher value, so a new
  // value cannot be chosen until it has a pair here. The four links are separate fields with
  // nearly equal names, and each has its own check.
  r.add<ConsentScript>("ConsentScript")
      .field("nextSceneIndex", &ConsentScript::nextSceneIndex)
      .enum_field("account", &ConsentScript::account,
                  {{"None", Publisher::None},
                   {"Larkmoor", Publisher::Larkmoor},
                   {"Fennick", Publisher::Fennick},
                   {"Tessaly", Publisher::Tessaly},
                   {"Oxbrae", Publisher::Oxbrae},
                   {"Quillon", Publisher::Quillon}})
      .checked_field("PrivacyPolicyLinkss", &ConsentScript::PrivacyPolicyLinkss, link_address)
      .checked_field("TermsConditionsLinkss", &ConsentScript::TermsConditionsLinkss, link_address)
      .checked_field("PrivacyPolicyLink", &ConsentScript::PrivacyPolicyLink, link_address)
      .checked_field("TermConditionsLink", &ConsentScript::TermConditionsLink, link_address)
      .op("Yes", &ConsentScript::Yes)
      .op("No", &ConsentScript::No)
      .op("openPrivacyPolicy", &ConsentScript::openPrivacyPolicy)
      .op("openTermPolicy", &ConsentScript::openTermPolicy);
}

}  // namespace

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

  // Nothing to set or call, but the entry is still what makes the type known by name.
  r.add<ButtonUpDownScript>("ButtonUpDownScript");

  // Both groups land in one registry, so a type name used above must not be used again there.
  register_menu_screens(r);
}

}  // namespace game
