// How the autopilot reads buttons: words split from names, labels and bound operations; the settings' order
// of preference; avoided words always win; covered and dimmed buttons are not candidates.
#include <gtest/gtest.h>

#include <functional>

#include "app/autopilot/autopilot_config.h"
#include "app/autopilot/button_choice.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

using Words = std::vector<std::string>;

TEST(AutopilotWords, SplitAtCapitalsDigitsAndPunctuation) {
  const std::vector<std::pair<std::string, Words>> cases = {
      {"OnNext", {"on", "next"}},
      {"OkBtn", {"ok", "btn"}},
      {"UIManager", {"ui", "manager"}},
      {"PLAY now!", {"play", "now"}},
      {"Level_12 select", {"level", "12", "select"}},
      {"", {}},
  };
  for (const auto& [text, words] : cases) EXPECT_EQ(app::split_words(text), words) << text;
}

app::AutopilotConfig config() {
  app::AutopilotConfig c;
  c.press = {"accept", "next", "ok", "restart"};
  c.avoid = {"home", "pause"};
  return c;
}

TEST(AutopilotWords, RankFollowsThePreferenceAndAvoidedWordsWin) {
  const auto c = config();
  EXPECT_EQ(app::button_rank({"next", "btn"}, c), 1u);
  EXPECT_EQ(app::button_rank({"ok", "accept"}, c), 0u);  // the best word counts
  EXPECT_EQ(app::button_rank({"ok", "home"}, c), std::nullopt);
  EXPECT_EQ(app::button_rank({"credits"}, c), std::nullopt);
}

// A dialog with next, restart and home buttons over a screen with a pause button.
const char* kDialog = R"([
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "PauseBtn", "components": [
      {"type": "UiRect", "anchor_min": [0, 1], "anchor_max": [0, 1], "offset": [60, -60], "size": [80, 80]},
      {"type": "Image"}, {"type": "Button"}]},
    {"name": "Dialog", "components": [
      {"type": "UiRect", "anchor_min": [0.25, 0.25], "anchor_max": [0.75, 0.75], "size": [0, 0]},
      {"type": "Image"}], "children": [
      {"name": "HomeBtn", "components": [
        {"type": "UiRect", "anchor_min": [0.2, 0.3], "anchor_max": [0.2, 0.3], "size": [120, 50]},
        {"type": "Image"}, {"type": "Button"}]},
      {"name": "Btn1", "components": [
        {"type": "UiRect", "anchor_min": [0.5, 0.3], "anchor_max": [0.5, 0.3], "size": [120, 50]},
        {"type": "Image"}, {"type": "Button"}], "children": [
        {"name": "Label", "components": [{"type": "UiRect", "anchor_min": [0, 0], "anchor_max": [1, 1], "size": [0, 0]},
                                          {"type": "Text", "text": "Restart", "receives_pointer": false}]}]},
      {"name": "Btn2", "components": [
        {"type": "UiRect", "anchor_min": [0.8, 0.3], "anchor_max": [0.8, 0.3], "size": [120, 50]},
        {"type": "Image"}, {"type": "Button"}], "children": [
        {"name": "Label", "components": [{"type": "UiRect", "anchor_min": [0, 0], "anchor_max": [1, 1], "size": [0, 0]},
                                          {"type": "Text", "text": "Next level", "receives_pointer": false}]}]}
    ]}
  ]}
])";

TEST(AutopilotChoice, PrefersTheButtonWhoseLabelComesFirst) {
  engine::World world;
  uitest::load_ok(world, kDialog);
  auto* b = app::preferred_button(world, config());
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->object().path(), "Canvas/Dialog/Btn2");
  // Not interactive: the next best.
  b->interactive = false;
  b = app::preferred_button(world, config());
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->object().path(), "Canvas/Dialog/Btn1");
  // Hidden behind another element: not a candidate either.
  world.find("Canvas/Dialog/Btn1")->set_active(false);
  EXPECT_EQ(app::preferred_button(world, config()), nullptr);
}

// The words are kept from frame to frame: each change to what they come from must show at the next look
// (after the frame or the press that made it).
TEST(AutopilotWords, KeptWordsFollowTheirLabels) {
  engine::World world;
  uitest::load_ok(world, kDialog);
  auto* button = world.find("Canvas/Dialog/Btn2")->find_component<engine::Button>();
  auto* label = world.find("Canvas/Dialog/Btn2/Label")->find_component<engine::Text>();
  ASSERT_TRUE(button && label);
  app::PressableButtons kept;
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"as loaded", [] {}},
      {"new label text", [&] { label->set_text("Ok then"); }},
      {"label hidden", [&] { label->object().set_active(false); }},
      {"label shown again", [&] { label->object().set_active(true); }},
      {"object renamed", [&] { button->object().set_name("AcceptBtn"); }},
      {"a call added",
       [&] {
         engine::UiCall call;
         call.operation = "OnRestartLevel";
         button->on_click.push_back(call);
       }},
  };
  for (const auto& [what, change] : changes) {
    change();
    kept.forget();  // as after each frame and each press
    EXPECT_EQ(kept.words(*button), app::button_words(*button)) << what;
  }
  EXPECT_EQ(kept.words(*button), (Words{"accept", "btn", "ok", "then", "on", "restart", "level"}));
}

}  // namespace
