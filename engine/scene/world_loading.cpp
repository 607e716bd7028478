// Scene changes of the World: by index or name at the end of the frame, or by name in the background.
#include <filesystem>

#include "engine/behaviour/component.h"
#include "engine/scene/world.h"
#include "engine/scene/pending_scene_read.h"

namespace engine {

namespace {
std::string scene_path(const WorldSettings& settings, const SceneListEntry& entry) {
  return (std::filesystem::path(settings.asset_root) / entry.file).string();
}
}  // namespace

void World::load_scene(int index) {
  if (index < 0 || index >= static_cast<int>(scene_list_.scenes.size())) {
    scene_load_failed("#" + std::to_string(index), "", {"no scene at build index " + std::to_string(index)});
    return;
  }
  if (async_load_) async_load_->superseded = true;
  async_load_.reset();
  pending_scene_ = index;
}

void World::load_scene(std::string_view name) {
  auto index = scene_list_.index_of(name);
  if (!index) {
    scene_load_failed(std::string(name), "", {"no scene named \"" + std::string(name) + "\" in the scene list"});
    return;
  }
  load_scene(*index);
}

std::shared_ptr<BackgroundLoad> World::load_scene_in_background(std::string_view name) {
  auto load = std::make_shared<BackgroundLoad>();
  load->scene_name = std::string(name);
  auto index = scene_list_.index_of(name);
  if (!index) {
    scene_load_failed(std::string(name), "", {"no scene named \"" + std::string(name) + "\" in the scene list"});
    load->failed = true;
    return load;
  }
  if (async_load_) async_load_->superseded = true;
  pending_scene_ = -1;
  async_load_ = load;
  async_scene_ = *index;
  async_frames_ = 0;
  // The file is read and parsed off the main thread; objects are built on it when the load completes.
  std::string path = scene_path(settings_, scene_list_.scenes[*index]);
  std::string root = settings_.asset_root;
  async_read_ = std::make_unique<PendingSceneRead>();
  async_read_->result = std::async(std::launch::async, [path, root] {
    std::vector<std::string> errors;
    auto data = read_scene_file(path, root, errors);
    return std::make_pair(std::move(data), std::move(errors));
  });
  return load;
}

void World::advance_async_load() {
  if (!async_load_) return;
  ++async_frames_;
  int frames = std::max(1, settings_.async_load_frames);
  async_load_->progress = std::min(0.9f, 0.9f * static_cast<float>(async_frames_) / static_cast<float>(frames));
  if (async_frames_ < frames) return;
  auto [data, errors] = std::exchange(async_read_, nullptr)->result.get();
  auto load = std::exchange(async_load_, nullptr);
  if (!data) {
    load->failed = true;
    scene_load_failed(load->scene_name, scene_path(settings_, scene_list_.scenes[async_scene_]), errors);
    return;
  }
  for (auto& e : errors) log(e);
  load->progress = 1.0f;
  if (install_scene(*data, scene_list_.scenes[async_scene_].name, async_scene_))
    load->done = true;
  else
    load->failed = true;
}

void World::apply_pending_scene_change() {
  if (pending_scene_ < 0) return;
  int index = std::exchange(pending_scene_, -1);
  switch_to_scene(index);
}

bool World::switch_to_scene(int index) {
  const SceneListEntry& entry = scene_list_.scenes[index];
  std::vector<std::string> errors;
  auto data = read_scene_file(scene_path(settings_, entry), settings_.asset_root, errors);
  if (data) {
    data->name = entry.name;
    load_scene_now(*data, entry.name, index);
    return true;
  }
  scene_load_failed(entry.name, scene_path(settings_, entry), errors);
  return false;
}

void World::load_scene_now(const SceneData& data, std::string name, int index) {
  install_scene(data, std::move(name), index);
}

bool World::install_scene(const SceneData& data, std::string name, int index) {
  std::vector<std::string> errors;
  auto roots = build_scene_objects(*this, data, errors);
  if (!errors.empty()) {
    const bool listed = index >= 0 && index < static_cast<int>(scene_list_.scenes.size());
    scene_load_failed(name, listed ? scene_path(settings_, scene_list_.scenes[index]) : "", errors);
    return false;
  }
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
                              const std::vector<std::string>& errors) {
  for (auto& e : errors) log(e);
  log("scene \"" + scene + "\" failed to load");
  if (load_failures_.count++ > 0) return;
  load_failures_.scene = scene;
  load_failures_.file = file;
  // A reader that fails without a line still names the file.
  load_failures_.error = errors.empty() ? (file.empty() ? "scene \"" + scene + "\" failed to load" : file + ": cannot be read")
                                        : errors.front();
}

void World::unload_current_scene() {
  for (auto& s : systems_) s->scene_unloading(*this);
  for (auto& root : roots_)
    if (root->alive()) mark_destroyed(*root);
  finish_destroys();
}

}  // namespace engine
