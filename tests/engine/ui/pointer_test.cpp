/*
 * Drives the interface with pointer events and checks who receives them. One shared scene stacks
 * overlapping controls on canvases of different spaces and layers; events are queued on the
 * world's input and handled when the world ticks. Probes on the controls and a separate target
 * write each hook and call to a common journal, so most tests compare the journal's exact lines,
 * order included. The remaining tests check the draw list and the list of pressable buttons, which
 * have to agree with what a tap would hit.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/scene/components_of.h"
#include "engine/ui/button.h"
#include "engine/ui/clip_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_query.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "ui_fixture.h"

namespace {

using Lines = std::vector<std::string>;
using Kind = engine::PointerEvent::Kind;

// A UiRect placing its object at (x, y) with size (w, h) in its parent.
std::string box(int x, int y, int w, int h) {
  // Both anchors and the pivot sit at the parent's top-left corner, so offset is the box's corner
  // and size its real extent. That keeps the coordinates in the tests easy to check against the
  // scene.
  return R"({"type": "UiRect", "anchor_min": [0, 0], "anchor_max": [0, 0], "pivot": [0, 0], "offset": [)" +
         std::to_string(x) + ", " + std::to_string(y) + R"(], "size": [)" + std::to_string(w) + ", " +
         std::to_string(h) + "]}";
}

// The positions matter to the tests below. Back has no UiRect and fills the screen, catching
// whatever the others let through. Ghost lies over Btn's top-left quarter-width, Over covers the
// right half of Hold, and Item starts at x = 150 in a Scroll that ends at 200, so only a 50 unit
// strip of it shows. Under, Top and Bottom share one box on three canvases. The order of
// components counts too: Hold's PointerEvents comes before its Probe, and the journal lists its
// calls first.
std::string scene() {
  const std::string ping = R"([{"target": "Target", "component": "Probe", "operation": "Ping"}])";
  return R"([
  {"name": "Target", "components": [{"type": "Probe"}]},
  {"name": "Main", "components": [{"type": "Canvas"}], "children": [
    {"name": "Back", "components": [{"type": "Image"}, {"type": "Probe"}]},
    {"name": "Btn", "components": [)" +
         box(100, 100, 200, 100) + R"(, {"type": "Image"}, {"type": "Probe"},
       {"type": "Button", "on_click": )" +
         ping + R"(}],
     "children": [{"name": "Label", "components": [{"type": "Text"}, {"type": "Probe"}]}]},
    {"name": "Ghost", "components": [)" +
         box(100, 100, 50, 50) + R"(, {"type": "Image", "receives_pointer": false},
       {"type": "Probe"}]},
    {"name": "Locked", "components": [)" +
         box(100, 250, 100, 100) + R"(, {"type": "Image"}, {"type": "Probe"},
       {"type": "Button", "interactive": false, "on_click": )" +
         ping + R"(}]},
    {"name": "Hold", "components": [)" +
         box(400, 100, 100, 100) + R"(, {"type": "Image"},
       {"type": "PointerEvents",
        "on_press": [{"target": "Target", "component": "Probe", "operation": "Say", "argument": "gas on"}],
        "on_release": [{"target": "Target", "component": "Probe", "operation": "Say", "argument": "gas off"}]},
       {"type": "Probe"}]},
    {"name": "Over", "components": [)" +
         box(450, 100, 100, 100) + R"(, {"type": "Image"}, {"type": "Probe"}]},
    {"name": "Scroll", "components": [)" +
         box(0, 400, 200, 100) + R"(, {"type": "ClipRect"}], "children": [
      {"name": "Item", "components": [)" +
         box(150, 0, 200, 100) + R"(, {"type": "Image"}, {"type": "Probe"}]}]},
    {"name": "Volume", "components": [)" +
         box(100, 600, 200, 20) + R"(, {"type": "Image"}, {"type": "Slider"}]},
    {"name": "Inactive", "active": false, "components": [{"type": "Image"}]}]},
  {"name": "Behind", "components": [{"type": "Canvas", "space": "camera", "layer": 10}],
   "children": [{"name": "Under", "components": [)" +
         box(700, 100, 100, 100) + R"(, {"type": "Image"}, {"type": "Probe"}]}]},
  {"name": "Popups", "components": [{"type": "Canvas", "layer": 5}], "children": [
    {"name": "Top", "components": [)" +
         box(700, 100, 100, 100) + R"(, {"type": "Image"}, {"type": "Probe"}]}]},
  {"name": "Low", "components": [{"type": "Canvas", "layer": -1}], "children": [
    {"name": "Bottom", "components": [)" +
         box(700, 100, 100, 100) + R"(, {"type": "Image"}, {"type": "Probe"}]}]},
  {"name": "Sign", "components": [{"type": "Canvas", "space": "world", "layer": 99}], "children": [
    {"name": "Board", "components": [{"type": "Image"}, {"type": "Probe"}]}]}
])";
}

// Each test gets a fresh world with the scene loaded and the interface system added. push only
// queues an event; nothing reaches a control until frame ticks the world, so a test can put
// several events into one frame or spread them over many.
class Pointer : public ::testing::Test {
 protected:
  void SetUp() override {
    uitest::load_ok(world, scene());
    ui = &world.add_system(std::make_unique<engine::UiSystem>());
  }
  // The pointer id stays at its default, so all events sent this way belong to one and the same
  // pointer. Tests with several fingers push their events directly.
  void push(Kind kind, glm::vec2 p) { world.input().push_pointer({kind, p}); }
  void frame() { world.tick(1.0 / 60.0); }
  // The press and the release are handled in the same tick, in the order they were queued. The
  // journal is cleared first, so the result holds this tap alone.
  Lines tap(glm::vec2 down, glm::vec2 up) {
    uitest::journal().clear();
    push(Kind::Down, down);
    push(Kind::Up, up);
    frame();
    return uitest::journal();
  }
  Lines tap(glm::vec2 p) { return tap(p, p); }
  engine::World world;
  engine::UiSystem* ui = nullptr;
};

TEST_F(Pointer, TheTopmostElementUnderThePointerGetsThePressAndTheRelease) {
  struct Case {
    const char* what;
    glm::vec2 at;
    const char* receiver;
  };
  // At x = 460 both Hold (400 to 500) and Over (450 to 550) match, and the later sibling wins. At
  // (750, 150) Top beats Under although the camera canvas has layer 10 against 5, because the
  // space is compared before the layer. Sign's layer of 99 gains it nothing, as a world-space
  // canvas takes no part in screen hits. Item's box runs to x = 350, but its mask cuts it at 200,
  // so 250 falls through to Back.
  const Case cases[] = {
      {"a later sibling covers an earlier one", {460, 150}, "Over"},
      {"the earlier sibling where it is uncovered", {410, 150}, "Hold"},
      {"an overlay canvas covers a camera canvas of higher order", {750, 150}, "Top"},
      {"empty interface space under a world-space canvas", {950, 150}, "Back"},
      {"a child outside its mask is not hit", {250, 450}, "Back"},
      {"a child inside its mask", {160, 450}, "Item"},
  };
  for (const Case& c : cases) {
    Lines hooks;
    // Call lists write to the journal as well, such as Hold's "Target.Say gas on", so only the
    // hook lines are kept to compare receivers.
    for (const std::string& line : tap(c.at))
      if (line.ends_with(".down") || line.ends_with(".up")) hooks.push_back(line);
    std::string r = c.receiver;
    EXPECT_EQ(hooks, (Lines{r + ".down", r + ".up"})) << c.what;
  }
  EXPECT_EQ(engine::ui_hit_test(world, {750, 150}), world.find("Popups/Top"));
}

TEST_F(Pointer, HoldControlsRunTheirCallListsOnPressAndOnRelease) {
  uitest::journal().clear();
  push(Kind::Down, {410, 150});
  frame();
  // Only Hold's left half is free of Over, which is why the press is at x = 410.
  EXPECT_EQ(uitest::journal(), (Lines{"Target.Say gas on", "Hold.down"}));
  frame();  // held: nothing more
  // The release reaches the pressed control wherever the pointer is let go.
  push(Kind::Up, {1000, 700});
  frame();
  EXPECT_EQ(uitest::journal(), (Lines{"Target.Say gas on", "Hold.down", "Target.Say gas off", "Hold.up"}));
}

// Label has a Probe of its own, yet no "Label.down" is expected: the press goes to the button that
// owns the label, and to that one object only.
TEST_F(Pointer, AClickNeedsPressAndReleaseOnTheSameInteractableButton) {
  // A press on the label belongs to its button; the non-raycast image on top lets it through.
  EXPECT_EQ(tap({120, 120}), (Lines{"Btn.down", "Btn.up", "Target.Ping"}));
  EXPECT_EQ(tap({250, 180}, {250, 180}), (Lines{"Btn.down", "Btn.up", "Target.Ping"}));
  // The release still reaches Btn, which holds the press, but it lies over another element, so the
  // click's Ping is left out.
  EXPECT_EQ(tap({150, 150}, {600, 150}), (Lines{"Btn.down", "Btn.up"})) << "released elsewhere";
  // A button that is not interactive still takes the press and the release, and it does not let
  // them through to Back. Only its click is withheld.
  EXPECT_EQ(tap({150, 300}), (Lines{"Locked.down", "Locked.up"})) << "not interactive";
  world.find("Main/Btn")->find_component<engine::Button>()->interactive = false;
  EXPECT_EQ(tap({150, 150}), (Lines{"Btn.down", "Btn.up"}));
}

// One pointer holds one press at a time, so the second Down first finishes the first one, with
// Hold's release calls before Btn.down. Hiding Btn then drops its press: the later Up finds
// nothing to release, and neither the hook nor the click runs.
TEST_F(Pointer, ASecondPressReleasesTheFirstAndADeactivatedControlGetsNoRelease) {
  uitest::journal().clear();
  push(Kind::Down, {410, 150});
  push(Kind::Down, {150, 150});
  frame();
  EXPECT_EQ(uitest::journal(), (Lines{"Target.Say gas on", "Hold.down", "Target.Say gas off", "Hold.up", "Btn.down"}));
  uitest::journal().clear();
  world.find("Main/Btn")->set_active(false);
  push(Kind::Up, {150, 150});
  frame();
  EXPECT_TRUE(uitest::journal().empty());
}

// Fingers on a touch screen: each holds its own press, so a pedal stays held while another finger presses
// and lets go elsewhere; a pointer's own second press still releases its first.
TEST_F(Pointer, EachPointerHoldsItsOwnPressAndReleasesOnlyIt) {
  uitest::journal().clear();
  world.input().push_pointer({Kind::Down, {410, 150}, 1});
  world.input().push_pointer({Kind::Down, {150, 150}, 2});
  frame();
  EXPECT_EQ(uitest::journal(), (Lines{"Target.Say gas on", "Hold.down", "Btn.down"}));
  EXPECT_EQ(ui->pressed(1), world.find("Main/Hold"));
  EXPECT_EQ(ui->pressed(2), world.find("Main/Btn"));
  // A pointer that holds nothing reads as null even while others hold their presses.
  EXPECT_EQ(ui->pressed(0), nullptr);

  uitest::journal().clear();
  world.input().push_pointer({Kind::Up, {150, 150}, 2});  // the button clicks, the pedal stays held
  world.input().push_pointer({Kind::Down, {750, 150}, 0});
  world.input().push_pointer({Kind::Down, {150, 300}, 0});  // the mouse's second press lets go of its first
  frame();
  // The events of all pointers run in the order they were queued, within one frame. Pointer 0
  // presses Top and then Locked, so Top.up has to come before Locked.down, and none of it touches
  // the press of pointer 1.
  EXPECT_EQ(uitest::journal(), (Lines{"Btn.up", "Target.Ping", "Top.down", "Top.up", "Locked.down"}));
  EXPECT_EQ(ui->pressed(1), world.find("Main/Hold"));

  uitest::journal().clear();
  // This release is far from Hold. It is matched by the pointer's id, not by its position.
  world.input().push_pointer({Kind::Up, {1000, 700}, 1});
  world.input().push_pointer({Kind::Up, {150, 300}, 0});
  frame();
  EXPECT_EQ(uitest::journal(), (Lines{"Target.Say gas off", "Hold.up", "Locked.up"}));
  EXPECT_EQ(ui->pressed(1), nullptr);
}

// A held control such as a pedal must not stay on once it is hidden, so its release calls run when
// it is deactivated. Compare the plain button above, which just loses its press.
TEST_F(Pointer, AHoldControlHiddenWhileHeldLetsGoAtOnceAndOnlyOnce) {
  uitest::journal().clear();
  push(Kind::Down, {410, 150});
  frame();
  world.find("Main/Hold")->set_active(false);
  // No frame runs between the hiding and this check, so the release call was made inside
  // set_active itself. "Hold.up" is missing because only the call list runs here, not the probe's
  // release hook.
  EXPECT_EQ(uitest::journal(), (Lines{"Target.Say gas on", "Hold.down", "Target.Say gas off"}));
  uitest::journal().clear();
  push(Kind::Up, {410, 150});
  frame();
  // Showing and hiding it again would run the release calls a second time if the control still
  // took itself for held.
  world.find("Main/Hold")->set_active(true);
  world.find("Main/Hold")->set_active(false);
  EXPECT_TRUE(uitest::journal().empty()) << "released once, and not held any more";
}

// The value is the pointer's place along the track, which runs from x = 100 to 300. A press at 150
// gives 50 / 200 = 0.25 and a drag to 250 gives 0.75, although y = 700 is well below the track.
// The release at 900 is far past the end and is clamped to 1.
TEST_F(Pointer, ASliderFollowsThePointerWhileHeld) {
  auto* slider = world.find("Main/Volume")->find_component<engine::Slider>();
  push(Kind::Down, {150, 610});
  frame();
  EXPECT_FLOAT_EQ(slider->value(), 0.25f);
  // Dragging has no event of its own. The slider reads the held flag and the current position in
  // each frame, so both must be set before the tick.
  world.input().set_pointer_held(true);
  world.input().set_pointer_position({250, 700});
  frame();
  EXPECT_FLOAT_EQ(slider->value(), 0.75f);
  world.input().set_pointer_held(false);
  push(Kind::Up, {900, 610});
  frame();
  EXPECT_FLOAT_EQ(slider->value(), 1.0f);

  // A press at the left end would set the value to 0, so a value still at 1 shows that the locked
  // slider ignored it.
  slider->interactive = false;
  push(Kind::Down, {100, 610});
  push(Kind::Up, {100, 610});
  frame();
  EXPECT_FLOAT_EQ(slider->value(), 1.0f);
}

TEST_F(Pointer, TheDrawListFollowsCanvasOrderAndTreeOrder) {
  std::vector<std::string> order;
  for (const engine::UiDrawItem& item : engine::ui_draw_list(world)) order.push_back(item.object->path());
  // Items are listed from back to front: the camera canvas first whatever its layer, then the
  // screen canvases by layer (-1, 0, 5), and parents before children within each. Sign is in world
  // space and Inactive is switched off, so both are left out, as is Scroll, which has nothing to
  // draw.
  EXPECT_EQ(order, (Lines{"Behind/Under", "Low/Bottom", "Main/Back", "Main/Btn", "Main/Btn/Label", "Main/Ghost",
                          "Main/Locked", "Main/Hold", "Main/Over", "Main/Scroll/Item", "Main/Volume",
                          "Popups/Top"}));
  for (const engine::UiDrawItem& item : engine::ui_draw_list(world)) {
    if (item.object->name() == "Locked") {
      EXPECT_LT(item.color.a, 1.0f) << "a locked button is dimmed";
    }
    if (item.object->name() == "Item") {
      EXPECT_TRUE(item.clipped);
      // The clip is Scroll's box, not Item's, and the item keeps its own full rectangle next to
      // it.
      EXPECT_EQ(item.clip, (engine::UiBox{{0, 400}, {200, 100}}));
    }
    EXPECT_EQ(item.render_mode,
              item.object->path().starts_with("Behind") ? engine::UiSpace::camera : engine::UiSpace::screen);
  }
  // Switching a canvas to world space takes it off the screen: what lies below is hit, here the main canvas
  // (order 0) over the low one (order -1).
  world.find("Popups")->find_component<engine::Canvas>()->space = engine::UiSpace::world;
  EXPECT_EQ(engine::ui_hit_test(world, {750, 150}), world.find("Main/Back"));
}

// Locked is left out because it is not interactive, and Hold because it has no Button at all.
TEST_F(Pointer, PressableButtonsAreTheUncoveredInteractableOnes) {
  std::vector<std::string> paths;
  for (engine::Button* b : engine::ui_pressable_buttons(world)) paths.push_back(b->object().path());
  EXPECT_EQ(paths, (Lines{"Main/Btn"}));
  // Covered by the overlay canvas: not pressable by a tap.
  world.find("Main/Btn")->find_component<engine::UiRect>()->offset = {700, 100};
  // At its new place Btn's centre is (800, 150), exactly on the right edge of Top's box (700 to
  // 800). The empty list therefore depends on a box counting its far edge as inside.
  EXPECT_TRUE(engine::ui_pressable_buttons(world).empty());
  // Looking up a rectangle by path does not care whether the object is covered, but an inactive
  // object has none.
  EXPECT_EQ(engine::ui_rect_by_path(world, "Main/Btn"), (engine::UiBox{{700, 100}, {200, 100}}));
  EXPECT_FALSE(engine::ui_rect_by_path(world, "Main/Inactive"));
}

// The pressable buttons are worked out from pointer targets alone; whatever the screen, they must be the
// buttons a tap on their centre reaches by the full draw list: the topmost item that catches the pointer
// there, inside its clip, belongs to the button.
TEST_F(Pointer, PressableButtonsAreThoseATapOnTheirCentreReachesThroughTheDrawList) {
  // The slow reference answer. It goes through the draw list from front to back and stops at the
  // first item that catches the pointer at the button's centre. Items that let the pointer
  // through, or whose clip leaves the point out, are passed over, as in a real tap.
  auto reached_by_draw_list = [&] {
    const std::vector<engine::UiDrawItem> items = engine::ui_draw_list(world);
    std::vector<std::string> out;
    for (engine::Button* b : engine::components_of<engine::Button>(world)) {
      if (!b->can_press()) continue;
      const glm::vec2 p = engine::screen_rect(b->object()).center();
      engine::SceneObject* hit = nullptr;
      for (auto it = items.rbegin(); it != items.rend() && !hit; ++it) {
        // An item stands for either an image or a text, so the text is read only when there is no
        // image.
        const bool catches = it->image ? it->image->receives_pointer : it->text->receives_pointer;
        if (catches && it->rect.contains(p) && (!it->clipped || it->clip.contains(p))) hit = it->object;
      }
      // The item hit may be a child, such as the label, so it is traced to the object that would
      // receive the press before being compared with the button.
      if (hit && engine::pointer_receiver(*hit) == &b->object()) out.push_back(b->object().path());
    }
    return out;
  };
  auto pressable = [&] {
    std::vector<std::string> out;
    for (engine::Button* b : engine::ui_pressable_buttons(world)) out.push_back(b->object().path());
    return out;
  };
  // The path has to be valid at the time of the call: once Btn has been moved, only
  // "Main/Scroll/Btn" finds it.
  auto rect = [&](const char* path) { return world.find(path)->find_component<engine::UiRect>(); };
  // The changes add up. Each row runs on the world the rows before it left behind, so their order
  // must be kept; the label, for example, lets the pointer through from the third row to the end.
  const struct {
    const char* what;
    std::function<void()> change;
    Lines expected;
  } cases[] = {
      {"as loaded", [] {}, {"Main/Btn"}},
      {"its own image lets the pointer through, its label still takes it",
       [&] { world.find("Main/Btn")->find_component<engine::UiImage>()->receives_pointer = false; },
       {"Main/Btn"}},
      {"neither image nor label takes the pointer: what lies below does",
       [&] { world.find("Main/Btn/Label")->find_component<engine::Text>()->receives_pointer = false; },
       {}},
      {"moved into the clipped scroll area with its centre outside the clip",
       [&] {
         world.find("Main/Btn")->find_component<engine::UiImage>()->receives_pointer = true;
         // The new child goes last, so Btn is drawn over Item. With offset 150 its centre is (250,
         // 450), outside Scroll's clip, which ends at x = 200; with offset 0 it is (100, 450),
         // inside the clip and clear of Item.
         world.find("Main/Btn")->set_parent(world.find("Main/Scroll"));
         rect("Main/Scroll/Btn")->offset = {150, 0};
       },
       {}},
      {"and back inside the clip, over the scroll's item",
       [&] {
         rect("Main/Scroll/Btn")->offset = {0, 0};
       },
       {"Main/Scroll/Btn"}},
      {"its button switched off",
       [&] { world.find("Main/Scroll/Btn")->find_component<engine::Button>()->set_enabled(false); },
       {}},
      {"switched on again, with its centre outside the clip",
       [&] {
         world.find("Main/Scroll/Btn")->find_component<engine::Button>()->set_enabled(true);
         rect("Main/Scroll/Btn")->offset = {150, 0};
       },
       {}},
      {"the clip switched off",
       [&] { world.find("Main/Scroll")->find_component<engine::ClipRect>()->set_enabled(false); },
       {"Main/Scroll/Btn"}},
      {"the clip on again and the button back inside it",
       [&] {
         world.find("Main/Scroll")->find_component<engine::ClipRect>()->set_enabled(true);
         rect("Main/Scroll/Btn")->offset = {0, 0};
       },
       {"Main/Scroll/Btn"}},
      {"the scroll area scaled about its corner",
       [&] {
         // Scroll becomes 100 x 200 at (0, 400) and Btn shrinks and grows with it, so the centre
         // moves to (50, 500). It is still inside, provided that the clip is scaled as well.
         world.find("Main/Scroll")->set_local_scale({0.5f, 2.0f, 1});
       },
       {"Main/Scroll/Btn"}},
      {"the scroll area's item laid over it",
       [&] {
         engine::SceneObject* item = world.find("Main/Scroll/Item");
         // Taking Item out and putting it back makes it the last child, and so drawn over Btn. At
         // offset 0 it has the same box and takes the tap on the centre.
         item->set_parent(world.find("Main"));
         item->set_parent(world.find("Main/Scroll"));
         rect("Main/Scroll/Item")->offset = {0, 0};
       },
       {}},
      {"the scroll area hidden", [&] { world.find("Main/Scroll")->set_active(false); }, {}},
  };
  for (const auto& c : cases) {
    c.change();
    // Comparing with the reference alone would pass if both were wrong in the same way, so the
    // expected paths are spelled out too.
    EXPECT_EQ(pressable(), reached_by_draw_list()) << c.what;
    EXPECT_EQ(pressable(), c.expected) << c.what;
  }
}

}  // namespace
