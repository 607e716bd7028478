#pragma once
// The World's navigation: builds the navmesh from the scene's NavMeshBox components (settings from its
// NavArea) when a scene has loaded or the boxes change, owns the crowd, and once a frame - after
// on_frame, with the frame's game delta - moves every NavAgent. At time scale 0 nothing walks. A rebuild
// places the agents afresh where they stand; their destinations are forgotten.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/nav/nav_crowd.h"
#include "engine/nav/nav_mesh.h"
#include "engine/scene/world_system.h"

namespace engine {

class NavAgent;
class World;

struct NavBuildReport {
  bool built = false;       // a mesh is in place
  bool from_cache = false;
  bool in_background = false;  // read or built on the loading thread while the scene loaded
  double milliseconds = 0;  // of the last build or cache load
  int polygons = 0;
  std::string error;        // of the last failed build
};

class NavSystem final : public WorldSystem {
 public:
  // Agents that can walk at once. More are refused with a log line.
  static constexpr int kCrowdCapacity = 1024;

  NavSystem();
  ~NavSystem() override;

  // Adds the system to `world` and makes it the world's NavSystem service. Returns it.
  static NavSystem& install(World& world);

  // Built meshes are kept here and reused while the scene's walkable geometry is unchanged. Empty: no cache.
  void set_cache_dir(std::filesystem::path dir) { cache_dir_ = std::move(dir); }

  NavMesh* mesh() const { return mesh_.get(); }
  NavCrowd* crowd() const { return crowd_.get(); }
  const NavBuildReport& last_build() const { return report_; }
  // Rebuilds at the start of the next frame (boxes moved or added in code).
  void mark_geometry_changed() { dirty_ = true; }

  // Reads or builds the navmesh of a scene loading in the background on the loading thread; scene_loaded
  // takes it if the scene came up with the same walkable geometry, and otherwise builds as usual.
  SceneLoadJob prepare_scene(World& world, const std::vector<std::unique_ptr<SceneObject>>& roots) override;
  void frame_begin(World& world) override;
  void frame_update(World& world, double dt) override;
  void scene_loaded(World& world) override;
  void scene_unloading(World& world) override;

  // Where the player is (a NavFocus sets it every frame): far agents walk with lighter work, see
  // NavCrowd::set_focus. Kept across navmesh rebuilds.
  void set_focus(std::optional<glm::vec3> focus, float near_distance = NavCrowd::kDefaultNearDistance);
  std::optional<glm::vec3> focus() const { return focus_; }
  float near_distance() const { return near_distance_; }

  // The agents switched on now, in the order they were switched on: far fewer than every NavAgent of a
  // scene that keeps the walkers of its other levels.
  const std::vector<NavAgent*>& enabled_agents() const { return agents_; }

  // Used by NavAgent.
  void agent_enabled(NavAgent& agent);
  void agent_disabled(NavAgent& agent);

 private:
  struct Prepared;
  void rebuild(World& world);
  void drop_mesh();
  void place(NavAgent& agent);

  std::filesystem::path cache_dir_;
  std::unique_ptr<NavMesh> mesh_;
  std::unique_ptr<NavCrowd> crowd_;
  std::vector<NavAgent*> agents_;  // enabled agents; each removes itself when disabled or destroyed
  NavBuildReport report_;
  std::shared_ptr<Prepared> prepared_;  // shared with the loading thread's job
  bool dirty_ = false;
  std::optional<glm::vec3> focus_;
  float near_distance_ = NavCrowd::kDefaultNearDistance;
};

}  // namespace engine
