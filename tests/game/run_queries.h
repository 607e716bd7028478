#pragma once
// What the game-level test worlds ask of a run: its log lines and the sandbox ad network's calls.
#include <algorithm>
#include <string>

#include "engine/scene/world.h"
#include "packages/adnet/ad_network.h"

namespace test {

// How many of the world's log lines read exactly `line`.
inline int count_logged(const engine::World& world, const std::string& line) {
  const auto& lines = world.log_lines();
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// How many lines of the ad network's report are `call` ("create", "load", "show", ...) on an ad of `kind`.
inline int count_ad_calls(const pkg::AdNetwork& network, const std::string& call, const std::string& kind) {
  int n = 0;
  for (const auto& line : network.report())
    n += line.value("call", "") == call && line.value("kind", "") == kind;
  return n;
}

}  // namespace test
