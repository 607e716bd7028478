/*
 * Checks how ad settings are read from JSON text and from a file: the values a good config yields,
 * the rule the shipped one keeps, and the exact error text for bad input. Cases on text pass
 * "ads.json" just as the name that errors start with.
 */
#include "packages/adnet/ad_config.h"

#include <gtest/gtest.h>

namespace {

// Leaves out the test unit ids, so the first test can check what they fall back to.
const char* kValid = R"({
  "app_id": "app",
  "interstitial_ids": ["i1", "i2", "i3"],
  "banner_id": "b",
  "rewarded_video_id": "r",
  "sandbox": {"fill": 0.25, "latency_seconds": 2, "seed": 7, "auto_close_seconds": 3,
              "headless_auto_close_seconds": 4}
})";

TEST(AdConfig, ReadsEveryIdentifierAndTheSandboxSettings) {
  auto result = pkg::parse_ad_config(kValid, "ads.json");
  ASSERT_TRUE(result) << result.error().text();
  const auto& c = *result;
  EXPECT_EQ(c.app_id, "app");
  EXPECT_EQ(c.interstitial_ids[2], "i3");
  EXPECT_EQ(c.banner_id, "b");
  EXPECT_EQ(c.rewarded_video_id, "r");
  // Absent from the JSON, so these must come out as the sandbox constants.
  EXPECT_EQ(c.test_interstitial_id, pkg::kSandboxTestInterstitialUnit);
  EXPECT_EQ(c.test_banner_id, pkg::kSandboxTestBannerUnit);
  EXPECT_DOUBLE_EQ(c.sandbox.fill, 0.25);
  EXPECT_DOUBLE_EQ(c.sandbox.latency_seconds, 2.0);
  EXPECT_EQ(c.sandbox.seed, 7u);
  EXPECT_EQ(c.sandbox.auto_close_seconds, 3.0);
  EXPECT_DOUBLE_EQ(c.sandbox.headless_auto_close_seconds, 4.0);
}

TEST(AdConfig, ShippedConfigLoadsWithSandboxIdsOnly) {
  auto result = pkg::load_ad_config(MALLCART_SOURCE_DIR "/assets/config/ads.json");
  ASSERT_TRUE(result) << result.error().text();
  // With a start position of 0, rfind can match only at the front, so 0 means the id begins with
  // the prefix.
  for (const auto& id : result->interstitial_ids) EXPECT_EQ(id.rfind("sandbox-", 0), 0u) << id;
  EXPECT_EQ(result->banner_id.rfind("sandbox-", 0), 0u);
  EXPECT_EQ(result->rewarded_video_id.rfind("sandbox-", 0), 0u);
}

// The texts are compared whole, so rewording a parser message means changing it here too.
TEST(AdConfig, ErrorsNameTheFileAndThePointer) {
  struct Case {
    std::string text;
    std::string error;
  };
  // The required fields except app_id, without braces, so a case can add a single fault around
  // them.
  const std::string ids =
      R"("interstitial_ids": ["i1", "i2", "i3"], "banner_id": "b", "rewarded_video_id": "r")";
  // Bytes count from 1: in {"app_id" 1} the digit found in place of the colon is byte 11. Array
  // indexes in pointers count from 0, so the bad second id is /interstitial_ids/1. Range faults
  // point at /sandbox and name the setting in words, while the negative seed has its own pointer.
  const Case cases[] = {
      {"{\"app_id\" 1}", "ads.json: not valid JSON at byte 11"},
      {"[]", "ads.json: /: expected an object"},
      {"{" + ids + "}", "ads.json: /app_id: missing"},
      {R"({"app_id": "a", "interstitial_ids": ["i1", "i2"], "banner_id": "b", "rewarded_video_id": "r"})",
       "ads.json: /interstitial_ids: expected an array of 3 unit ids"},
      {R"({"app_id": "a", "interstitial_ids": ["i1", 2, "i3"], "banner_id": "b", "rewarded_video_id": "r"})",
       "ads.json: /interstitial_ids/1: expected a string"},
      {R"({"app_id": "", )" + ids + "}", "ads.json: /app_id: must not be empty"},
      {R"({"app_id": "a", "banner": "x", )" + ids + "}", "ads.json: /banner: unknown setting"},
      {R"({"app_id": "a", "sandbox": {"fill": 1.5}, )" + ids + "}",
       "ads.json: /sandbox: fill must be between 0 and 1"},
      {R"({"app_id": "a", "sandbox": {"latency_seconds": -1}, )" + ids + "}",
       "ads.json: /sandbox: latency must be 0 or more seconds"},
      {R"({"app_id": "a", "sandbox": {"headless_auto_close_seconds": -2}, )" + ids + "}",
       "ads.json: /sandbox: headless auto-close time must be 0 or more seconds"},
      {R"({"app_id": "a", "sandbox": {"seed": -3}, )" + ids + "}",
       "ads.json: /sandbox/seed: expected a non-negative integer"},
  };
  for (const auto& c : cases) {
    auto result = pkg::parse_ad_config(c.text, "ads.json");
    // Stops here if the text parsed, since the next line needs an error to read.
    ASSERT_FALSE(result) << c.text;
    EXPECT_EQ(result.error().text(), c.error) << c.text;
  }
}

TEST(AdConfig, UnreadableFileIsNamed) {
  auto result = pkg::load_ad_config("/nonexistent/ads.json");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().text(), "/nonexistent/ads.json: cannot be read");
}

}  // namespace
