// The consent scene: shown until the player once says yes, links that leave it up, the hand-over by scene
// position and the analytics start-up.
#include <gtest/gtest.h>

#include "game/menus/consent_script.h"
#include "game/menus/link_config.h"
#include "tests/game/menus/menu_world.h"

namespace {

// Loads the consent scene in a fresh world per case and steps it frame by frame, because the
// script makes its decision in the first frame after loading and not during the load. Saved keys,
// and fields changed on the script, therefore have to be in place before that frame. Results are
// read from the dialog's visibility, the key store, the opened links and the name of the current
// scene.
constexpr const char* kDialog = "Canvas/Consent/Dialog";

// The scene must be loaded first, as both lookups are dereferenced unchecked.
game::ConsentScript& consent(test::MenuWorld& w) {
  return *w.find("Canvas/Consent")->find_component<game::ConsentScript>();
}

TEST(Consent, AFirstStartShowsTheDialogAndInitialisesAnalytics) {
  test::MenuWorld w("consent_first");
  w.load("Consent");
  EXPECT_FALSE(w.active(kDialog));
  EXPECT_FALSE(w.analytics.initialized());
  w.frames(1);
  EXPECT_TRUE(w.active(kDialog));
  EXPECT_TRUE(w.analytics.initialized()) << "whatever the answer";
  w.frames(30);
  EXPECT_EQ(w.world->scene_name(), "Consent") << "it waits for an answer";
}

TEST(Consent, YesIsRememberedNoIsNotAndEitherLeadsToTheMainMenu) {
  struct Row {
    const char* button;
    int saved_after;  // -1: never written
  };
  // Yes has to save 1, while No has to leave the key out altogether, so that the question comes up
  // again at the next start.
  for (const Row& row : {Row{"YesBtn", 1}, Row{"NoBtn", -1}}) {
    SCOPED_TRACE(row.button);
    test::MenuWorld w("consent_answer");
    w.load("Consent");
    w.frames(1);
    ASSERT_TRUE(w.press(std::string(kDialog) + "/" + row.button));
    EXPECT_FALSE(w.active(kDialog));
    w.frames(1);
    EXPECT_EQ(w.world->scene_name(), "MainMenu");
    // Searching the stored entries tells a key that was never written from one that was saved as
    // 0.
    const auto all = w.store.all();
    const bool written =
        std::any_of(all.begin(), all.end(), [](auto& kv) { return kv.first == "IsFirstTime"; });
    EXPECT_EQ(written, row.saved_after >= 0);
    if (written) {
      EXPECT_EQ(w.key("IsFirstTime"), row.saved_after);
    }
  }
}

TEST(Consent, AnAnsweredYesPassesStraightOn) {
  test::MenuWorld w("consent_again");
  w.set_key("IsFirstTime", 1);
  w.load("Consent");
  // The first frame reads the saved answer and keeps the dialog hidden; the scene change shows
  // after the second.
  w.frames(1);
  EXPECT_FALSE(w.active(kDialog));
  EXPECT_TRUE(w.analytics.initialized());
  w.frames(1);
  EXPECT_EQ(w.world->scene_name(), "MainMenu");
}

TEST(Consent, TheLinkButtonsOpenTheConfiguredPagesAndLeaveTheDialogUp) {
  test::MenuWorld w("consent_links");
  w.load("Consent");
  w.frames(1);
  ASSERT_TRUE(w.press(std::string(kDialog) + "/PrivacyBtn"));
  ASSERT_TRUE(w.press(std::string(kDialog) + "/TermsBtn"));
  const game::LinkConfig& links = game::configured_links(*w.world);
  EXPECT_EQ(w.device.links_opened(), (std::vector<std::string>{links.privacyPolicy, links.termsOfUse}));
  w.frames(2);
  EXPECT_TRUE(w.active(kDialog));
  EXPECT_EQ(w.world->scene_name(), "Consent");
}

TEST(Consent, APublishersOwnPagesAreFilledInButTheButtonsKeepTheirAddresses) {
  using game::Publisher;
  for (Publisher p : {Publisher::None, Publisher::Larkmoor, Publisher::Fennick, Publisher::Tessaly,
                      Publisher::Oxbrae, Publisher::Quillon}) {
    SCOPED_TRACE(game::publisher_name(p));
    test::MenuWorld w("consent_publisher");
    w.load("Consent");
    game::ConsentScript& c = consent(w);
    c.account = p;
    // These placeholder addresses match no configured page, so the checks below can tell a field
    // that was overwritten from one left alone. They are set before the first frame, when the
    // script fills the fields in.
    c.PrivacyPolicyLink = "https://configured.example/privacy";
    c.TermConditionsLink = "https://configured.example/terms";
    w.frames(1);
    const game::LinkConfig& links = game::configured_links(*w.world);
    // Four of the six values bring their own pages; the other two must leave the fields as they
    // were set.
    const bool own_pages = p != Publisher::None && p != Publisher::Quillon;
    if (own_pages) {
      const auto& pages = links.publishers.at(game::publisher_name(p));
      EXPECT_EQ(c.PrivacyPolicyLink, pages.privacyPolicy);
      EXPECT_EQ(c.TermConditionsLink, pages.termsOfUse);
    } else {
      EXPECT_EQ(c.PrivacyPolicyLink, "https://configured.example/privacy");
      EXPECT_EQ(c.TermConditionsLink, "https://configured.example/terms");
    }
    // The button opens the general page from the settings, whatever the script's own field now
    // holds.
    c.openPrivacyPolicy();
    EXPECT_EQ(w.device.links_opened().back(), links.privacyPolicy);
  }
}

TEST(Consent, PointingTheHandOverAtItselfIsRefusedInsteadOfLoopingForEver) {
  test::MenuWorld w("consent_self");
  w.set_key("IsFirstTime", 1);
  w.load("Consent");
  // The saved yes makes the script hand over at once, so the index has to be changed before the
  // first frame. One loaded scene after three frames shows that no reload took place.
  consent(w).nextSceneIndex = w.world->scene_index();
  w.frames(3);
  EXPECT_TRUE(w.logged("ConsentScript: nextSceneIndex 1 is the consent scene itself; not loaded"));
  EXPECT_EQ(w.world->scenes_loaded().size(), 1u);
}

}  // namespace
