// Scene changes of the World: by index or name at the end of the frame, or by name in the background.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/behaviour/component.h"
#include "engine/scene/world.h"
#include "engine/scene/pending_scene_read.h"

namespace engine {

namespace {
// Counts the hooks that may be running in this call, so that a scene swap asked for from one waits.
struct HooksRunning {
  int& count;
  explicit HooksRunning(int& c) : count(c) { ++count; }
  ~HooksRunning() { --count; }
};

std::string scene_path(const WorldSettings& settings, const SceneListEntry& entry) {
  return (std::filesystem::path(settings.asset_root) / entry.file).string();
}
}  // namespace

void World::load_scene(int index) {
  if (index < 0 || index >= static_cast<int>(scene_list_.scenes.size())) {
    scene_load_failed("#" + std::to_string(index), "",
                      {{"", "", "no scene at build index " + std::to_string(index)}});
    return;
  }
  supersede_scene_requests();
  pending_scene_ = index;
}

// A later scene request wins over every earlier one that has not been carried out.
void World::supersede_scene_requests() {
  if (async_load_) async_load_->superseded = true;
  async_load_.reset();
  // Its loading thread may be mid-way through a read or a navmesh: it is left to finish, not waited for.
  if (async_read_) {
    async_read_->stop_thread();
    retired_reads_.push_back(std::move(async_read_));
  }
  pending_scene_ = -1;
  deferred_swap_.reset();
}

void World::load_scene(std::string_view name) {
  auto index = scene_list_.index_of(name);
  if (!index) {
    scene_load_failed(std::string(name), "",
                      {{"", "", "no scene named \"" + std::string(name) + "\" in the scene list"}});
    return;
  }
  load_scene(*index);
}

void PendingSceneRead::Shared::read_file() {
  auto loaded = load_scene(path, asset_root);
  {
    std::lock_guard lock(mutex);
    if (loaded)
      data = std::move(*loaded);
    else
      errors = loaded.errors();
  }
  read_done.store(true, std::memory_order_release);
  read_done.notify_all();
}

#if MALLCART_LOADING_THREAD
void PendingSceneRead::Shared::run_jobs(const std::stop_token& stop) {
  std::vector<SceneLoadJob> taken;
  {
    std::lock_guard lock(mutex);
    taken = std::move(jobs);
  }
  for (std::size_t i = 0; i < taken.size() && !stop.stop_requested(); ++i) {
    taken[i](job_progress[i]);
    job_progress[i].store(1.0f);
  }
  jobs_done.store(true, std::memory_order_release);
  jobs_done.notify_all();
  finished.store(true);
}
#endif

PendingSceneRead::PendingSceneRead(std::string path, std::string asset_root, bool threaded_load)
    : threaded(threaded_load && MALLCART_LOADING_THREAD) {
  shared->path = std::move(path);
  shared->asset_root = std::move(asset_root);
#if MALLCART_LOADING_THREAD
  if (!threaded) return;
  thread = std::jthread([s = shared](std::stop_token stop) {
    s->read_file();
    {
      std::unique_lock lock(s->mutex);
      if (!s->jobs_given.wait(lock, stop, [&] { return s->handed; })) {
        s->finished.store(true);
        s->jobs_done.notify_all();
        return;
      }
    }
    s->run_jobs(stop);
  });
#endif
}

void PendingSceneRead::stop_thread() {
#if MALLCART_LOADING_THREAD
  thread.request_stop();
#endif
}

bool PendingSceneRead::thread_busy() const {
  if (!threaded) return false;  // nothing runs between frames
  return !shared->finished.load() && !(shared->read_done.load() && !shared->handed);
}

void PendingSceneRead::work_here(bool all) {
  if (threaded) return;
  Shared& s = *shared;
  if (!s.read_done.load()) {
    s.read_file();
    if (!all) return;
  }
  if (!s.handed || s.jobs_done.load()) return;
  do {
    if (s.next_job < s.jobs.size()) {
      s.jobs[s.next_job](s.job_progress[s.next_job]);
      s.job_progress[s.next_job].store(1.0f);
      ++s.next_job;
    }
  } while (all && s.next_job < s.jobs.size());
  if (s.next_job >= s.jobs.size()) {
    s.jobs.clear();
    s.jobs_done.store(true);
    s.finished.store(true);
  }
}

PendingSceneRead::~PendingSceneRead() = default;

void PendingSceneRead::hand_jobs(std::vector<SceneLoadJob> jobs) {
  job_count = jobs.size();
  {
    std::lock_guard lock(shared->mutex);
    shared->job_progress = std::make_unique<std::atomic<float>[]>(jobs.size());
    for (std::size_t i = 0; i < jobs.size(); ++i) shared->job_progress[i].store(0.0f);
    shared->jobs = std::move(jobs);
    shared->handed = true;
  }
  shared->jobs_given.notify_all();
}

float PendingSceneRead::jobs_progress() const {
  if (job_count == 0) return 1.0f;
  float sum = 0.0f;
  for (std::size_t i = 0; i < job_count; ++i) sum += std::clamp(shared->job_progress[i].load(), 0.0f, 1.0f);
  return sum / static_cast<float>(job_count);
}

std::shared_ptr<BackgroundLoad> World::load_scene_in_background(std::string_view name) {
  auto load = std::make_shared<BackgroundLoad>();
  load->scene_name = std::string(name);
  auto index = scene_list_.index_of(name);
  if (!index) {
    scene_load_failed(std::string(name), "",
                      {{"", "", "no scene named \"" + std::string(name) + "\" in the scene list"}});
    load->failed = true;
    return load;
  }
  supersede_scene_requests();
  async_load_ = load;
  async_scene_ = *index;
  async_read_ =
      std::make_unique<PendingSceneRead>(scene_path(settings_, scene_list_.scenes[*index]),
                                         settings_.asset_root, !settings_.background_loads_on_main_thread);
  return load;
}

namespace {
// Shares of the whole load [0, 0.9] that each part of the work brings the progress to.
constexpr float kProgressRead = 0.3f;   // the scene file and its prefabs read and parsed
constexpr float kProgressBuilt = 0.45f;  // its objects built once (the next frame), to hand the systems their work
constexpr float kProgressDone = 0.9f;   // the systems' work done: the scene switches a frame later
}  // namespace

void World::advance_async_load() {
  if (!async_load_) return;
  PendingSceneRead& read = *async_read_;
  const bool lockstep = settings_.background_loads_in_lockstep;
  read.work_here(lockstep);
  if (read.stage == PendingSceneRead::Stage::reading) {
    if (lockstep) read.shared->read_done.wait(false, std::memory_order_acquire);
    if (!read.shared->read_done.load(std::memory_order_acquire)) return;
    std::vector<Error> errors;
    {
      std::lock_guard lock(read.shared->mutex);
      read.data = std::move(read.shared->data);
      errors = std::move(read.shared->errors);
    }
    const std::string file = scene_path(settings_, scene_list_.scenes[async_scene_]);
    if (!read.data) {
      auto load = std::exchange(async_load_, nullptr);
      async_read_.reset();
      load->failed = true;
      scene_load_failed(load->scene_name, file, errors);
      return;
    }
    for (auto& e : errors) log(e.text());
    async_load_->progress = kProgressRead;
    read.stage = PendingSceneRead::Stage::read;
    return;
  }
  if (read.stage == PendingSceneRead::Stage::read) {
    // The objects are built here once, outside the World, only for the systems to collect what their slow
    // work needs as plain data; they are freed before any hook runs and built again when the scene switches.
    std::vector<Error> errors;
    auto roots = build_scene_objects(*this, *read.data, errors);
    if (!errors.empty()) {
      auto load = std::exchange(async_load_, nullptr);
      async_read_.reset();
      load->failed = true;
      scene_load_failed(load->scene_name, scene_path(settings_, scene_list_.scenes[async_scene_]), errors);
      return;
    }
    std::vector<SceneLoadJob> jobs;
    for (auto& s : systems_)
      if (SceneLoadJob job = s->prepare_scene(*this, roots)) jobs.push_back(std::move(job));
    discard_detached(roots);
    const bool none = jobs.empty();
    read.hand_jobs(std::move(jobs));
    async_load_->progress = kProgressBuilt;
    read.stage = PendingSceneRead::Stage::preparing;
    if (!none) return;
  }
  if (read.stage == PendingSceneRead::Stage::preparing) {
    if (lockstep && read.job_count > 0) read.shared->jobs_done.wait(false, std::memory_order_acquire);
    if (read.job_count > 0 && !read.shared->jobs_done.load(std::memory_order_acquire)) {
      const float share = kProgressBuilt + (kProgressDone - kProgressBuilt) * read.jobs_progress();
      async_load_->progress = std::max(async_load_->progress, std::min(share, std::nextafter(kProgressDone, 0.0f)));
      return;
    }
    read.stage = PendingSceneRead::Stage::ready;
    read.ready_frame = clock_.frame;
    async_load_->progress = kProgressDone;
  }
}

// The frame that found the work done shows progress 0.9 (a full bar); the scene switches at the end of the
// next one, so that full bar is on screen for at least one frame.
void World::finish_async_load() {
  if (!async_load_ || async_read_->stage != PendingSceneRead::Stage::ready || clock_.frame <= async_read_->ready_frame)
    return;
  auto read = std::exchange(async_read_, nullptr);
  auto load = std::exchange(async_load_, nullptr);
  load->progress = 1.0f;
  if (install_scene(*read->data, scene_list_.scenes[async_scene_].name, async_scene_))
    load->done = true;
  else
    load->failed = true;
}

void World::free_retired_reads() {
  // One still reading or running a job would hold this frame up in its destructor; one waiting for jobs that
  // will never come stops at once.
  std::erase_if(retired_reads_, [](const auto& r) { return !r->thread_busy(); });
}

void World::apply_pending_scene_change() {
  if (auto swap = std::move(deferred_swap_)) {
    install_scene(swap->data, std::move(swap->name), swap->index);
    return;
  }
  if (pending_scene_ < 0) return;
  int index = std::exchange(pending_scene_, -1);
  switch_to_scene(index);
}

bool World::switch_to_scene(int index) {
  const SceneListEntry& entry = scene_list_.scenes[index];
  auto data = engine::load_scene(scene_path(settings_, entry), settings_.asset_root);
  if (data) {
    data->name = entry.name;
    return install_scene(*data, entry.name, index);
  }
  scene_load_failed(entry.name, scene_path(settings_, entry), data.errors());
  return false;
}

void World::load_scene_now(const SceneData& data, std::string name, int index) {
  if (hooks_running_ > 0) {
    supersede_scene_requests();
    deferred_swap_ = std::make_unique<DeferredSwap>(DeferredSwap{data, std::move(name), index});
    return;
  }
  install_scene(data, std::move(name), index);
}

bool World::install_scene(const SceneData& data, std::string name, int index) {
  std::vector<Error> errors;
  auto roots = build_scene_objects(*this, data, errors);
  if (!errors.empty()) {
    const bool listed = index >= 0 && index < static_cast<int>(scene_list_.scenes.size());
    scene_load_failed(name, listed ? scene_path(settings_, scene_list_.scenes[index]) : "", errors);
    return false;
  }
  HooksRunning hooks(hooks_running_);
  unload_current_scene();
  for (auto& root : roots) {
    root->in_world_ = true;
    roots_.push_back(std::move(root));
  }
  scene_name_ = std::move(name);
  scene_index_ = index;
  scenes_loaded_.push_back(scene_name_);
  // A root may leave roots_ while it is activated (it makes itself persistent), so walk a copy; Refs skip the
  // ones an earlier hook destroyed.
  std::vector<Ref<SceneObject>> loaded;
  for (auto& root : roots_) loaded.emplace_back(root.get());
  for (auto& root : loaded)
    if (root && root->active_flag()) hierarchy_activated(*root);
  for (auto& s : systems_) s->scene_loaded(*this);
  return true;
}

void World::scene_load_failed(const std::string& scene, const std::string& file,
                              const std::vector<Error>& errors) {
  for (auto& e : errors) log(e.text());
  log("scene \"" + scene + "\" failed to load");
  if (load_failures_.count++ > 0) return;
  load_failures_.scene = scene;
  load_failures_.file = file;
  // A reader that fails without a line still names the file.
  load_failures_.error =
      errors.empty() ? (file.empty() ? "scene \"" + scene + "\" failed to load" : file + ": cannot be read")
                     : errors.front().text();
  load_failures_.errors = errors;
  if (errors.empty()) load_failures_.errors.push_back({"", "", load_failures_.error});
}

void World::unload_current_scene() {
  for (auto& s : systems_) s->scene_unloading(*this);
  for (auto& root : roots_)
    if (root->alive()) mark_destroyed(*root);
  finish_destroys();
}

}  // namespace engine
