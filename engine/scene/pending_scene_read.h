#pragma once
// A scene loading in the background: the loading thread reads and parses its file, then runs the systems'
// slow work for it (the navmesh) while the main thread goes on drawing frames.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/scene/scene_file.h"
#include "engine/scene/world.h"
#include "engine/scene/world_system.h"

namespace engine {

struct PendingSceneRead {
  // What the loading thread and the main thread share. The thread owns nothing of the World: it gets a file
  // path and later plain-data jobs, and hands back parsed data and done flags.
  struct Shared {
    std::string path;
    std::string asset_root;
    std::mutex mutex;
    std::condition_variable_any jobs_given;
    // Set by the thread, under the mutex, before read_done.
    std::optional<SceneData> data;
    std::vector<Error> errors;
    std::atomic<bool> read_done{false};
    // Set by the main thread, under the mutex, before `handed`.
    std::vector<SceneLoadJob> jobs;
    bool handed = false;
    std::unique_ptr<std::atomic<float>[]> job_progress;  // one per job, [0, 1]
    std::atomic<bool> jobs_done{false};
    std::atomic<bool> finished{false};  // the thread has nothing left to do; joining it does not wait
  };

  // reading: the thread reads and parses; read: parsed, the objects are built next frame; preparing: the
  // systems' jobs run on the thread; ready: all done, the scene switches at the end of the next frame.
  enum class Stage { reading, read, preparing, ready };

  explicit PendingSceneRead(std::string path, std::string asset_root);
  ~PendingSceneRead();  // asks the thread to stop once it has no job running, and joins it
  PendingSceneRead(const PendingSceneRead&) = delete;
  PendingSceneRead& operator=(const PendingSceneRead&) = delete;

  // Main thread: gives the thread the systems' jobs (possibly none).
  void hand_jobs(std::vector<SceneLoadJob> jobs);
  // Main thread: the jobs' mean progress [0, 1].
  float jobs_progress() const;

  Stage stage = Stage::reading;
  std::optional<SceneData> data;  // taken from the thread once read
  std::uint64_t ready_frame = 0;  // the frame in which all the work was found done
  std::size_t job_count = 0;
  std::shared_ptr<Shared> shared = std::make_shared<Shared>();
  std::jthread thread;  // last: stops and joins before the rest goes
};

struct World::DeferredSwap {
  SceneData data;
  std::string name;
  int index = -1;
};

}  // namespace engine
