#include "app/game_runtime.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "app/asset_dir.h"
#include "app/interface_actions.h"
#include "app/process_memory.h"
#include "app/register_components.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/silent_audio_backend.h"
#include "engine/audio/sound_library.h"
#include "engine/behaviour/registry.h"
#include "engine/device/device.h"
#ifdef __EMSCRIPTEN__
#include "engine/device/web_link_opener.h"
#else
#include "engine/device/desktop_link_opener.h"
#endif
#include "engine/render/camera.h"
#include "engine/render/frustum.h"
#include "engine/scene/scene_file.h"
#include "engine/setup/world_builder.h"
#include "engine/store/browser_storage.h"
#include "engine/store/settings_store.h"
#include "game/ads/ad_services.h"
#include "game/core/saved_keys.h"
#include "game/core/scene_names.h"
#include "game/gameplay/game_manager.h"
#include "game/gameplay/level_population.h"
#include "game/gameplay/level_report.h"
#include "game/menus/player_settings.h"
#include "game/template/game_manager_script.h"
#include "game/world/world_counters.h"
#include "packages/adnet/ad_network.h"
#include "packages/analytics/analytics.h"
#include "packages/vehicle/vehicle_report.h"

namespace app {

namespace fs = std::filesystem;

// Platform services of one run, owned here and lent to the World.
struct Services {
  engine::SettingsStore store;
  engine::Device device;
  std::unique_ptr<pkg::Analytics> analytics;
  std::unique_ptr<pkg::AdNetwork> ads;
  game::WorldCounters world_counters;
  game::PlayerSettings player_settings;  // read at start; the settings dialog changes and saves it
  engine::AnimatorOptions animator_options;
  int trace_fd = -1;  // --trace-writes; lent to the store
  Services(std::function<void(std::string)> store_log, std::function<void(std::string)> log)
      : store(std::move(store_log)), device(std::move(log)) {}
  ~Services() {
    store.trace_writes(-1);
    if (trace_fd >= 0) ::close(trace_fd);
  }
};

namespace {
// Adverts: identifiers from assets/config/ads.json, sandbox behaviour from the command line. Headless runs
// close shown adverts by themselves so nothing waits for a player.
engine::Status start_ads(const RunOptions& o, const std::string& asset_root, Services& services,
                         engine::World& world) {
  auto log = [&world](std::string line) { world.log(std::move(line)); };
  services.analytics = std::make_unique<pkg::Analytics>(pkg::Analytics::Options{o.data_dir, log});
  auto loaded = pkg::load_ad_config(fs::path(asset_root) / "config" / "ads.json");
  if (!loaded) return loaded.errors();
  pkg::AdConfig config = *loaded;
  if (o.ad_fill) config.sandbox.fill = *o.ad_fill;
  if (o.ad_latency) config.sandbox.latency_seconds = *o.ad_latency;
  if (o.headless && !config.sandbox.auto_close_seconds)
    config.sandbox.auto_close_seconds = config.sandbox.headless_auto_close_seconds;
  services.ads = std::make_unique<pkg::AdNetwork>(pkg::AdNetwork::Options{config, o.data_dir, log});
  game::install_ad_services(world, services.ads.get(), services.analytics.get());
  return engine::Ok{};
}
}  // namespace

GameRuntime::GameRuntime(RunOptions options) : options_(std::move(options)) {
  if (options_.width > 0 && options_.height > 0)
    view_aspect_ = static_cast<float>(options_.width) / static_cast<float>(options_.height);
}
GameRuntime::~GameRuntime() {
  world_.reset();  // behaviours may write keys while they are torn down
  services_.reset();
}

engine::Status GameRuntime::start() {
  use_one_allocator_arena();
  register_all_components();
  engine::ComponentRegistry::global().freeze();  // what scene files may hold is settled for the run
  engine::WorldSettings settings;
  settings.asset_root = resolve_asset_dir(options_.asset_dir);
  // Headless frames are simulated, not timed: loads take the same frames on every machine.
  settings.background_loads_in_lockstep = options_.headless;
  world_ = std::make_unique<engine::World>(settings);
  // Before the first scene: what it starts with (sequences, delayed calls) is timed from this clock.
  if (start_clock_) world_->resume_clock(start_clock_->first, start_clock_->second);
  engine::World* world = world_.get();
  // What happens to the saved progress (a damaged store moved aside, a write that failed) is told on stderr
  // in a headless run too, not only in its report: nobody may read the report.
  const bool headless = options_.headless;
  services_ = std::make_unique<Services>(
      [world, headless](std::string line) {
        if (headless) fprintf(stderr, "mallcart: %s\n", line.c_str());
        world->log(std::move(line));
      },
      [world](std::string line) { world->log(std::move(line)); });
  if (!options_.headless) world_->set_log_sink([](const std::string& line) { fprintf(stderr, "%s\n", line.c_str()); });

  std::error_code ec;
  fs::create_directories(options_.data_dir, ec);
#ifdef __EMSCRIPTEN__
  // The page's files live in memory: the data folder is kept in the browser's IndexedDB, read before the
  // store opens and written after each of its writes. Without it every write reports that it was not kept.
  if (auto why = engine::load_browser_storage(options_.data_dir,
                                              [world](std::string line) { world->log(std::move(line)); }))
    world_->log("saves: " + *why + "; progress lasts only while this page is open");
  services_->store.flush_writes_with(engine::flush_browser_storage);
#endif
  if (auto opened = services_->store.open(fs::path(options_.data_dir) / "settings.db"); !opened)
    return opened;
  if (!options_.trace_writes_file.empty()) {
    services_->trace_fd = ::open(options_.trace_writes_file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (services_->trace_fd < 0)
      return engine::Error{"", "--trace-writes " + options_.trace_writes_file,
                           std::string("cannot open: ") + std::strerror(errno)};
    services_->store.trace_writes(services_->trace_fd);
  }
  auto& device = services_->device;
  if (options_.memory_mb) device.set_memory_mb(*options_.memory_mb);
  if (auto platform = engine::parse_platform(options_.platform)) device.set_platform(*platform);
#ifdef __EMSCRIPTEN__
  device.set_link_opener(std::make_unique<engine::WebLinkOpener>());
#else
  if (!options_.headless) device.set_link_opener(std::make_unique<engine::DesktopLinkOpener>("xdg-open"));
#endif
  auto audio_log = [world](const std::string& line) { world->log(line); };
  services_->animator_options.pose_joints = !options_.headless || options_.pose_joints_headless;
  engine::WorldBuilder(settings)
      .service(&services_->store)
      .service(&services_->animator_options)
      .service(&device)
      .service(&services_->world_counters)
      .physics()
      // Navmeshes built in play are kept with the player's data, so a level loaded again (or on the next
      // start) reads its mesh instead of building it. A folder that cannot be written only costs the rebuild.
      .navigation(fs::path(options_.data_dir) / "navmesh")
      .interface()
      .audio(options_.headless ? std::make_unique<engine::SilentAudioBackend>()
                               : make_device_audio_backend(audio_log))
      .install(*world_);
  // The settings store is in place: the filter reads the level about to be played from it.
  game::install_level_population_filter(*world_);
  engine::AudioSystem& audio = *world_->service<engine::AudioSystem>();
  for (const engine::Error& problem :
       engine::load_sound_directory(audio.backend(), sound_dir(settings.asset_root)))
    world_->log(problem.text());
  if (auto ads = start_ads(options_, settings.asset_root, *services_, *world_); !ads) return ads;

  std::string list_path = (fs::path(settings.asset_root) / "flows" / (options_.flow + ".json")).string();
  auto list = engine::SceneList::load(list_path);
  if (!list) return list.errors();
  if (list->scenes.empty()) return engine::Error{list_path, "/scenes", "the flow has no scenes"};
  world_->set_scene_list(*list);

  for (auto& [key, value] : options_.set_keys) services_->store.write_int(key, value);
  // A damaged setting is told like a damaged store: on stderr too in a headless run.
  services_->player_settings =
      game::PlayerSettings::read(services_->store, [world, headless](std::string line) {
        if (headless) fprintf(stderr, "mallcart: %s\n", line.c_str());
        world->log(std::move(line));
      });
  world_->set_service(&services_->player_settings);
  game::apply_player_settings(*world_, services_->player_settings);
  int first_scene = 0;
  if (options_.level || options_.vehicle) {
    // Every flow but the template one plays the main flow's gameplay scene and keys.
    bool main_flow = options_.flow != "template";
    engine::SettingsStore& store = services_->store;
    // A direct start leaves the store as a player who reached the level through the menus has it: the level
    // and the vehicle open (never lowered), so finishing the level unlocks the next one.
    auto at_least = [&store](std::string_view key, int value) {
      if (store.read_int(key, 0) < value) store.write_int(key, value);
    };
    const int level = options_.level.value_or(1);
    if (main_flow) {
      const int vehicle = options_.vehicle.value_or(1);
      store.write_int(game::keys::kLevelNumber, level);
      store.write_int(game::keys::kVehicleNumber, vehicle);
      at_least(game::keys::kUnlockLevels, std::clamp(level, 1, game::kMainLevelCount));
      // The first cart is open from the start; the others were bought.
      if (vehicle >= 2 && vehicle <= static_cast<int>(std::size(game::keys::kVehicleUnlockKeys)))
        at_least(game::keys::kVehicleUnlockKeys[vehicle - 1], 1);
    } else {
      store.write_int(game::keys::kCurrentLevel, level - 1);
      at_least(game::keys::kUnlockedLevels, level - 1);
    }
    auto gameplay = list->index_of(game::scenes::kGamePlay);
    if (!gameplay) return engine::Error{list_path, "", "no \"GamePlay\" scene to start in"};
    first_scene = *gameplay;
  }
  if (!options_.start_scene.empty()) {
    auto named = list->index_of(options_.start_scene);
    if (!named)
      return engine::Error{list_path, "", "no scene \"" + options_.start_scene + "\" to start in (--scene)"};
    first_scene = *named;
  }
  // The first scene is in place before the first frame runs.
  const engine::SceneListEntry& entry = list->scenes[first_scene];
  const std::string scene_file = (fs::path(settings.asset_root) / entry.file).string();
  auto data = engine::load_scene(scene_file, settings.asset_root);
  if (data) world_->load_scene_now(*data, entry.name, first_scene);
  if (world_->scene_index() != first_scene) {
    // One line: the first problem names the file and the place; validate lists the rest.
    const std::vector<engine::Error>& errors = data ? world_->scene_load_failures().errors : data.errors();
    if (errors.empty()) return engine::Error{"", "", "the first scene \"" + entry.name + "\" failed to load"};
    engine::Error first = errors.front();
    if (errors.size() > 1)
      first.message += " (and " + std::to_string(errors.size() - 1) + " more; mallcart validate " +
                       scene_file + " lists them)";
    return first;
  }
  scene_loads_.started(*world_);
  return engine::Ok{};
}

void GameRuntime::frame(double real_delta) {
  // Every frame: a scene just loaded brings carts and cameras that have not heard of the settings yet.
  game::apply_player_settings(*world_, services_->player_settings);
  world_->tick(real_delta);
  // The camera stands where the frame is drawn from: figures it leaves out, or that solid blocks hide from
  // it, need no joints until it shows them. Headless runs that pose figures (the frame benchmark) judge
  // them from the same camera.
  if (services_->animator_options.pose_joints && services_->animator_options.pose_only_in_sight) {
    if (const engine::Camera* camera = engine::drawing_camera(*world_)) {
      const engine::CameraView seen_from = camera->view(view_aspect_);
      const engine::Frustum view = engine::Frustum::from_view_projection(seen_from.view_projection());
      // A figure's sight sphere holds its shadow too (the mall's sun stands 50 degrees high: a body's shadow
      // falls within 1.5 m of it), so a figure hidden whole behind a block casts no shadow into view either.
      occlusion_.gather(*world_, seen_from);
      engine::pose_figures_in_sight(*world_, [&](glm::vec3 centre, float radius) {
        return view.intersects_sphere(centre, radius) && !occlusion_.hides_sphere(centre, radius);
      });
    }
  }
  if (scene_loads_.due(*world_)) {
    // A scene change frees the old scene and its navmesh and leaves the new one's start-up garbage; the
    // allocator keeps all of that, and much of it in the arenas of the threads that parsed the file and
    // built the navmesh, where it is seldom reused. Handing it back keeps a long session at the size of its
    // current scene rather than at the largest mix of scenes it has gone through.
    release_free_memory();
    scene_loads_.record(*world_, level_in_play());
  }
  if (first_result_.empty()) first_result_ = level_result();
}

bool GameRuntime::finished() const {
  if (services_->device.quit_requested() || world_->scene_load_failures().count > 0) return true;
  return options_.exit_on_result && !first_result_.empty();
}

std::string GameRuntime::scene_load_error() const {
  const engine::SceneLoadFailures& failed = world_->scene_load_failures();
  if (failed.count == 0) return "";
  std::string line = failed.error + " (scene \"" + failed.scene + "\" did not load; the game was on \"" +
                     world_->scene_name() + "\")";
  if (failed.count > 1) line += " (and " + std::to_string(failed.count - 1) + " more failed scene loads)";
  return line;
}

std::string GameRuntime::level_result() const { return game::level_result(*world_); }

int GameRuntime::level_in_play() const {
  if (auto* manager = game::GameManager::instance.get()) return manager->currentLevel;
  if (auto* manager = game::GameManagerScript::instance.get()) return manager->levelNo + 1;
  return 0;
}

nlohmann::json GameRuntime::report() const {
  const engine::World& w = *world_;
  nlohmann::json r;
  r["flow"] = options_.flow;
  r["scene"] = w.scene_name();
  r["scene_index"] = w.scene_index();
  r["frames"] = w.clock().frame;
  r["game_seconds"] = w.clock().time;
  r["real_seconds"] = w.clock().real_time;
  r["time_scale"] = w.clock().time_scale;
  nlohmann::json keys = nlohmann::json::object();
  for (auto& [key, value] : services_->store.all()) keys[key] = value;
  r["keys"] = keys;
  r["log"] = w.log_lines();
  r["log_omitted"] = w.log_lines_omitted();
  r["scenes_loaded"] = w.scenes_loaded();
  r["components"] = w.live_component_counts();
  r["world"] = game::world_report(w);
  r["links_opened"] = services_->device.links_opened();
  r["analytics"] = services_->analytics ? services_->analytics->report() : std::vector<nlohmann::json>{};
  r["ads"] = services_->ads ? services_->ads->report() : std::vector<nlohmann::json>{};
  r["ui"] = interface_report(w);
  r["level"] = game::level_report(*world_, r["analytics"], r["ads"]);
  r["vehicles"] = pkg::vehicles_report(w);
  r["level_result"] = first_result_.empty() ? nlohmann::json(nullptr) : nlohmann::json(first_result_);
  r["peak_rss_mb"] = peak_rss_mb();
  r["rss_mb"] = current_rss_mb();
  r["scene_loads"] = scene_loads_.report();
  r["scene_loads_omitted"] = scene_loads_.omitted();
  const engine::SceneLoadFailures& failed = w.scene_load_failures();
  r["scene_load_failures"] = failed.count;
  r["scene_load_failure"] = failed.count == 0 ? nlohmann::json(nullptr)
                                              : nlohmann::json{{"scene", failed.scene}, {"file", failed.file},
                                                               {"error", failed.error}};
  return r;
}

}  // namespace app
