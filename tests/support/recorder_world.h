#pragma once
// A World for lifecycle tests: Recorders with labels of the test's choosing, and the journal they write to,
// cleared before each test.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/recorder.h"

namespace test {

class RecorderWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    register_test_components();
    journal().clear();
  }
  Recorder& add(engine::SceneObject& o, std::string label) {
    Recorder::next_label = std::move(label);
    return o.add_component<Recorder>();
  }
  // The journal's lines so far, leaving it empty.
  std::vector<std::string> take() { return std::exchange(journal().lines, {}); }
  engine::World world;
};

}  // namespace test
