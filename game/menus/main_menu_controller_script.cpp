/*
 * Drives the main menu from button handlers and a per-frame check of the back key. on_create fills
 * in missing store addresses and on_first_frame shows the balance; after that the handlers act
 * through the shared menu calls and the device. The quit dialog has no state here beyond the
 * active flag of its object, which onExit, the back key and onNo switch.
 */
#include "game/menus/main_menu_controller_script.h"

#include "engine/device/device.h"
#include "engine/scene/world.h"
#include "game/ads/progression_events.h"
#include "game/core/saved.h"
#include "game/core/saved_keys.h"
#include "game/core/scene_names.h"
#include "game/menus/link_config.h"
#include "game/menus/menu_calls.h"
#include "game/menus/settings_dialog.h"

namespace game {

void MainMenuControllerScript::on_create() {
  world().set_time_scale(1.0);
  if (!claim_single_instance(instance)) return;
  // An address set in the scene wins over the configured one, and with both set the link settings
  // are not consulted.
  if (MoreGamesLink.empty() || RateUsLink.empty()) {
    const LinkConfig& links = configured_links(world());
    if (MoreGamesLink.empty()) MoreGamesLink = links.developerPage;
    if (RateUsLink.empty()) RateUsLink = links.gamePage;
  }
}

void MainMenuControllerScript::on_first_frame() {
  gameEconomy = saved::get(world(), keys::kGameEconomy);
  show_number(GameEconomyText, gameEconomy);
  request_banner(world());
}

void MainMenuControllerScript::on_frame() {
  // The settings dialog in front answers the back key itself: the quit dialog does not stack on it.
  if (world().input().back_pressed() && !SettingsDialog::is_up(world()))
    set_child_active(Canvas, kExitDialogueName, true);
}

void MainMenuControllerScript::OnPlay() {
  progression::send(world(), progression::on_play());
  begin_loading(world(), scenes::kVehicleSelection);
  // Asked for while the loading screen is up.
  request_interstitial(world());
}

void MainMenuControllerScript::onMoreGames() { open_link(world(), MoreGamesLink); }
void MainMenuControllerScript::onRateUs() { open_link(world(), RateUsLink); }
void MainMenuControllerScript::onExit() { set_child_active(Canvas, kExitDialogueName, true); }
void MainMenuControllerScript::OnExitButton() { onExit(); }

void MainMenuControllerScript::onYes() {
  // Quitting is left to the device service; in a world without one the request is just logged.
  if (auto* device = world().service<engine::Device>())
    device->quit();
  else
    world().log("no device: cannot quit");
}

void MainMenuControllerScript::onNo() { set_child_active(Canvas, kExitDialogueName, false); }

}  // namespace game
