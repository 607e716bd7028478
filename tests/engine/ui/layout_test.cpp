#include <gtest/gtest.h>

#include "engine/ui/rect_transform.h"
#include "ui_fixture.h"

namespace {

using engine::UiRect;

struct LayoutCase {
  const char* name;
  const char* rect;  // fields of the child's RectTransform, JSON members
  UiRect expected;   // in a 400 x 200 parent at (100, 50)
};

// One parent rectangle, many ways of placing a child in it.
TEST(Layout, AnchorsPivotAndOffsetsPlaceTheRectangleInItsParent) {
  const LayoutCase cases[] = {
      {"centred fixed size (defaults)", "", {{250, 100}, {100, 100}}},
      {"stretched over the parent", R"("anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0])",
       {{100, 50}, {400, 200}}},
      {"stretched with a 10 unit margin", R"("anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-20, -20])",
       {{110, 60}, {380, 180}}},
      {"top-left corner, pivot top-left",
       R"("anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [5, 7], "sizeDelta": [30, 20])",
       {{105, 57}, {30, 20}}},
      {"bottom-right corner, pivot bottom-right",
       R"("anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "anchoredPosition": [-5, -5], "sizeDelta": [30, 20])",
       {{465, 225}, {30, 20}}},
      {"top strip, stretched sideways",
       R"("anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0], "sizeDelta": [0, 40])", {{100, 50}, {400, 40}}},
      {"pivot moves with anchoredPosition", R"("pivot": [0, 1], "anchoredPosition": [750, 0], "sizeDelta": [10, 10])",
       {{1050, 140}, {10, 10}}},
  };
  for (const LayoutCase& c : cases) {
    engine::World world;
    std::string fields = *c.rect ? std::string(", ") + c.rect : "";
    uitest::load_ok(world, R"([{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Panel", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
          "pivot": [0, 0], "anchoredPosition": [100, 50], "sizeDelta": [400, 200]}],
         "children": [{"name": "Child", "components": [{"type": "RectTransform")" +
                               fields + "}]}]}]}]");
    EXPECT_EQ(engine::screen_rect(*world.find("Canvas/Panel/Child")), c.expected) << c.name;
  }
}

TEST(Layout, NestingScaleMissingRectanglesAndReferenceResolution) {
  engine::World world;
  uitest::load_ok(world, R"([
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Window", "scale": [0.5, 0.5, 1], "components": [{"type": "RectTransform", "sizeDelta": [400, 200]}],
       "children": [
         {"name": "Plain", "children": [
           {"name": "Corner", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
             "pivot": [0, 0], "sizeDelta": [40, 20]}]}]}]}]},
    {"name": "Half", "components": [{"type": "Canvas", "referenceResolution": [640, 360]}], "children": [
      {"name": "Box", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
        "pivot": [0, 0], "anchoredPosition": [10, 10], "sizeDelta": [100, 50]}]}]},
    {"name": "Loose", "children": [{"name": "Filler"}]}
  ])");
  // The window is scaled about its centre (640, 360); its children shrink with it.
  EXPECT_EQ(engine::screen_rect(*world.find("Canvas/Window")), (UiRect{{540, 310}, {200, 100}}));
  EXPECT_EQ(engine::screen_rect(*world.find("Canvas/Window/Plain")), (UiRect{{540, 310}, {200, 100}}));
  EXPECT_EQ(engine::screen_rect(*world.find("Canvas/Window/Plain/Corner")), (UiRect{{540, 310}, {20, 10}}));
  EXPECT_EQ(world.find("Canvas/Window/Plain/Corner")->get_component<engine::RectTransform>()->rect(),
            (UiRect{{540, 310}, {20, 10}}));
  // A 640 x 360 canvas is stretched to the 1280 x 720 interface screen.
  EXPECT_EQ(engine::screen_rect(*world.find("Half/Box")), (UiRect{{20, 20}, {200, 100}}));
  // Without any canvas, a root fills the screen.
  EXPECT_EQ(engine::screen_rect(*world.find("Loose/Filler")), (UiRect{{0, 0}, {1280, 720}}));
}

}  // namespace
