// The vehicle selection scene: browsing, lock display, choosing a cart, and coin unlocks.
#include <gtest/gtest.h>

#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "game/menus/vehicle_selection_manager.h"
#include "game/menus/vehicle_stats.h"
#include "tests/game/menus/menu_world.h"

namespace {

using game::VehicleSelectionManager;

// Paths have to match the object names in the scene letter for letter, unusual spelling included.
constexpr const char* kConfirm = "DialogCanvas/BuyConfirmationDg";
constexpr const char* kNotEnough = "DialogCanvas/DoNotHavEnoughDg";
constexpr const char* kUnlock = "DialogCanvas/BuyConfirmationDg/Box/UnlockBtn";

// Precondition: the object at `path` exists and carries a Text.
std::string text_at(test::MenuWorld& w, const std::string& path) {
  return w.find(path)->find_component<engine::Text>()->text();
}

// Looks the instance up on each call, because loading the scene again replaces the manager. Do not
// keep the reference across frames that may reload.
VehicleSelectionManager& manager() { return *VehicleSelectionManager::instance; }

// Opens the screen and pages right to the cart at `position`.
void open_at(test::MenuWorld& w, int position) {
  // The scene opens on position 0. Positions count from 0 while carts and their keys count from 1,
  // so position 1 is Vehicle_2 and Cart_2.
  w.load("VehicleSelection");
  w.frames(2);
  for (int i = 0; i < position; ++i) ASSERT_TRUE(w.press("Canvas/RightArrow"));
  ASSERT_EQ(manager().vehicleCount, position);
}

TEST(VehicleSelection, AFreshStoreOpensTheFirstCartAndLocksTheOthers) {
  test::MenuWorld w("vehicles_fresh");
  w.load("VehicleSelection");
  w.frames(2);
  EXPECT_EQ(w.key("Cart_1"), 1) << "the free cart writes its own key";
  EXPECT_FALSE(w.active("Canvas/LockImage"));
  EXPECT_FALSE(w.active("Canvas/BuyBtn"));
  EXPECT_FALSE(w.active("Stand/Vehicle_1/LockMarker"));
  EXPECT_EQ(text_at(w, "Canvas/CoinBar/CoinText"), "0");
  EXPECT_EQ(w.count("create", "banner"), 1);
  for (int position = 1; position < 4; ++position) {
    ASSERT_TRUE(w.press("Canvas/RightArrow"));
    const std::string vehicle = "Stand/Vehicle_" + std::to_string(position + 1);
    EXPECT_TRUE(w.active(vehicle + "/LockMarker")) << vehicle;
    EXPECT_TRUE(w.active("Canvas/LockImage")) << vehicle;
    EXPECT_TRUE(w.active("Canvas/BuyBtn")) << vehicle;
    EXPECT_TRUE(w.active("Canvas/PriceBadge")) << vehicle;
    // The badge is compared with the manager's own price list, indexed by position, so changing a
    // price does not break this test.
    EXPECT_EQ(text_at(w, "Canvas/PriceBadge/Price"),
              std::to_string(manager().VehicleVirtualPrices[position]));
    // Looking at a locked cart must not write its key as the free cart does for itself.
    EXPECT_EQ(w.key("Cart_" + std::to_string(position + 1)), 0);
  }
}

TEST(VehicleSelection, ArrowsStopAtBothEndsShowingOneCartAtATime) {
  test::MenuWorld w("vehicles_arrows");
  w.load("VehicleSelection");
  w.frames(2);
  EXPECT_FALSE(w.active("Canvas/LeftArrow")) << "shown by the first move right";
  // Called directly because the hidden arrow cannot be pressed; moving left from the first cart
  // must leave the position at 0.
  manager().OnLeftArrow();
  EXPECT_EQ(manager().vehicleCount, 0);
  // Row: arrow pressed, position after it.
  const std::pair<const char*, int> presses[] = {{"Right", 1}, {"Right", 2}, {"Right", 3}, {"Right", 3},
                                                 {"Left", 2},  {"Left", 1},  {"Left", 0},  {"Left", 0}};
  // The fourth Right and the last Left go against an end: the press succeeds, but the position
  // stays at 3 or 0 and does not wrap round.
  for (auto [arrow, expected] : presses) {
    if (std::string(arrow) == "Right")
      ASSERT_TRUE(w.press("Canvas/RightArrow"));
    else
      ASSERT_TRUE(w.press("Canvas/LeftArrow"));
    EXPECT_EQ(manager().vehicleCount, expected) << arrow;
    // Checks all four carts after each press, so one left visible from the previous position is
    // caught.
    for (int v = 0; v < 4; ++v)
      EXPECT_EQ(w.active("Stand/Vehicle_" + std::to_string(v + 1)), v == expected)
          << arrow << " " << expected;
  }
  EXPECT_TRUE(w.active("Canvas/LeftArrow")) << "it stays once shown";
}

TEST(VehicleSelection, ChoosingAnOpenCartSavesItAndLoadsLevelSelectionALockedOneDoesNothing) {
  test::MenuWorld w("vehicles_select");
  open_at(w, 2);
  ASSERT_TRUE(w.press("Canvas/SelectBtn"));
  w.frames(1);
  EXPECT_EQ(w.key("VehicleNumber"), 0);
  EXPECT_FALSE(w.active("Canvas/LoadingScreen"));
  // Opens the cart directly in the store. The screen does not notice until the cart is shown
  // again, hence the step left and back right.
  w.set_key("Cart_3", 1);
  ASSERT_TRUE(w.press("Canvas/LeftArrow"));
  ASSERT_TRUE(w.press("Canvas/RightArrow"));  // activation evaluates the key again
  EXPECT_FALSE(w.active("Canvas/LockImage"));
  ASSERT_TRUE(w.press("Canvas/SelectBtn"));
  // The saved number counts from 1: position 2 is stored as 3, which leaves 0 to mean that no cart
  // was chosen.
  EXPECT_EQ(w.key("VehicleNumber"), 3);
  EXPECT_TRUE(w.logged("VehicleSelected = 3"));
  EXPECT_TRUE(w.active("Canvas/LoadingScreen"));
  EXPECT_EQ(w.find("Canvas")->find_component<engine::Canvas>()->space, engine::UiSpace::screen)
      << "the loading screen is drawn over the carts";
  w.frames(10);
  EXPECT_EQ(w.world->scene_name(), "LevelSelection");
}

TEST(VehicleSelection, BackReturnsToTheMainMenuTheBackKeyDoesNothing) {
  test::MenuWorld w("vehicles_back");
  w.load("VehicleSelection");
  w.frames(2);
  w.world->input().press_back();
  // The same ten frames are enough for the Back button to change scene below, so the key had time
  // to act and was ignored.
  w.frames(10);
  EXPECT_EQ(w.world->scene_name(), "VehicleSelection");
  ASSERT_TRUE(w.press("Canvas/BackBtn"));
  w.frames(10);
  EXPECT_EQ(w.world->scene_name(), "MainMenu");
}

// One row of the unlock table: the state of the store before the screen opens, the taps, and what
// must be true afterwards.
struct UnlockCase {
  // Used both in the scratch directory tag and as the test's name, so it must be unique and, as
  // gtest requires, consist of letters, digits and underscores.
  const char* name;
  int balance;        // -1: never saved
  bool already_open;  // the cart's key is set before the screen opens
  int taps;           // presses of the unlock button within one frame
  int balance_after;
  bool unlocked_after;
  bool not_enough_shown;
};

class CoinUnlock : public ::testing::TestWithParam<UnlockCase> {};

// The cart at position 1 (Cart_2) costs 2000 coins.
TEST_P(CoinUnlock, ChargesThePriceOnceOrShowsTheDialog) {
  const UnlockCase& c = GetParam();
  test::MenuWorld w(std::string("vehicles_unlock_") + c.name);
  // A balance of -1 leaves the key absent, which the game reads as 0 coins.
  if (c.balance >= 0) w.set_key("GameEconomy", c.balance);
  // Has to be set before the screen opens, because the lock display is worked out when a cart is
  // shown.
  if (c.already_open) w.set_key("Cart_2", 1);
  open_at(w, 1);
  // The balances in the table are chosen around this price; if the scene changes it, the test
  // stops here and not at a puzzling balance.
  ASSERT_EQ(w.find("Stand/Vehicle_2")->find_component<game::VehicleStats>()->VehicleVirtualPriceGameCurr,
            2000);
  if (c.already_open) {
    manager().OnBuyButton();  // its button is hidden; the dialog may still be up from before the reload
  } else {
    ASSERT_TRUE(w.press("Canvas/BuyBtn"));
  }
  ASSERT_TRUE(w.active(kConfirm));
  EXPECT_EQ(text_at(w, "DialogCanvas/BuyConfirmationDg/Box/Detail"),
            "It costs 2000 coins; you have " + std::to_string(std::max(c.balance, 0)) + ".")
      << "the confirmation states the price it asks for";
  // No frame runs between the taps, so the second one arrives before the reload. It must find the
  // cart already bought: 5000 goes to 3000 and stays there, and with exactly 2000 the balance
  // stays at 0 without the "not enough" dialog.
  for (int i = 0; i < c.taps; ++i) ASSERT_TRUE(w.press(kUnlock));
  EXPECT_EQ(w.key("GameEconomy"), c.balance_after);
  EXPECT_GE(w.key("GameEconomy"), 0);
  EXPECT_EQ(w.key("Cart_2") != 0, c.unlocked_after);
  EXPECT_EQ(w.active(kNotEnough), c.not_enough_shown);
  // A purchase shows as a changed balance. With nothing saved, -1 is raised to 0 before comparing,
  // so that row does not count as charged.
  const bool charged = !c.already_open && c.balance_after != std::max(c.balance, 0);
  if (charged) {
    EXPECT_EQ(text_at(w, "Canvas/CoinBar/CoinText"), std::to_string(c.balance_after)) << "before the reload";
    w.frames(10);
    EXPECT_EQ(w.world->scene_name(), "VehicleSelection");
    // Fatal, because manager() dereferences the instance that the reload has just replaced.
    ASSERT_TRUE(VehicleSelectionManager::instance);
    EXPECT_EQ(manager().vehicleCount, 0) << "the reloaded screen starts at the first cart";
    EXPECT_EQ(text_at(w, "Canvas/CoinBar/CoinText"), std::to_string(c.balance_after));
    ASSERT_TRUE(w.press("Canvas/RightArrow"));
    EXPECT_FALSE(w.active("Canvas/LockImage")) << "the bought cart shows open";
    EXPECT_FALSE(w.active("Canvas/BuyBtn"));
  } else {
    EXPECT_TRUE(w.active(kConfirm)) << "nothing reloads; the confirmation stays beneath";
    w.frames(10);
    EXPECT_EQ(manager().vehicleCount, 1) << "no reload";
  }
}

// The balances sit on both sides of the price: 2000 buys and leaves 0, while 1999 is refused and
// left untouched.
INSTANTIATE_TEST_SUITE_P(
    Table, CoinUnlock,
    ::testing::Values(UnlockCase{"enough", 5000, false, 1, 3000, true, false},
                      UnlockCase{"exactly_enough", 2000, false, 1, 0, true, false},
                      UnlockCase{"one_short", 1999, false, 1, 1999, false, true},
                      UnlockCase{"nothing_saved", -1, false, 1, 0, false, true},
                      UnlockCase{"already_unlocked", 5000, true, 1, 5000, true, false},
                      UnlockCase{"second_tap_before_reload", 5000, false, 2, 3000, true, false},
                      UnlockCase{"second_tap_exactly_enough", 2000, false, 2, 0, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VehicleSelection, ANegativeSavedBalanceNeverBuysAnything) {
  test::MenuWorld w("vehicles_negative");
  w.set_key("GameEconomy", -50);
  open_at(w, 1);
  // With the price at 0, -50 is still less than the price, so even a free cart is refused. The
  // balance is also kept as it is and not raised to 0.
  w.find("Stand/Vehicle_2")->find_component<game::VehicleStats>()->VehicleVirtualPriceGameCurr = 0;
  ASSERT_TRUE(w.press("Canvas/BuyBtn"));
  ASSERT_TRUE(w.press(kUnlock));
  EXPECT_EQ(w.key("GameEconomy"), -50) << "nothing written";
  EXPECT_EQ(w.key("Cart_2"), 0);
  EXPECT_TRUE(w.active(kNotEnough));
}

TEST(VehicleSelection, LaterClosesTheConfirmationAndTheNotEnoughDialogHasItsOwnClose) {
  test::MenuWorld w("vehicles_dialogs");
  // Nothing is saved in this store, so the unlock below is bound to end in the "not enough"
  // dialog.
  open_at(w, 3);
  ASSERT_TRUE(w.press("Canvas/BuyBtn"));
  ASSERT_TRUE(w.press("DialogCanvas/BuyConfirmationDg/Box/LaterBtn"));
  EXPECT_FALSE(w.active(kConfirm));
  ASSERT_TRUE(w.press("Canvas/BuyBtn"));
  ASSERT_TRUE(w.press(kUnlock));
  ASSERT_TRUE(w.active(kNotEnough));
  ASSERT_TRUE(w.press("DialogCanvas/DoNotHavEnoughDg/Box/OkBtn"));
  EXPECT_FALSE(w.active(kNotEnough));
  // The confirmation stays open beneath the "not enough" dialog, so OK has to close both of them.
  EXPECT_FALSE(w.active(kConfirm));
}

}  // namespace
