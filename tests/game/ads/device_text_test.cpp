/*
 * Pins down how the operating system text a device reports becomes an Android 11 flag, an SDK
 * verdict and an API level. The first tests feed tables of strings straight to the text functions;
 * the last sets such a text on a World's device and asks the ads manager instead.
 */
#include "game/ads/device_text.h"

#include <gtest/gtest.h>

#include "ads_world.h"

namespace {

namespace dt = game::device_text;

// In the "Linux;" row the first sixteen characters are "Linux; Android O", so the 11 falls outside
// the part that is looked at.
TEST(DeviceText, Android11LooksAtTheFirstSixteenCharactersOnly) {
  struct Case {
    const char* text;
    bool android_11;
  };
  for (Case c : {Case{"Android OS 11 / API-30 (RP1A)", true}, Case{"Android OS 11", true},
                 Case{"Android OS 10 / API-29", false}, Case{"Linux; Android OS 11", false}, Case{"", false}})
    EXPECT_EQ(dt::is_android_11(c.text), c.android_11) << c.text;
}

TEST(DeviceText, ValidSdkRejectsOnlyAndroid81BelowOneGigabyte) {
  struct Case {
    const char* text;
    float memory;
    bool valid;
  };
  const Case cases[] = {
      {"Android OS 8.1.0 / API-27 (OPM1)", 1023.0f, false},
      {"Android OS 8.1.0", 512.0f, false},  // exactly the 16 characters
      {"Android OS 8.1.0 / API-27", 1024.0f, true},
      {"Android OS 8.1", 512.0f, true},  // shorter than 16: the whole text is compared
      {"", 0.0f, true},
      {"Android OS 9 / API-28", 512.0f, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dt::is_valid_sdk(c.text, c.memory), c.valid) << c.text << " " << c.memory;
}

// "API-30 (" yields "30 ", where the trailing blank is tolerated, while "9x(" is not a number and
// gives 0. Without a dash the result is 0 too, whatever digits the text holds.
TEST(DeviceText, ApiLevelReadsThreeCharactersAfterTheFirstDashOrZero) {
  struct Case {
    const char* text;
    int level;
  };
  const Case cases[] = {
      {"Android OS 11 / API-30 (RP1A.200720.012)", 30},
      {"Android OS 7.0 / API-24", 24},
      {"Android OS 4 / API- 9 ", 9},
      {"API-123456", 123},
      {"API-9", 9},
      {"API-9x(", 0},
      {"API-", 0},
      {"Android OS 11", 0},
      {"", 0},
      {"Linux 6.1.0 x86_64", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(dt::api_level(c.text), c.level) << c.text;
}

TEST(DeviceText, AdsManagerQueriesReadTheDevice) {
  test::AdsWorld w({.memory_mb = 3000});
  auto& manager = w.add_manager();
  // Set after the manager was added and with no frame run since, so the answers must come from the
  // device at the time of asking.
  w.device.set_operating_system("Android OS 11 / API-30 (RP1A)");
  EXPECT_FLOAT_EQ(manager.GetRamSizeSystem(), 3000.0f);
  EXPECT_TRUE(manager.IsAndroid11());
  EXPECT_TRUE(manager.IsValidSDK());
  EXPECT_EQ(manager.GetapiLevel(), 30);
  for (auto [reach, available] :
       {std::pair{engine::Reachability::offline, false}, std::pair{engine::Reachability::mobile_data, true},
        std::pair{engine::Reachability::local_network, true}}) {
    w.device.set_reachability(reach);
    EXPECT_EQ(manager.IsInternetAvailable(), available);
  }
  manager.MoreApps("https://example.com/developer");
  EXPECT_EQ(w.device.links_opened(), std::vector<std::string>{"https://example.com/developer"});
}

}  // namespace
