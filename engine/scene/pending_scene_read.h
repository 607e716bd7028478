#pragma once
// A scene loading in the background: the loading thread reads and parses its file, then runs the systems'
// slow work for it (the navmesh) while the main thread goes on drawing frames. Where there are no threads
// (the browser build) the main thread does the same work itself, one piece per frame (work_here()), so the
// loading screen still moves between the pieces.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#if __has_include(<stop_token>)
#include <stop_token>
#include <thread>
#define MALLCART_LOADING_THREAD 1
#else
// The browser build has no threads, and its C++ library (emscripten 3.1) no std::jthread.
#define MALLCART_LOADING_THREAD 0
#endif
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
    std::size_t next_job = 0;           // without a thread: the job that work_here() runs next

    // The loading work's two parts: the file read and parsed, and the systems' jobs once they are handed.
    void read_file();
#if MALLCART_LOADING_THREAD
    void run_jobs(const std::stop_token& stop);
#endif
  };

  // reading: the thread reads and parses; read: parsed, the objects are built next frame; preparing: the
  // systems' jobs run on the thread; ready: all done, the scene switches at the end of the next frame.
  enum class Stage { reading, read, preparing, ready };

  // With `threaded` false (always where there are no threads) the main thread does the work (work_here()).
  PendingSceneRead(std::string path, std::string asset_root, bool threaded);
  ~PendingSceneRead();  // asks the thread to stop once it has no job running, and joins it
  PendingSceneRead(const PendingSceneRead&) = delete;
  PendingSceneRead& operator=(const PendingSceneRead&) = delete;

  // Main thread: gives the thread the systems' jobs (possibly none).
  void hand_jobs(std::vector<SceneLoadJob> jobs);
  // Main thread: the jobs' mean progress [0, 1].
  float jobs_progress() const;
  // Main thread, without a loading thread: the next piece of the work (the read, or one job), or all of what
  // is left with `all`. Does nothing where the thread works.
  void work_here(bool all);
  // Asks the loading thread to stop once its running job is done (a later scene request won).
  void stop_thread();
  // The loading thread still has work in hand (or is waiting for its jobs).
  bool thread_busy() const;

  Stage stage = Stage::reading;
  std::optional<SceneData> data;  // taken from the thread once read
  std::uint64_t ready_frame = 0;  // the frame in which all the work was found done
  std::size_t job_count = 0;
  bool threaded = false;  // a loading thread does the work
  std::shared_ptr<Shared> shared = std::make_shared<Shared>();
#if MALLCART_LOADING_THREAD
  std::jthread thread;  // last: stops and joins before the rest goes
#endif
};

struct World::DeferredSwap {
  SceneData data;
  std::string name;
  int index = -1;
};

}  // namespace engine
