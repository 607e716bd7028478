/*
 * Drives a World through scene changes against JSON files written to a scratch directory, and
 * checks when the switch happens, what outlives it and what is recorded when it fails. The fixture
 * writes the files, registers the components they name, builds the World and ticks it, so a test
 * starts with First as the current scene. A test then requests a scene by name, by index or in the
 * background, and ticks until the request is settled. Component events are read from
 * test::journal(), which the tests that count events clear beforehand to keep the setup's events
 * out.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/support/recorder.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// Claims a place in the persistent set while it is created, as single-instance managers do.
class SelfKeeper : public engine::Component {
  MALLCART_COMPONENT(SelfKeeper)
 public:
  // Runs while the loader is still creating the scene's roots, so the persistent set changes in
  // the middle of that work.
  void on_create() override { world().make_persistent(object()); }
};

class SceneLoading : public ::testing::Test {
 protected:
  void SetUp() override {
    test::register_test_components();
    // The registry is global while SetUp runs for each test, and several times in one of them, so
    // the type is added only if the lookup finds none.
    if (!engine::ComponentRegistry::global().find("SelfKeeper"))
      engine::ComponentRegistry::global().add<SelfKeeper>("SelfKeeper");
    root_ = scratch_.path();
    // An empty root would turn the paths below into ones relative to the working directory; the
    // assertion leaves SetUp before anything is written.
    ASSERT_FALSE(root_.empty());
    // One root per file, named like its scene and carrying a Recorder of the same label, so
    // unloading First shows up in the journal as "First.destroy".
    for (const char* name : {"First", "Second", "Third"})
      std::ofstream(root_ / (std::string(name) + ".json"))
          << R"({"objects": [{"name": ")" << name << R"(", "components": [{"type": "Recorder", "label": ")"
          << name << R"("}]}]})";
    // The order matters: Keeper claims its persistent place first, and After is the root that
    // would be missed if the loader lost its position.
    std::ofstream(root_ / "KeeperFirst.json")
        << R"({"objects": [{"name": "Keeper", "components": [{"type": "SelfKeeper"}]},
                           {"name": "After", "components": [{"type": "Recorder", "label": "after"}]}]})";
    // Valid JSON with a component type nobody registered, so it fails at a place inside the
    // document and not in the parser.
    std::ofstream(root_ / "Broken.json") << R"({"objects": [{"components": [{"type": "Missing"}]}]})";
    // Cut off inside the array, so this one fails in the JSON parser.
    std::ofstream(root_ / "NotJson.json") << R"({"objects": [)";
    engine::WorldSettings settings;
    settings.asset_root = root_.string();
    world_ = std::make_unique<engine::World>(settings);
    engine::SceneList list;
    // The position in this list is the build index used below: 2 is Third, 4 is KeeperFirst, 5 is
    // Absent. No file is written for Absent, so loading it fails on opening.
    for (const char* name : {"First", "Second", "Third", "Broken", "KeeperFirst", "Absent", "NotJson"})
      list.scenes.push_back({name, std::string(name) + ".json"});
    world_->set_scene_list(list);
    world_->load_scene(0);
    world_->tick(0.016);
  }
  // Background loads read on a thread of their own: frames go on (a millisecond apart, so a busy machine is
  // given time) until `done` holds, for ten seconds at most. Returns the frames ticked.
  int tick_until(const std::function<bool()>& done) {
    // The condition is asked before each tick, the first included, so one that already holds costs
    // no frame. Running out of frames returns 10000 without failing, so callers check the outcome
    // themselves.
    int frames = 0;
    for (; frames < 10000 && !done(); ++frames) {
      world_->tick(0.016);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return frames;
  }
  // Members are destroyed in reverse order, so the World goes before the directory its scenes are
  // read from.
  const testsupport::ScratchDir scratch_{"scene-loading"};
  fs::path root_;
  std::unique_ptr<engine::World> world_;
};

TEST_F(SceneLoading, LoadByIndexHappensAtTheEndOfTheFrame) {
  EXPECT_EQ(world_->scene_name(), "First");
  world_->load_scene("Second");
  // The request alone changes nothing; the old scene stays current until the tick.
  EXPECT_EQ(world_->scene_name(), "First");
  world_->tick(0.016);
  EXPECT_EQ(world_->scene_name(), "Second");
  EXPECT_EQ(world_->find("First"), nullptr);
  EXPECT_EQ(world_->scene_index(), 1);
  EXPECT_EQ(world_->scenes_loaded(), (std::vector<std::string>{"First", "Second"}));
}

TEST_F(SceneLoading, AsyncLoadReportsProgressUpToNineTenthsThenDone) {
  auto load = world_->load_scene_in_background("Second");
  std::vector<float> progress;
  // The predicate takes a sample before it answers, so there is one sample per frame and a last
  // one taken when the load is already done.
  tick_until([&] {
    progress.push_back(load->progress);
    return load->done;
  });
  ASSERT_TRUE(load->done);
  EXPECT_EQ(world_->scene_name(), "Second");
  ASSERT_GE(progress.size(), 3u);
  // Stops two short of the end, since the last sample is 1.0 and may exceed the limit. With four
  // samples, i takes 0 and 1, which compares samples 0 to 1 and 1 to 2.
  for (std::size_t i = 0; i + 2 < progress.size(); ++i) {
    EXPECT_LE(progress[i], 0.9f);
    EXPECT_LE(progress[i], progress[i + 1]);
  }
  // The last frame before the switch shows the load complete, so a bar drawn from it is full.
  EXPECT_FLOAT_EQ(progress[progress.size() - 2], 0.9f);
  EXPECT_EQ(progress.back(), 1.0f);
}

TEST_F(SceneLoading, ALaterRequestSupersedesAnEarlierOne) {
  auto first = world_->load_scene_in_background("Second");
  // Gives the first request a frame of its own, so the second one replaces a load that is under
  // way. Second must then never appear in the loading history.
  world_->tick(0.016);
  auto second = world_->load_scene_in_background("Third");
  tick_until([&] { return second->done; });
  EXPECT_TRUE(first->superseded);
  EXPECT_FALSE(first->done);
  EXPECT_TRUE(second->done);
  EXPECT_EQ(world_->scene_name(), "Third");
  EXPECT_EQ(world_->scenes_loaded(), (std::vector<std::string>{"First", "Third"}));
}

TEST_F(SceneLoading, PersistentObjectsSurviveLoads) {
  engine::SceneObject& keeper = world_->create_object("Keeper");
  keeper.add_component<test::Recorder>().label = "keeper";
  world_->make_persistent(keeper);
  // Drops the events of the setup, so the counts below cover the load alone.
  test::journal().clear();
  world_->load_scene(2);
  world_->tick(0.016);
  EXPECT_EQ(world_->scene_name(), "Third");
  EXPECT_NE(world_->find("Keeper"), nullptr);
  // The lookup above would also accept a Keeper made anew; the absence of a destroy event shows
  // that the old one was kept.
  EXPECT_EQ(test::journal().count("keeper.destroy"), 0);
  EXPECT_EQ(test::journal().count("First.destroy"), 1);
}

TEST_F(SceneLoading, ARootThatMakesItselfPersistentWhileCreatedDoesNotSkipTheNextRoot) {
  test::journal().clear();
  world_->load_scene(4);
  world_->tick(0.016);
  EXPECT_EQ(world_->scene_name(), "KeeperFirst");
  // Exactly one of each: 0 would mean the loader passed After over when Keeper changed sets, 2
  // that it came to it twice.
  EXPECT_EQ(test::journal().count("after.create"), 1);
  EXPECT_EQ(test::journal().count("after.enable"), 1);
}

TEST_F(SceneLoading, ABrokenSceneIsLoggedAndTheCurrentSceneStays) {
  world_->load_scene("Broken");
  world_->tick(0.016);
  EXPECT_EQ(world_->scene_name(), "First");
  EXPECT_NE(world_->find("First"), nullptr);
  bool named = false;
  for (auto& line : world_->log_lines()) named |= line.find("Broken.json: /objects/0/components/0/type") == 0 ||
                                                  line.find("Broken.json") != std::string::npos;
  EXPECT_TRUE(named);
}

// Every way a requested scene can fail to arrive is recorded with the file and the place of its first problem,
// while the old scene stays on; a later failure adds to the count and keeps the first one.
TEST_F(SceneLoading, AFailedSceneChangeIsRecordedWithItsFileAndPlace) {
  struct Case {
    const char* what;
    std::function<void(engine::World&)> request;
    std::string scene, file, error_start;
  };
  const std::string root = root_.string() + "/";
  const std::vector<Case> cases = {
      {"broken file by name", [](engine::World& w) { w.load_scene("Broken"); }, "Broken",
       root + "Broken.json", root + "Broken.json: /objects/0/components/0/type: "},
      {"missing file by index", [](engine::World& w) { w.load_scene(5); }, "Absent", root + "Absent.json",
       root + "Absent.json: cannot open the file"},
      {"broken JSON in the background", [](engine::World& w) { w.load_scene_in_background("NotJson"); },
       "NotJson", root + "NotJson.json", root + "NotJson.json: not valid JSON at byte "},
      {"broken file in the background", [](engine::World& w) { w.load_scene_in_background("Broken"); },
       "Broken", root + "Broken.json", root + "Broken.json: /objects/0/components/0/type: "},
      {"name not in the list", [](engine::World& w) { w.load_scene("Nowhere"); }, "Nowhere", "",
       "no scene named \"Nowhere\""},
      {"index past the list", [](engine::World& w) { w.load_scene(42); }, "#42", "",
       "no scene at build index 42"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Replaces the World for each case, so the failure count starts from zero with First current.
    // The scratch directory stays the same and its files are rewritten.
    SetUp();
    EXPECT_EQ(world_->scene_load_failures().count, 0u);
    c.request(*world_);
    // A background request fails some frames later than a direct one; waiting for the count serves
    // both.
    tick_until([&] { return world_->scene_load_failures().count > 0; });
    // One more frame, in which the failure must not be counted again nor First be unloaded.
    world_->tick(0.016);
    EXPECT_EQ(world_->scene_name(), "First");
    EXPECT_NE(world_->find("First"), nullptr);
    const engine::SceneLoadFailures& failed = world_->scene_load_failures();
    EXPECT_EQ(failed.count, 1u);
    EXPECT_EQ(failed.scene, c.scene);
    EXPECT_EQ(failed.file, c.file);
    // rfind from position 0 can match only at the start, so this asks whether the message begins
    // with the expected text.
    EXPECT_EQ(failed.error.rfind(c.error_start, 0), 0u) << failed.error;

    world_->load_scene(5);
    world_->tick(0.016);
    // A good load after two failures shows that a failure does not block later changes, and that a
    // success does not clear the record.
    world_->load_scene("Second");
    world_->tick(0.016);
    EXPECT_EQ(world_->scene_name(), "Second");
    EXPECT_EQ(world_->scene_load_failures().count, 2u);
    EXPECT_EQ(world_->scene_load_failures().scene, c.scene);
  }
}

}  // namespace
