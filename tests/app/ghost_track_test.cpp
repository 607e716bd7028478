// The ghost races the best completed play of the same level and cart, and moves smoothly through the poses
// its play recorded each second.
#include "app/ghost_track.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/replay_file.h"
#include "tests/support/scratch_dir.h"

namespace {

// Builds a play of 180 default frames with a sample after each 60, the cart at step, twice step
// and three times step along x. Callers give each file a different step, so no two tracks are
// alike.
app::replay::Replay play(int level, int cart, const char* result, float time_left, float step) {
  app::replay::Replay r;
  r.build = app::replay::build_id();
  r.level = level;
  r.cart = cart;
  r.result = result;
  r.time_left = time_left;
  for (std::uint32_t s = 1; s <= 3; ++s) {
    app::replay::Sample sample;
    sample.frame = s * 60;
    sample.second = s;
    sample.cart_position = {step * static_cast<float>(s), 0.0f, 0.0f};
    // The frame list grows along with the samples, so a sample's frame number stays within the
    // frames the play holds.
    r.frames.resize(sample.frame);
    r.samples.push_back(sample);
  }
  return r;
}

TEST(GhostTrack, TheBestCompletedPlayOfTheLevelAndCartIsRaced) {
  testsupport::ScratchDir dir("ghost");
  ASSERT_FALSE(dir.path().empty());
  const struct {
    const char* name;
    app::replay::Replay play;
  } files[] = {
      {"20260101-000001-000-level01-cart1.mcreplay", play(1, 1, "complete", 10.0f, 1.0f)},
      {"20260101-000002-000-level01-cart1.mcreplay", play(1, 1, "complete", 20.0f, 2.0f)},  // the best
      {"20260101-000003-000-level01-cart1.mcreplay", play(1, 1, "timeup", 50.0f, 3.0f)},
      {"20260101-000004-000-level01-cart1.mcreplay", play(1, 1, "", 60.0f, 4.0f)},  // left before a result
      {"20260101-000005-000-level02-cart1.mcreplay", play(2, 1, "complete", 99.0f, 5.0f)},
      {"20260101-000006-000-level01-cart2.mcreplay", play(1, 2, "complete", 99.0f, 6.0f)},
  };
  for (const auto& f : files) {
    const auto written = app::replay::write_file((dir / f.name).string(), f.play);
    ASSERT_TRUE(written) << written.error().text();
  }
  // Text that is no replay, under a name that fits the level and cart asked for: the search has to
  // pass over it and still find the best play.
  std::ofstream(dir / "20260101-000007-000-level01-cart1.mcreplay") << "damaged";

  // Two files qualify, with 10 and 20 seconds left, and 20 wins. The plays that ended in timeup or
  // without a result have more time left, 50 and 60, and still lose.
  auto ghost = app::GhostTrack::best(dir.path().string(), 1, 1);
  ASSERT_TRUE(ghost);
  EXPECT_EQ(ghost->file(), (dir / files[1].name).string());
  EXPECT_FALSE(app::GhostTrack::best(dir.path().string(), 3, 1));
  EXPECT_FALSE(app::GhostTrack::best((dir / "none").string(), 1, 1));
}

TEST(GhostTrack, ThePoseRunsThroughEachSecondsPoseAndStopsAtTheEnd) {
  using Pose = app::GhostTrack::Pose;
  const glm::quat turned = glm::angleAxis(1.0f, glm::vec3(0, 1, 0));
  // The pose given apart from the list is the one at second 0; the list holds seconds 1, 2 and 3.
  app::GhostTrack ghost("play", Pose{{0, 0, 0}, {1, 0, 0, 0}},
                        {Pose{{1, 0, 0}, {1, 0, 0, 0}}, Pose{{2, 0, 1}, turned}, Pose{{3, 0, 1}, turned}});
  EXPECT_EQ(ghost.pose_at(-1.0).position, glm::vec3(0, 0, 0));
  EXPECT_EQ(ghost.pose_at(0.0).position, glm::vec3(0, 0, 0));
  // Poses a microsecond apart at each whole second must nearly agree, which a jump where two
  // stretches meet would break.
  for (int s = 1; s <= 3; ++s)
    EXPECT_NEAR(glm::distance(ghost.pose_at(s).position, ghost.pose_at(s - 1e-6).position), 0.0f, 1e-4f) << s;
  EXPECT_NEAR(ghost.pose_at(2.0).position.x, 2.0f, 1e-5f);
  EXPECT_NEAR(ghost.pose_at(2.0).position.z, 1.0f, 1e-5f);
  // Halfway through this second the turn lies between 0 and 1 radian. The loose bounds leave the
  // easing between the two poses open.
  const Pose between = ghost.pose_at(1.5);
  EXPECT_GT(between.position.x, 1.0f);
  EXPECT_LT(between.position.x, 2.0f);
  EXPECT_GT(glm::angle(between.rotation), 0.1f);
  EXPECT_LT(glm::angle(between.rotation), 0.9f);
  EXPECT_EQ(ghost.pose_at(60.0).position, glm::vec3(3, 0, 1));
}

}  // namespace
