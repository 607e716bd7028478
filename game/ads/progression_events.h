#pragma once
// Every analytics progression event the game sends: its exact name and status. Callers build events only
// through these functions, so the names live in one place. Level numbers are written as plain decimals.
#include <string>

#include "packages/analytics/analytics.h"

namespace engine {
class World;
}

namespace game::progression {

// Template flow, sent through Tov_GameManager::GameAnalyticeEventStart (status start, results included).
pkg::ProgressionEvent splash();           // "Splash": first frame of the splash scene
pkg::ProgressionEvent main_menu();        // "Main Menu": first frame of the template main menu
pkg::ProgressionEvent level_selection();  // "Level Selection": first frame of the template level selection
pkg::ProgressionEvent level_start(int level);  // "Level <n> Start", n the 0-based template level index
pkg::ProgressionEvent level_won(int level);    // "Level <n> Won"
pkg::ProgressionEvent level_lost(int level);   // "Level <n> lost"

// Main flow, sent directly with send().
pkg::ProgressionEvent on_play();                     // "On Play", start: the main menu's play button
pkg::ProgressionEvent on_level_complete(int level);  // "On Level<n>Complete", complete
pkg::ProgressionEvent on_level_fail(int level);      // "On Level<n>Fail", fail

// Sends the event to the World's analytics service; without one it is dropped.
void send(engine::World& world, const pkg::ProgressionEvent& event);

}  // namespace game::progression
