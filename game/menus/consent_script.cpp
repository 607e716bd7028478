/*
 * Settles the link addresses on creation, and on the first frame either shows the dialog or moves
 * straight on, depending on the saved flag. Yes and No both hide the dialog and load the next
 * scene, but only Yes writes that flag. The two link buttons open the addresses settled on
 * creation, not the publisher pages looked up later.
 */
#include "game/menus/consent_script.h"

#include "engine/scene/world.h"
#include "game/core/saved.h"
#include "game/core/saved_keys.h"
#include "game/menus/link_config.h"
#include "game/menus/menu_calls.h"
#include "packages/analytics/analytics.h"

namespace game {

// These names are also the keys looked up in the configured publishers, so changing one here loses
// that publisher's pages.
const char* publisher_name(Publisher publisher) {
  switch (publisher) {
    case Publisher::None:
      return "None";
    case Publisher::Larkmoor:
      return "Larkmoor";
    case Publisher::Fennick:
      return "Fennick";
    case Publisher::Tessaly:
      return "Tessaly";
    case Publisher::Oxbrae:
      return "Oxbrae";
    case Publisher::Quillon:
      return "Quillon";
  }
  // Reached only by a value outside the enumerators, such as a number cast to Publisher. With no
  // default case, compilers can warn about an enumerator the switch leaves out.
  return "None";
}

void ConsentScript::on_create() {
  // Each address is filled on its own: one set in the scene is kept while an empty one takes the
  // configured value.
  if (!PrivacyPolicyLinkss.empty() && !TermsConditionsLinkss.empty()) return;
  const LinkConfig& links = configured_links(world());
  if (PrivacyPolicyLinkss.empty()) PrivacyPolicyLinkss = links.privacyPolicy;
  if (TermsConditionsLinkss.empty()) TermsConditionsLinkss = links.termsOfUse;
}

void ConsentScript::on_first_frame() {
  switch (account) {
    case Publisher::Larkmoor:
    case Publisher::Fennick:
    case Publisher::Tessaly:
    case Publisher::Oxbrae: {
      const LinkConfig& links = configured_links(world());
      auto pages = links.publishers.find(publisher_name(account));
      if (pages != links.publishers.end()) {
        PrivacyPolicyLink = pages->second.privacyPolicy;
        TermConditionsLink = pages->second.termsOfUse;
      } else {
        world().log(std::string("no configured pages for the publisher ") + publisher_name(account));
      }
      break;
    }
    case Publisher::None:
    case Publisher::Quillon:
      break;
  }
  if (auto* analytics = world().service<pkg::Analytics>())
    analytics->initialize();
  else
    world().log("no analytics client: nothing initialised");
  // Taken before the saved flag is read, because both outcomes below use it; it is null when this
  // object has no child.
  dialog = object().child_count() > 0 ? object().child(0) : nullptr;
  if (saved::get(world(), keys::kIsFirstTime, 0) != 0) {
    // No() hides the dialog and moves on without writing the flag again.
    No();
    return;
  }
  set_active(dialog, true);
}

void ConsentScript::Yes() {
  saved::set(world(), keys::kIsFirstTime, 1);
  set_active(dialog, false);
  load_next_scene();
}

void ConsentScript::No() {
  set_active(dialog, false);
  load_next_scene();
}

void ConsentScript::load_next_scene() {
  // A returning player passes straight through: pointing at this very scene would reload it for ever.
  if (nextSceneIndex == world().scene_index()) {
    world().log("ConsentScript: nextSceneIndex " + std::to_string(nextSceneIndex) +
                " is the consent scene itself; not loaded");
    return;
  }
  world().load_scene(nextSceneIndex);
}

void ConsentScript::openPrivacyPolicy() { open_link(world(), PrivacyPolicyLinkss); }
void ConsentScript::openTermPolicy() { open_link(world(), TermsConditionsLinkss); }

}  // namespace game
