/*
 * Plays the game frame by frame by tapping buttons and setting the cart's axes. before_frame first
 * deals with being done, a fresh scene and an advert, then tries a menu tap, and drives when none
 * was made. after_frame tracks the level again, so a result the tick brought up is noted before
 * the next decision. The last entry of levels_ links the parts: tracking fills it, while done,
 * round_finished and wanted_level read it.
 */
#include "app/autopilot.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/autopilot/button_choice.h"
#include "app/autopilot/route_driver.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/world.h"
#include "engine/store/settings_store.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_query.h"
#include "engine/ui/ui_rect.h"
#include "game/core/saved_keys.h"
#include "game/gameplay/game_manager.h"
#include "game/gameplay/level_report.h"
#include "game/gameplay/level_stats.h"
#include "game/gameplay/timer.h"
#include "game/gameplay/ui_manager.h"
#include "game/template/game_manager_script.h"
#include "game/template/ui_manager_script.h"
#include "packages/adnet/ad_network.h"
#include "packages/vehicle/vehicle_controller.h"

namespace app {

// An empty result becomes null, so a level cut off in play can be told from a finished one.
nlohmann::json PlayedLevel::to_json() const {
  nlohmann::json j;
  j["level"] = level;
  j["vehicle"] = vehicle;
  j["result"] = result.empty() ? nlohmann::json(nullptr) : nlohmann::json(result);
  j["time_limit"] = time_limit;
  j["time_left"] = time_left;
  j["time_used"] = time_used;
  j["civilian_hits"] = civilian_hits;
  j["objectives_done"] = objectives_done;
  j["objectives_total"] = objectives_total;
  j["coins_at_start"] = coins_at_start;
  j["coins_at_end"] = coins_at_end;
  return j;
}

// The driver is built from config_, because the parameter has been moved from by then. This relies
// on config_ being declared before driver_ in the class.
Autopilot::Autopilot(AutopilotConfig config, std::optional<int> level, std::optional<int> vehicle, int last_level,
                     bool stop_after_result, std::optional<int> loop_to)
    : config_(std::move(config)), level_(level), vehicle_(vehicle), last_level_(last_level),
      stop_after_result_(stop_after_result), loop_to_(loop_to),
      driver_(std::make_unique<RouteDriver>(config_.driving)) {
  buttons_ = std::make_shared<PressableButtons>();
  const char* trace = std::getenv("MALLCART_AUTOPILOT_TRACE");
  trace_ = trace && *trace && std::string(trace) != "0";
}
// These are defined here because the header only forward-declares RouteDriver, and unique_ptr
// needs the full type to delete it.
Autopilot::~Autopilot() = default;
Autopilot::Autopilot(Autopilot&&) noexcept = default;
Autopilot& Autopilot::operator=(Autopilot&&) noexcept = default;

engine::Result<Autopilot> Autopilot::from_options(const RunOptions& o, const std::string& asset_root) {
  auto config =
      AutopilotConfig::load((std::filesystem::path(asset_root) / "config" / "autopilot.json").string());
  if (!config) return config.errors();
  const int last_level = o.flow == "template" ? config->template_levels : game::kMainLevelCount;
  std::optional<int> loop_to;
  // Capped at the last level, since a round end beyond it could not be reached: with 12 levels, a
  // loop_to of 20 becomes 12. Without o.loop a given loop_to is ignored.
  if (o.loop) loop_to = std::min(o.loop_to.value_or(last_level), last_level);
  return Autopilot(std::move(*config), o.level, o.vehicle, last_level, o.exit_on_result, loop_to);
}

// A last level that was lost does not count. With loop_to 5, completing level 6 ends the round
// too, which matters when play began beyond 5.
bool Autopilot::round_finished() const {
  return !levels_.empty() && levels_.back().result == "complete" && levels_.back().level >= loop_to_.value_or(last_level_);
}

// stop_after_result_ ends play even when looping.
bool Autopilot::done() const {
  if (levels_.empty() || levels_.back().result.empty()) return false;
  return stop_after_result_ || (!loop_to_ && round_finished());
}

nlohmann::json Autopilot::report() const {
  nlohmann::json levels = nlohmann::json::array();
  for (const PlayedLevel& l : levels_) levels.push_back(l.to_json());
  return {{"levels", levels}, {"presses", presses_}, {"done", done()}};
}

namespace {

int coins(const engine::World& world) {
  auto* store = world.service<engine::SettingsStore>();
  return store ? store->read_int(game::keys::kGameEconomy) : 0;
}

bool shown(const engine::Ref<engine::SceneObject>& o) { return o && o->active_in_tree(); }

constexpr double kAdvertPatienceSeconds = 3.0;

}  // namespace

// The template flow's level: its own manager and interface, no vehicle choice and no coins.
void Autopilot::track_template_level(engine::World& world) {
  game::GameManagerScript* gm = game::GameManagerScript::instance.get();
  if (!gm || !gm->object().active_in_tree()) return;
  // A manager other than the one on record means a new level. One without levelStats is passed
  // over and looked at again on the next call, so the entry is made with its time limit known.
  if (gm != playing_template_.get() && gm->levelStats) {
    playing_template_ = engine::Ref<game::GameManagerScript>(gm);
    PlayedLevel l;
    // levelNo counts from 0, so 0 is written down as level 1.
    l.level = gm->levelNo + 1;
    l.time_limit = gm->levelStats->time;
    l.time_left = l.time_limit;
    l.objectives_total = static_cast<int>(gm->levelObj.size());
    levels_.push_back(l);
    driver_->reset();
  }
  // Once a result is written the entry is closed: later calls for the same manager stop here and
  // leave its figures alone.
  if (gm != playing_template_.get() || levels_.empty() || !levels_.back().result.empty()) return;
  PlayedLevel& l = levels_.back();
  count_timer(world, gm->timerRef.get(), l);
  l.objectives_done = std::min(gm->objectiveCount, l.objectives_total);
  game::UIManagerScript* ui = game::UIManagerScript::instance.get();
  if (!ui || !ui->result_shown()) return;
  l.result = shown(ui->WinDialouge) ? "complete" : "lost";
  log_result(world, l);
}

// A level's countdown may be started afresh during the level (the mission box's button does so), so the time
// spent is summed frame by frame while the timer runs rather than read off it. Once a frame at most.
void Autopilot::count_timer(const engine::World& world, const game::Timer* timer, PlayedLevel& l) {
  if (!timer) return;
  // Tracking runs before and after each tick, so one frame can come by twice. The frame number
  // lets its delta in once: frame 7 seen after its tick adds delta, and frame 7 seen again before
  // the next tick adds nothing.
  if (!timer->stop && world.clock().frame != counted_frame_) l.time_used += static_cast<float>(world.clock().delta);
  counted_frame_ = world.clock().frame;
  l.time_left = timer->timeLeft;
}

void Autopilot::log_result(engine::World& world, const PlayedLevel& l) {
  world.log("autopilot: level " + std::to_string(l.level) + " " + l.result + ", " +
            std::to_string(static_cast<int>(l.time_used + 0.5f)) + " of " +
            std::to_string(static_cast<int>(l.time_limit + 0.5f)) + " s used, " + std::to_string(l.civilian_hits) +
            " civilian hits");
}

void Autopilot::track_level(engine::World& world) {
  if (!game::GameManager::instance) {
    track_template_level(world);
    return;
  }
  game::GameManager* gm = game::GameManager::instance.get();
  if (gm && gm != playing_.get() && gm->levelStats) {
    playing_ = engine::Ref<game::GameManager>(gm);
    PlayedLevel l;
    l.level = gm->currentLevel;
    l.vehicle = gm->VehicleNumber;
    l.time_limit = gm->levelStats->time;
    l.time_left = l.time_limit;
    l.objectives_total = static_cast<int>(gm->levelObj.size());
    l.coins_at_start = coins(world);
    levels_.push_back(l);
    driver_->reset();
  }
  if (!gm || gm != playing_.get() || levels_.empty() || !levels_.back().result.empty()) return;
  PlayedLevel& l = levels_.back();
  count_timer(world, gm->timerRef.get(), l);
  l.civilian_hits = gm->civilianDeathCount;
  l.objectives_done = gm->objectiveCount;
  l.coins_at_end = coins(world);
  // Asked after the figures above are refreshed, so the frame that shows the result still gets its
  // coins and objectives into the entry before it closes.
  std::string result = game::level_result(world);
  if (result.empty()) return;
  l.result = result;
  log_result(world, l);
}

bool Autopilot::can_press(const engine::World& world) const {
  return world.clock().real_time - last_press_ >= config_.press_cooldown_seconds;
}

void Autopilot::pressed(const engine::World& world) {
  last_press_ = world.clock().real_time;
  ++presses_;
}

// A finished round comes before the level asked for; otherwise a looping run with a given level
// would not go back to 1.
int Autopilot::wanted_level(const engine::World& world) const {
  if (loop_to_ && round_finished()) return 1;
  if (level_) return *level_;
  auto* store = world.service<engine::SettingsStore>();
  int open = store ? store->read_int(game::keys::kUnlockLevels) : 1;
  return std::clamp(open, 1, game::kMainLevelCount);
}

// The highest unlocked number wins and gaps do not end the search: with Cart_1 and Cart_3 set, the
// answer is 3. With no store or nothing unlocked it is 1.
int Autopilot::wanted_vehicle(const engine::World& world) const {
  if (vehicle_) return *vehicle_;
  auto* store = world.service<engine::SettingsStore>();
  int best = 1;
  for (int v = 1; store && v <= config_.vehicles; ++v)
    if (store->read_int(config_.vehicle_unlock_key_prefix + std::to_string(v)) != 0) best = v;
  return best;
}

// True means a tap was made, and before_frame then skips driving for this frame. The wanted level
// and vehicle are handled before the word ranking, which knows nothing of either.
bool Autopilot::press_menu_button(engine::World& world) {
  if (!can_press(world)) return false;
  // Every look below is at the same screen: a press changes it, and ends the look.
  const std::vector<engine::Button*>& pressable = buttons_->of(world);
  // A null button or a failed tap gives false, so a lookup's result can be handed straight in.
  auto press = [&](engine::Button* b) {
    if (!b || !tap(world, b->object().path())) return false;
    pressed(world);
    return true;
  };
  // The last level's next button only replays it, so a looping player goes home and starts a new round.
  if (loop_to_ && round_finished() && press(button_calling(pressable, config_.home_operation))) return true;
  // Level screen: the wanted level's own button, scrolling the panel until it can be tapped.
  const int level = wanted_level(world);
  // This search includes buttons that cannot be tapped now, so a level button scrolled out of
  // reach still shows how far off it is.
  if (engine::Button* wanted = any_button_calling(world, config_.level_select_operation, level)) {
    if (press(button_calling(pressable, config_.level_select_operation, level))) return true;
    // The screen decides which way each arrow moves the panel (and may hold it at its end): an arrow that
    // did not bring the button nearer the middle of the screen is the wrong one, so the other takes over.
    const float gap = std::abs(engine::screen_rect(wanted->object()).center().x - engine::kInterfaceScreen.x * 0.5f);
    // The button must have come at least one unit nearer: after a gap of 400, a gap of 300 keeps
    // the arrow and 700 changes it. A negative stored gap means nothing was measured yet. An arrow
    // that could not be tapped leaves the gap as it was, so the next look turns to the other one.
    if (level_button_gap_ >= 0.0f && gap > level_button_gap_ - 1.0f) scroll_back_ = !scroll_back_;
    level_button_gap_ = gap;
    if (press(button_calling(
            pressable, scroll_back_ ? config_.level_scroll_back_operation : config_.level_scroll_operation)))
      return true;
  }
  // Vehicle screen: page right until the wanted vehicle shows, then choose it.
  if (button_calling(pressable, config_.vehicle_select_operation)) {
    // vehicle_pages_ + 1 stands for the vehicle on show, taking the screen to open on vehicle 1:
    // for vehicle 3, next is tapped at 0 and 1 pages and the choice is made at 2. If next cannot
    // be tapped, the vehicle on show is chosen.
    if (vehicle_pages_ + 1 < wanted_vehicle(world) &&
        press(button_calling(pressable, config_.vehicle_next_operation))) {
      ++vehicle_pages_;
      return true;
    }
    return press(button_calling(pressable, config_.vehicle_select_operation));
  }
  // The operations handled above are left out, or a preferred word on such a button could open
  // another level or move the panel again.
  return press(preferred_button(world, *buttons_, config_,
                                {config_.level_select_operation, config_.level_scroll_operation,
                                 config_.level_scroll_back_operation, config_.vehicle_next_operation}));
}

// Menu and parking taps both pass through here, so press_ gets both. A tap that worked may have
// changed the screen, so the kept button list is dropped.
bool Autopilot::tap(engine::World& world, const std::string& path) {
  const bool pressed = press_ ? press_(world, path) : engine::press_by_path(world, path);
  if (pressed) buttons_->forget();
  return pressed;
}

// Each way through before_frame that does not drive calls this, so throttle or steering from an
// earlier frame is not left standing.
void Autopilot::release_pedals(engine::World& world) {
  engine::Input& input = world.input();
  input.set_axis("throttle", 0.0f);
  input.set_axis("steer", 0.0f);
  input.set_axis("brake", 0.0f);
}

void Autopilot::drive_template(engine::World& world) {
  game::GameManagerScript* gm = game::GameManagerScript::instance.get();
  game::UIManagerScript* ui = game::UIManagerScript::instance.get();
  engine::SceneObject* cart = nullptr;
  for (engine::SceneObject* o : world.find_tagged("VehiclePlayer"))
    if (o->active_in_tree() && o->find_component<pkg::VehicleController>()) cart = o;
  auto* body = cart ? cart->find_component<engine::RigidBody>() : nullptr;
  // The null checks come first because the later tests read through those pointers. One failed
  // test is enough to let go of the pedals.
  bool playing = gm && ui && cart && body && !body->is_kinematic() && !gm->gameOver && !ui->result_shown() &&
                 world.clock().time_scale > 0.0 && shown(gm->activeObjective) && gm->timerRef &&
                 !gm->timerRef->stop;
  if (!playing) {
    release_pedals(world);
    return;
  }
  driver_->drive(world, *cart, gm->activeObjective->position(), false);
}

void Autopilot::drive(engine::World& world) {
  if (!game::GameManager::instance && game::GameManagerScript::instance) {
    drive_template(world);
    return;
  }
  game::GameManager* gm = game::GameManager::instance.get();
  game::UIManager* ui = game::UIManager::instance.get();
  engine::SceneObject* cart = gm ? gm->VehicleToDrive.get() : nullptr;
  auto* body = cart ? cart->find_component<engine::RigidBody>() : nullptr;
  bool playing = gm && ui && cart && cart->active_in_tree() && body && !body->is_kinematic() &&
                 shown(ui->VehicleControls) && world.clock().time_scale > 0.0 && !gm->gameOver &&
                 game::level_result(world).empty() && shown(gm->activeObjective);
  if (!playing) {
    release_pedals(world);
    return;
  }
  // Inside the parking point: stop, tap the parking button once, and hold still while it fills.
  bool at_parking = shown(ui->ParkingBtn);
  if (at_parking) {
    engine::SceneObject* fill_object = ui->ParkingBtn->child(0);
    auto* fill = fill_object ? fill_object->find_component<engine::UiImage>() : nullptr;
    bool filling = fill && fill->fill() > 0.0f;
    double now = world.clock().real_time;
    // A tap that worked is given half a second to start the fill before another is tried. A failed
    // one leaves parking_pressed_ alone and is tried again next frame. The speed is taken without
    // its sign, so rolling backwards counts as moving too.
    if (!filling && std::abs(driver_->speed()) < 1.5f && now - parking_pressed_ > 0.5) {
      if (tap(world, ui->ParkingBtn->path())) {
        parking_pressed_ = now;
        // last_press_ is left alone, so a parking tap does not hold back a menu tap.
        ++presses_;
      }
    }
  }
  driver_->drive(world, *cart, gm->activeObjective->position(), at_parking);
  if (trace_ && world.clock().real_time - traced_at_ >= 1.0) {
    traced_at_ = world.clock().real_time;
    glm::vec3 p = cart->position(), g = gm->activeObjective->position();
    char line[200];
    std::snprintf(line, sizeof line, "autopilot: at %.1f %.1f speed %.1f goal %.1f %.1f route %zu%s", p.x, p.z,
                  driver_->speed(), g.x, g.z, driver_->route().size(), at_parking ? " parking" : "");
    world.log(line);
  }
}

void Autopilot::before_frame(engine::World& world) {
  buttons_->forget();  // the World ran a frame since the last look
  if (done()) {
    release_pedals(world);
    return;
  }
  // A changed count means a new scene, where the vehicle page, scroll direction and route of the
  // old one no longer hold.
  if (world.scenes_loaded().size() != scene_loads_seen_) {
    scene_loads_seen_ = world.scenes_loaded().size();
    vehicle_pages_ = 0;
    level_button_gap_ = -1.0f;
    scroll_back_ = false;
    driver_->reset();
    release_pedals(world);
  }
  track_level(world);
  // An advert covers the screen: nothing of the game can be reached until it is closed. A player closes it
  // with the back key after a moment (headless runs close adverts by themselves sooner).
  if (auto* ads = world.service<pkg::AdNetwork>(); ads && ads->shown_advert()) {
    release_pedals(world);
    if (world.clock().real_time - ads->shown_advert()->shown_at > kAdvertPatienceSeconds) world.input().press_back();
    return;
  }
  // During the press cooldown this returns false and drive runs; its own tests then decide whether
  // the cart may move.
  if (press_menu_button(world)) {
    release_pedals(world);
    return;
  }
  drive(world);
}

}  // namespace app
