#pragma once
// The ghost: the best earlier play of the level being played, with the same cart, as a pose over the level's
// game time, for the window to draw a see-through cart beside the player's. The pose is known at every
// second of the play (its state samples) and eased between them.
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <optional>
#include <string>
#include <vector>

namespace app {

class GhostTrack {
 public:
  struct Pose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  };
  // Of the plays in `folder` (replay files), the completed one of `level` with `cart` that left the most
  // time on the level timer, the newest of equals; files that cannot be read are passed over.
  static std::optional<GhostTrack> best(const std::string& folder, int level, int cart);
  // `start` is where the play began (the level's spawn, the same for the player); `poses[i]` the pose after
  // i + 1 seconds.
  GhostTrack(std::string file, Pose start, std::vector<Pose> poses);

  // The pose `seconds` of game time into the level; after the play's end, where it ended.
  Pose pose_at(double seconds) const;
  glm::mat4 matrix_at(double seconds) const;
  const std::string& file() const { return file_; }
  void set_start(Pose start) { start_ = start; }

 private:
  std::string file_;
  Pose start_;
  std::vector<Pose> poses_;
};

}  // namespace app
