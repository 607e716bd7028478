// The scene loader: progress shown as engine progress / 0.9, the loading screen, and the single instance
// claimed on the first frame.
#include <gtest/gtest.h>

#include "engine/ui/ui_image.h"
#include "game/menus/level_loader.h"
#include "tests/game/gameplay/gameplay_world.h"

namespace {

using game::LevelLoader;

// Checks the progress formula on its own, then the loader at work in the main menu scene. The
// world tests reach the loader through its static instance, which is empty until a frame has run,
// so they step the world before using it. A load is then followed frame by frame until the scene
// name changes.
TEST(LevelLoader, ShowsEngineProgressOverNinetyPercentClampedToOne) {
  struct Case {
    float engine, shown;
  };
  // 0.45 / 0.9 gives 0.5, and 0.95 / 0.9 is about 1.06 and is cut to 1. A negative input is held
  // at 0.
  const Case cases[] = {{0.0f, 0.0f}, {0.45f, 0.5f}, {0.9f, 1.0f}, {0.95f, 1.0f}, {1.0f, 1.0f}, {-0.1f, 0.0f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(LevelLoader::displayed_progress(c.engine), c.shown) << c.engine;
}

TEST(LevelLoader, LoadsInTheBackgroundBehindTheLoadingScreen) {
  test::GameplayWorld w("level_loader");
  ASSERT_TRUE(w.load("MainMenu"));
  auto* loader = w.world->find("LevelLoader")->find_component<LevelLoader>();
  EXPECT_FALSE(LevelLoader::instance) << "the instance is claimed on the first frame, not on creation";
  w.frames(1);
  EXPECT_EQ(LevelLoader::instance.get(), loader);

  ASSERT_TRUE(w.press("Canvas/PlayBtn"));
  EXPECT_TRUE(w.active("Canvas/LoadingScreen")) << "the screen shows in the frame the load starts";
  float last = w.fill("Canvas/LoadingScreen/Bar/Fill");
  int frames = 0;
  // The limit of 60 frames ends the loop if the scene never changes; the name check after it then
  // fails.
  while (w.world->scene_name() == "MainMenu" && frames < 60) {
    w.frames(1);
    ++frames;
    // Once the scene has changed, the menu's bar is gone and must not be looked up.
    if (w.world->scene_name() != "MainMenu") break;
    const float now = w.fill("Canvas/LoadingScreen/Bar/Fill");
    EXPECT_GE(now, last) << "the bar never goes back";
    last = now;
  }
  EXPECT_EQ(w.world->scene_name(), "GamePlay");
  EXPECT_GT(last, 0.5f) << "the bar follows the engine's progress";
  EXPECT_GT(frames, 1) << "the scene changes in the background, not at once";
}

TEST(LevelLoader, WithoutBarTheSceneStillChangesAndADuplicateRemovesItself) {
  test::GameplayWorld w("level_loader_bare");
  ASSERT_TRUE(w.load("MainMenu"));
  engine::SceneObject& second = w.world->create_object("SecondLoader");
  auto& duplicate = second.add_component<LevelLoader>();
  // The scene's own loader claims the instance, and the second one is destroyed within these
  // frames. After that the reference serves only for comparing addresses.
  w.frames(2);
  EXPECT_NE(LevelLoader::instance.get(), &duplicate);
  EXPECT_EQ(w.world->find("SecondLoader"), nullptr) << "a second live loader destroys its own object";

  LevelLoader& loader = *LevelLoader::instance;
  loader.fillerImage = nullptr;
  loader.LoadLevel("GamePlay");
  EXPECT_TRUE(w.active("Canvas/LoadingScreen"));
  w.frames(30);
  EXPECT_EQ(w.world->scene_name(), "GamePlay");
}

}  // namespace
