/*
 * Builds analytics events as plain status and name pairs, then hands them to the analytics
 * service. Building has no side effects and needs no World; the service is looked up when send()
 * runs. The template events share one helper that fixes their status, while the main flow's
 * results set their own.
 */
#include "game/ads/progression_events.h"

#include "engine/scene/world.h"

namespace game::progression {
namespace {

// Wins and losses built through here also carry Start, so in the template flow the name alone
// tells a result from a beginning.
pkg::ProgressionEvent start(std::string name) { return {pkg::ProgressionStatus::Start, std::move(name)}; }

}  // namespace

pkg::ProgressionEvent splash() { return start("Splash"); }
pkg::ProgressionEvent main_menu() { return start("Main Menu"); }
pkg::ProgressionEvent level_selection() { return start("Level Selection"); }
// Level 0 gives "Level 0 Start"; the index goes in unshifted.
pkg::ProgressionEvent level_start(int level) { return start("Level " + std::to_string(level) + " Start"); }
pkg::ProgressionEvent level_won(int level) { return start("Level " + std::to_string(level) + " Won"); }
pkg::ProgressionEvent level_lost(int level) { return start("Level " + std::to_string(level) + " lost"); }

pkg::ProgressionEvent on_play() { return start("On Play"); }
// There are no spaces around the number: level 3 gives "On Level3Complete".
pkg::ProgressionEvent on_level_complete(int level) {
  return {pkg::ProgressionStatus::Complete, "On Level" + std::to_string(level) + "Complete"};
}
pkg::ProgressionEvent on_level_fail(int level) {
  return {pkg::ProgressionStatus::Fail, "On Level" + std::to_string(level) + "Fail"};
}

void send(engine::World& world, const pkg::ProgressionEvent& event) {
  if (auto* analytics = world.service<pkg::Analytics>())
    analytics->progression_event(event.status, event.name);
}

}  // namespace game::progression
