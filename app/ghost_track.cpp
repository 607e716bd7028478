#include "app/ghost_track.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>

#include "app/replay_file.h"

namespace app {

namespace fs = std::filesystem;

std::optional<GhostTrack> GhostTrack::best(const std::string& folder, int level, int cart) {
  char tag[48];
  std::snprintf(tag, sizeof tag, "-level%02d-cart%d", level, cart);
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() == replay::kFileExtension && name.find(tag) != std::string::npos)
      files.push_back(entry.path());
  }
  // Newest last: a later play of equal time takes the place of an earlier one.
  std::sort(files.begin(), files.end());
  std::optional<replay::Replay> chosen;
  std::string chosen_file;
  for (const fs::path& f : files) {
    engine::Result<replay::Replay> r = replay::read_file(f.string());
    if (!r || r->result != "complete" || r->level != level || r->cart != cart || r->samples.empty()) continue;
    if (!chosen || r->time_left >= chosen->time_left) {
      chosen = std::move(*r);
      chosen_file = f.string();
    }
  }
  if (!chosen) return std::nullopt;
  std::vector<Pose> poses;
  for (const replay::Sample& s : chosen->samples) poses.push_back({s.cart_position, s.cart_rotation});
  const Pose first = poses.front();  // until the window tells where the level starts
  return GhostTrack(chosen_file, first, std::move(poses));
}

GhostTrack::GhostTrack(std::string file, Pose start, std::vector<Pose> poses)
    : file_(std::move(file)), start_(start), poses_(std::move(poses)) {}

GhostTrack::Pose GhostTrack::pose_at(double seconds) const {
  if (poses_.empty() || !(seconds > 0.0)) return start_;
  const double last = static_cast<double>(poses_.size());
  if (seconds >= last) return poses_.back();
  // Points 0 .. n: the start, then the pose after each second.
  auto point = [&](long i) -> const Pose& {
    i = std::clamp(i, 0L, static_cast<long>(poses_.size()));
    return i == 0 ? start_ : poses_[static_cast<std::size_t>(i - 1)];
  };
  const long i = static_cast<long>(std::floor(seconds));
  const float t = static_cast<float>(seconds - static_cast<double>(i));
  // A Catmull-Rom curve through the seconds' positions: the cart's path bends through them rather than
  // turning sharply at each one.
  const glm::vec3 p0 = point(i - 1).position, p1 = point(i).position, p2 = point(i + 1).position,
                  p3 = point(i + 2).position;
  const float t2 = t * t, t3 = t2 * t;
  Pose out;
  out.position = 0.5f * ((2.0f * p1) + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                         (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
  out.rotation = glm::slerp(point(i).rotation, point(i + 1).rotation, t);
  return out;
}

glm::mat4 GhostTrack::matrix_at(double seconds) const {
  const Pose p = pose_at(seconds);
  return glm::translate(glm::mat4(1.0f), p.position) * glm::mat4_cast(p.rotation);
}

}  // namespace app
