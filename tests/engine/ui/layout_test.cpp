/*
 * Checks where interface rectangles end up on the screen. Each test loads a small inline scene
 * through the fixture, looks objects up by path and compares the box computed for them with one
 * worked out by hand. The first covers anchors, pivot, offset and size; the second covers nested
 * scale, objects without a rectangle and canvases of another design size. The last changes the
 * interface screen itself, a global setting that it has to put back for the tests that run after
 * it.
 */
#include <gtest/gtest.h>

#include "engine/ui/ui_rect.h"
#include "ui_fixture.h"

namespace {

using engine::UiBox;

struct LayoutCase {
  const char* name;
  const char* rect;  // fields of the child's UiRect, JSON members
  UiBox expected;    // in a 400 x 200 parent at (100, 50)
};

// One parent rectangle, many ways of placing a child in it.
TEST(Layout, AnchorsPivotAndOffsetsPlaceTheRectangleInItsParent) {
  // The anchors mark a span in the parent, size is added to that span, and the pivot is the point
  // of the child that offset moves. In the margin row the span is 400 x 200, so -20 leaves 380 x
  // 180, and the centred pivot puts 10 units on each side. In the bottom-right row the anchor
  // (500, 250) moves to (495, 245), and taking off the full 30 x 20 gives (465, 225). The last row
  // lies outside its parent, so nothing clamps a child to it.
  const LayoutCase cases[] = {
      {"centred fixed size (defaults)", "", {{250, 100}, {100, 100}}},
      {"stretched over the parent",
       R"("anchor_min": [0, 0], "anchor_max": [1, 1], "size": [0, 0])",
       {{100, 50}, {400, 200}}},
      {"stretched with a 10 unit margin",
       R"("anchor_min": [0, 0], "anchor_max": [1, 1], "size": [-20, -20])",
       {{110, 60}, {380, 180}}},
      {"top-left corner, pivot top-left",
       R"("anchor_min": [0, 0], "anchor_max": [0, 0], "pivot": [0, 0], "offset": [5, 7], "size": [30, 20])",
       {{105, 57}, {30, 20}}},
      {"bottom-right corner, pivot bottom-right",
       R"("anchor_min": [1, 1], "anchor_max": [1, 1], "pivot": [1, 1], "offset": [-5, -5], "size": [30, 20])",
       {{465, 225}, {30, 20}}},
      {"top strip, stretched sideways",
       R"("anchor_min": [0, 0], "anchor_max": [1, 0], "pivot": [0.5, 0], "size": [0, 40])",
       {{100, 50}, {400, 40}}},
      {"pivot moves with offset",
       R"("pivot": [0, 1], "offset": [750, 0], "size": [10, 10])",
       {{1050, 140}, {10, 10}}},
  };
  for (const LayoutCase& c : cases) {
    engine::World world;
    // The comma comes with the fields, so a row without any still yields valid JSON and tests the
    // component's defaults.
    std::string fields = *c.rect ? std::string(", ") + c.rect : "";
    uitest::load_ok(world, R"([{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Panel", "components": [{"type": "UiRect", "anchor_min": [0, 0], "anchor_max": [0, 0],
          "pivot": [0, 0], "offset": [100, 50], "size": [400, 200]}],
         "children": [{"name": "Child", "components": [{"type": "UiRect")" +
                               fields + "}]}]}]}]");
    EXPECT_EQ(engine::screen_rect(*world.find("Canvas/Panel/Child")), c.expected) << c.name;
  }
}

TEST(Layout, NestingScaleMissingRectanglesAndReferenceResolution) {
  engine::World world;
  uitest::load_ok(world, R"([
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Window", "scale": [0.5, 0.5, 1], "components": [{"type": "UiRect", "size": [400, 200]}],
       "children": [
         {"name": "Plain", "children": [
           {"name": "Corner", "components": [{"type": "UiRect", "anchor_min": [0, 0], "anchor_max": [0, 0],
             "pivot": [0, 0], "size": [40, 20]}]}]}]}]},
    {"name": "Half", "components": [{"type": "Canvas", "design_size": [640, 360]}], "children": [
      {"name": "Box", "components": [{"type": "UiRect", "anchor_min": [0, 0], "anchor_max": [0, 0],
        "pivot": [0, 0], "offset": [10, 10], "size": [100, 50]}]}]},
    {"name": "Loose", "children": [{"name": "Filler"}]}
  ])");
  // The window is scaled about its centre (640, 360); its children shrink with it.
  EXPECT_EQ(engine::screen_rect(*world.find("Canvas/Window")), (UiBox{{540, 310}, {200, 100}}));
  // Plain has no UiRect and takes over its parent's box, which lets Corner anchor to the window
  // through it. Corner's 40 x 20 is halved by the window's scale, not by anything of its own.
  EXPECT_EQ(engine::screen_rect(*world.find("Canvas/Window/Plain")), (UiBox{{540, 310}, {200, 100}}));
  EXPECT_EQ(engine::screen_rect(*world.find("Canvas/Window/Plain/Corner")), (UiBox{{540, 310}, {20, 10}}));
  EXPECT_EQ(world.find("Canvas/Window/Plain/Corner")->find_component<engine::UiRect>()->rect(),
            (UiBox{{540, 310}, {20, 10}}));
  // A 640 x 360 canvas is stretched to the 1280 x 720 interface screen.
  EXPECT_EQ(engine::screen_rect(*world.find("Half/Box")), (UiBox{{20, 20}, {200, 100}}));
  // Without any canvas, a root fills the screen.
  EXPECT_EQ(engine::screen_rect(*world.find("Loose/Filler")), (UiBox{{0, 0}, {1280, 720}}));
}

}  // namespace

