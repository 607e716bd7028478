/*
 * Checks that image fills and slider values stay within their range however they are written: by a
 * setter, by moving a bound or from a scene file. The slider tests go on to what depends on the
 * value, namely the change calls, seen through a probe's journal, and the fill and handle that
 * show it. Many expected values are exact in single precision, so they are compared with plain
 * equality.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/ui/slider.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "ui_fixture.h"

namespace {

TEST(ImageFill, EveryWriteIsClampedToZeroOne) {
  engine::World world;
  auto& image = world.create_object("Bar").add_component<engine::UiImage>();
  // NaN needs its own row because every ordered comparison with it is false, so a plain clamp
  // would hand it back unchanged. It is expected to read as 0, while infinity goes to 1 like any
  // number that is too large.
  const std::pair<float, float> cases[] = {{0.5f, 0.5f}, {1.5f, 1.0f}, {-0.2f, 0.0f},
                                           {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                                           {std::numeric_limits<float>::infinity(), 1.0f}};
  for (auto [written, read] : cases) {
    image.set_fill(written);
    EXPECT_EQ(image.fill(), read) << written;
  }
}

// Hundredth steps in single precision stay just below 1 after 100 additions; the clamp makes the 101st land
// on exactly 1, which is what a parking fill waits for.
TEST(ImageFill, HundredthStepsFirstReachOneExactlyOnTheHundredAndFirst) {
  engine::World world;
  auto& image = world.create_object("Bar").add_component<engine::UiImage>();
  image.set_fill(0.0f);
  int steps = 0;
  // The loop waits for exact equality, as the caller of such a fill would. The bound of 200 ends
  // the test with a failed count if 1 is never reached.
  while (image.fill() != 1.0f && steps < 200) {
    image.set_fill(image.fill() + 0.01f);
    ++steps;
  }
  EXPECT_EQ(steps, 101);
}

TEST(ImageFill, SceneFileValuesOutsideTheRangeReadClamped) {
  engine::World world;
  // The value comes from the file here, without a call to set_fill by the test, so the clamp has
  // to hold on that path too.
  uitest::load_ok(world,
                  R"([{"name": "Bar", "components": [{"type": "Image", "fill": 3, "draw": "filled"}]}])");
  EXPECT_EQ(world.find("Bar")->find_component<engine::UiImage>()->fill(), 1.0f);
}

TEST(Slider, ValueStaysInTheRangeThroughValueAndBoundWrites) {
  struct Case {
    const char* name;
    float min, max;
    bool whole;
    float written, expected;
  };
  // With whole steps 3.6 rounds to 4. In the last row no value fits between 5 and 1, and the
  // minimum wins over the maximum; NaN ends at the minimum as well, which is 2 there and not 0.
  const Case cases[] = {
      {"inside", 0, 30, false, 12.5f, 12.5f},
      {"above max", 0, 30, false, 31, 30},
      {"below min (a countdown past zero)", 0, 30, false, -0.3f, 0},
      {"whole numbers round", 0, 10, true, 3.6f, 4},
      {"NaN goes to min", 2, 10, false, std::numeric_limits<float>::quiet_NaN(), 2},
      {"min above max pins to min", 5, 1, false, 3, 5},
  };
  for (const Case& c : cases) {
    engine::World world;
    auto& slider = world.create_object("S").add_component<engine::Slider>();
    // The bounds and the step mode are in place before the value is written, so the result comes
    // from that one write and not from the default range.
    slider.set_min_value(c.min);
    slider.set_max_value(c.max);
    slider.whole_steps = c.whole;
    slider.set_value(c.written);
    EXPECT_EQ(slider.value(), c.expected) << c.name;
  }

  engine::World world;
  auto& slider = world.create_object("S").add_component<engine::Slider>();
  // The maximum has to be raised first, or the 90 would be cut to the old one.
  slider.set_max_value(90);
  slider.set_value(90);
  slider.set_max_value(30);  // lowering the maximum takes the value with it...
  EXPECT_EQ(slider.value(), 30);
  slider.set_max_value(90);  // ...and raising it again does not bring the old value back
  EXPECT_EQ(slider.value(), 30);
  // 30 in a range of 0 to 90 is a third.
  EXPECT_FLOAT_EQ(slider.normalized_value(), 1.0f / 3.0f);
}

TEST(Slider, ChangesNotifyWithTheValueAndMoveFillAndHandle) {
  engine::World world;
  uitest::load_ok(world, R"([
    {"name": "Listener", "components": [{"type": "Probe"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Volume", "components": [
        {"type": "Slider", "min": 0, "max": 2, "value": 5, "fill_bar": "Canvas/Volume/Fill",
         "handle": "Canvas/Volume/Handle",
         "on_change": [{"target": "Listener", "component": "Probe", "operation": "Level"}]}],
       "children": [{"name": "Fill", "components": [{"type": "UiRect"}, {"type": "Image"}]},
                    {"name": "Handle", "components": [{"type": "UiRect"}]}]}]}])");
  auto* slider = world.find("Canvas/Volume")->find_component<engine::Slider>();
  auto* fill = world.find("Canvas/Volume/Fill")->find_component<engine::UiRect>();
  auto* handle = world.find("Canvas/Volume/Handle")->find_component<engine::UiRect>();
  // The scene's 5 reads as the maximum, and the visuals were set when the slider was enabled.
  EXPECT_EQ(slider->value(), 2.0f);
  // A full slider stretches its fill over the whole track, with the far anchor at 1.
  EXPECT_EQ(fill->anchor_max, glm::vec2(1.0f, 1.0f));

  slider->set_value(0.5f);
  slider->set_value(0.5f);  // unchanged: no second notification
  // The value of 0.5 no longer fits and drops to 0.25. That is a change like any other, so moving
  // a bound notifies too. Loading has cleared the journal, so it holds these two lines alone.
  slider->set_max_value(0.25f);
  EXPECT_EQ(uitest::journal(), (std::vector<std::string>{"Listener.Level 0.500000", "Listener.Level 0.250000"}));
  slider->set_value(0.125f);
  // 0.125 of a maximum of 0.25 is half. The fill spans from 0 to 0.5, while the handle has both
  // anchors at 0.5 and moves without being stretched.
  EXPECT_EQ(fill->anchor_min, glm::vec2(0.0f, 0.0f));
  EXPECT_EQ(fill->anchor_max, glm::vec2(0.5f, 1.0f));
  EXPECT_EQ(handle->anchor_min.x, 0.5f);
  EXPECT_EQ(handle->anchor_max.x, 0.5f);

  // A Filled image as the fill shows the value as its fill amount instead.
  auto* image = world.find("Canvas/Volume/Fill")->find_component<engine::UiImage>();
  image->type = engine::ImageDraw::filled;
  slider->set_value(0.0625f);
  // 0.0625 / 0.25 is 0.25. The anchor is still at the earlier 0.5, so a filled image changes its
  // fill amount only and its rectangle is left alone.
  EXPECT_EQ(image->fill(), 0.25f);
  EXPECT_EQ(fill->anchor_max.x, 0.5f);
}

}  // namespace
