/*
 * Checks that saved progress reads zero when nothing is stored, survives a restart and stays
 * separate between the two flows. Values go through a World to a SettingsStore backed by a file in
 * a scratch directory, and restart() rebuilds both objects over that same file.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/scene/world.h"
#include "engine/store/settings_store.h"
#include "game/core/saved.h"
#include "game/core/saved_keys.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace game;

class SavedProgress : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testsupport::make_scratch_dir("saved-progress");
    ASSERT_FALSE(dir_.empty());
    open();
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // The World gets a plain pointer to the store, so the store is opened first and the fixture
  // keeps ownership of both.
  void open() {
    store_ = std::make_unique<engine::SettingsStore>();
    ASSERT_TRUE(store_->open(dir_ / "settings.db"));
    world_ = std::make_unique<engine::World>();
    world_->set_service(store_.get());
  }
  // The World goes before the store it points to. What is read afterwards can only have come from
  // settings.db.
  void restart() {
    world_.reset();
    store_.reset();
    open();
  }
  fs::path dir_;
  std::unique_ptr<engine::SettingsStore> store_;
  std::unique_ptr<engine::World> world_;
};

TEST_F(SavedProgress, AFreshInstallationReadsZeroEverywhere) {
  for (auto key : {keys::kGameEconomy, keys::kLevelNumber, keys::kVehicleNumber, keys::kUnlockLevels,
                   keys::kIsFirstTime, keys::kCurrentLevel, keys::kUnlockedLevels})
    EXPECT_EQ(saved::get(*world_, key), 0) << key;
  for (auto key : keys::kVehicleUnlockKeys) EXPECT_EQ(saved::get(*world_, key), 0) << key;
  EXPECT_EQ(saved::get(*world_, keys::kIsFirstTime, 0), 0);
  EXPECT_EQ(saved::get(*world_, keys::kIsFirstTime, 7), 7)
      << "an explicit default is honoured for a missing key";
}

TEST_F(SavedProgress, WritesSurviveARestart) {
  saved::set(*world_, keys::kGameEconomy, 2500);
  saved::set(*world_, keys::kUnlockLevels, 15);
  saved::set(*world_, "Cart_3", 1);
  restart();
  EXPECT_EQ(saved::get(*world_, keys::kGameEconomy), 2500);
  EXPECT_EQ(saved::get(*world_, keys::kUnlockLevels), 15);
  EXPECT_EQ(saved::get(*world_, "Cart_3"), 1);
  EXPECT_EQ(saved::get(*world_, "cart_3"), 0) << "keys are case-sensitive";
}

// The key names are close, kUnlockedLevels against kUnlockLevels, so both directions are tried:
// writing 4 leaves the other flow at 0, and writing 9 there leaves the 4 alone.
TEST_F(SavedProgress, TheTwoFlowsNeverSeeEachOthersProgress) {
  saved::set(*world_, keys::kCurrentLevel, 4);
  saved::set(*world_, keys::kUnlockedLevels, 4);
  EXPECT_EQ(saved::get(*world_, keys::kLevelNumber), 0);
  EXPECT_EQ(saved::get(*world_, keys::kUnlockLevels), 0);
  saved::set(*world_, keys::kLevelNumber, 9);
  EXPECT_EQ(saved::get(*world_, keys::kCurrentLevel), 4);
}

}  // namespace