namespace {

// A window of another shape gets interface units on one axis, at one scale: corners stay corners and sizes
// keep their proportions.
TEST(Layout, AnInterfaceScreenOfAnotherShapeKeepsOneScaleAndPanelsOnTheirEdges) {
  EXPECT_EQ(engine::interface_screen_for({1280, 720}), glm::vec2(1280, 720));
  EXPECT_EQ(engine::interface_screen_for({640, 360}), glm::vec2(1280, 720)) << "the same shape, smaller";
  // The smaller of width / 1280 and height / 720 sets the scale. Here that is 720 / 1280 = 0.5625,
  // so the height becomes 720 / 0.5625 = 1280 units; a 1920 x 720 window has scale 1 and gains
  // width instead.
  EXPECT_EQ(engine::interface_screen_for({720, 720}), glm::vec2(1280, 1280));
  EXPECT_EQ(engine::interface_screen_for({1920, 720}), glm::vec2(1920, 720));
  // The destructor puts the global screen back even when load_ok throws, so later tests still get
  // the 1280 x 720 they count on.
  struct Restore {
    ~Restore() { engine::set_interface_screen(engine::kInterfaceScreen); }
  } restore;
  engine::set_interface_screen({1280, 1280});
  engine::World world;
  uitest::load_ok(world, R"([{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Corner", "components": [{"type": "UiRect", "anchor_min": [1, 1], "anchor_max": [1, 1],
      "pivot": [1, 1], "offset": [-10, -10], "size": [200, 100]}]},
    {"name": "Strip", "components": [{"type": "UiRect", "anchor_min": [0, 0], "anchor_max": [1, 0],
      "pivot": [0.5, 0], "size": [0, 80]}]}]}])");
  // The canvas keeps scale 1, so the extra height only moves the anchor: 1280 - 10 - 200 = 1070
  // across and 1280 - 10 - 100 = 1170 down.
  EXPECT_EQ(engine::screen_rect(*world.find("Canvas/Corner")), (UiBox{{1070, 1170}, {200, 100}}))
      << "the bottom-right panel sits in the bottom-right corner, unstretched";
  EXPECT_EQ(engine::screen_rect(*world.find("Canvas/Strip")), (UiBox{{0, 0}, {1280, 80}}));
  engine::set_interface_screen({2560, 1440});
  // The same world answers for the new screen without being loaded again. Offset and size both
  // double: 2560 - 20 - 400 = 2140 and 1440 - 20 - 200 = 1220.
  EXPECT_EQ(engine::screen_rect(*world.find("Canvas/Corner")), (UiBox{{2140, 1220}, {400, 200}}))
      << "the design shape at twice the size scales everything by two";
}

}  // namespace
