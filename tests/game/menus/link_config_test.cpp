// The link settings file: the shipped one reads, and broken ones are refused with the place named.
#include "game/menus/link_config.h"

#include <gtest/gtest.h>

#include "engine/device/link_check.h"
#include "tests/game/menus/menu_world.h"

namespace {

// Reads the link settings through the file loader, the text parser and the world's configured
// links. Two kinds of fault are kept apart: a broken structure makes the whole result an error,
// while a bad address leaves a usable result with that one field empty and a line in its refused
// list. The tests build small settings texts from shared pieces and compare the reported file,
// place and message.
TEST(LinkConfig, TheShippedSettingsReadAndEveryAddressOpens) {
  auto result = game::load_link_config(test::asset_root() + "/config/links.json");
  ASSERT_TRUE(result) << result.error().text();
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(result->refused.empty()) << result->refused.front().text();
  const game::LinkConfig& c = result->config;
  std::vector<std::string> all = {c.developerPage, c.gamePage, c.privacyPolicy, c.termsOfUse};
  for (const char* name : {"Larkmoor", "Fennick", "Tessaly", "Oxbrae"}) {
    // ASSERT stops the test here, because at() would throw for a missing name.
    ASSERT_TRUE(c.publishers.count(name)) << name;
    all.push_back(c.publishers.at(name).privacyPolicy);
    all.push_back(c.publishers.at(name).termsOfUse);
  }
  // link_refusal yields a reason when an address is turned down, so an empty result means it is
  // accepted.
  for (const auto& url : all) EXPECT_FALSE(engine::link_refusal(url)) << url;
}

TEST(LinkConfig, BrokenSettingsNameTheFileAndThePlace) {
  const std::string store =
      R"("store": {"developerPage": "https://a.example/d", "gamePage": "https://a.example/g"})";
  const std::string consent =
      R"("consent": {"privacyPolicy": "https://a.example/p", "termsOfUse": "https://a.example/t"})";
  struct Row {
    std::string text;
    engine::Error error;
  };
  // The middle field is the path of the object at fault. A key missing at the top level has an
  // empty path, a missing termsOfUse names the publisher that lacks it, and an unknown key is
  // named by its own path.
  const Row rows[] = {
      {"{", {"links.json", "", "not valid JSON"}},
      {"[]", {"links.json", "/", "expected an object"}},
      {"{" + consent + R"(, "publishers": {}})", {"links.json", "", "missing \"store\""}},
      {"{" + store + R"(, "publishers": {}})", {"links.json", "", "missing \"consent\""}},
      {"{" + store + "," + consent + "}", {"links.json", "", "missing \"publishers\""}},
      {"{" + store + "," + consent +
           R"(, "publishers": {"Fennick": {"privacyPolicy": "https://f.example/p"}}})",
       {"links.json", "/publishers/Fennick", "missing \"termsOfUse\""}},
      {"{" + store + "," + consent + R"(, "publishers": {}, "extra": 1})",
       {"links.json", "/extra", "unknown key"}},
  };
  for (const Row& row : rows) {
    auto result = game::parse_link_config(row.text, "links.json");
    ASSERT_FALSE(result) << row.text;
    EXPECT_EQ(result.error(), row.error) << result.error().text() << "\n  for " << row.text;
  }
  // With an empty path the text joins file and message directly, leaving no gap for the place.
  EXPECT_EQ(game::parse_link_config("{" + consent + R"(, "publishers": {}})", "links.json").error().text(),
            "links.json: missing \"store\"");
  // The same pieces put together in full must read, which shows that the rows above fail for their
  // stated reason. An empty publishers object is accepted.
  auto good = game::parse_link_config("{" + store + "," + consent + R"(, "publishers": {}})", "links.json");
  ASSERT_TRUE(good) << good.error().text();
  EXPECT_EQ(good->config.gamePage, "https://a.example/g");
}

TEST(LinkConfig, ABadAddressIsRefusedWithItsLineAndTheGoodOnesStay) {
  struct Row {
    std::string text;
    std::string refused;  // the start of the one refusal line
  };
  const std::string consent =
      "\"consent\": {\"privacyPolicy\": \"https://a.example/p\", \"termsOfUse\": \"https://a.example/t\"}";
  const Row rows[] = {
      {"{\"store\": {\"developerPage\": \"ftp://a.example/d\",\n  \"gamePage\": \"https://a.example/g\"},\n" +
           consent + ", \"publishers\": {}}",
       "links.json:1: /store/developerPage: "},
      {"{\"store\": {\"developerPage\": \"https://a.example/d\",\n  \"gamePage\": 7},\n" + consent +
           ", \"publishers\": {}}",
       "links.json:2: /store/gamePage: expected an address string, got number"},
      {"{\"store\": {\"developerPage\": \"https://a.example/d\", \"gamePage\": \"https://a.example/g\"},\n" +
           consent +
           ",\n\"publishers\": {\"Fennick\": {\"privacyPolicy\": \"https://f.example/p\", \"termsOfUse\": "
           "\"https://f.example/t\"},\n"
           "  \"Oxbrae\": {\"privacyPolicy\": \"javascript:void\", \"termsOfUse\": "
           "\"https://o.example/t\"}}}",
       "links.json:4: /publishers/Oxbrae/privacyPolicy: "},
  };
  for (const Row& row : rows) {
    auto result = game::parse_link_config(row.text, "links.json");
    ASSERT_TRUE(result) << result.error().text() << "\n  for " << row.text;
    // This has to be an ASSERT, since the first entry is read next.
    ASSERT_EQ(result->refused.size(), 1u) << row.text;
    const std::string refused = result->refused[0].text();
    // rfind with position 0 can match at the very start only, so this is a prefix test; the
    // wording after the prefix is left open.
    EXPECT_EQ(refused.rfind(row.refused, 0), 0u) << refused;
    EXPECT_NE(refused.find("refused"), std::string::npos);
    const game::LinkConfig& c = result->config;
    // The refused field is empty (the opener refuses it); every good address is kept.
    int empty = 0;
    for (const std::string* url : {&c.developerPage, &c.gamePage, &c.privacyPolicy, &c.termsOfUse}) {
      if (url->empty())
        ++empty;
      else
        EXPECT_FALSE(engine::link_refusal(*url)) << *url;
    }
    for (const auto& [name, pages] : c.publishers)
      for (const std::string* url : {&pages.privacyPolicy, &pages.termsOfUse}) {
        if (url->empty())
          ++empty;
        else
          EXPECT_FALSE(engine::link_refusal(*url)) << *url;
      }
    // Exactly one empty field ties the single refusal to a single lost address, so a refusal
    // cannot take its neighbours with it.
    EXPECT_EQ(empty, 1) << row.text;
    EXPECT_EQ(c.privacyPolicy, "https://a.example/p");
  }
}

TEST(LinkConfig, AMissingFileIsLoggedAndNothingOpens) {
  engine::WorldSettings settings;
  settings.asset_root = "/nonexistent-mallcart-assets";
  engine::World world(settings);
  // A failed load still gives a config, with its addresses empty, and the reason goes to the
  // world's log.
  EXPECT_TRUE(game::configured_links(world).gamePage.empty());
  ASSERT_FALSE(world.log_lines().empty());
  EXPECT_EQ(world.log_lines().back(),
            "/nonexistent-mallcart-assets/config/links.json: cannot open the link settings");
}

}  // namespace
