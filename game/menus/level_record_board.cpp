/*
 * Runs once, on the first frame: reads the saved cart and unlock count, then fills and shows or
 * hides each badge from its level's stored record.
 */
#include "game/menus/level_record_board.h"

#include <algorithm>

#include "engine/scene/world.h"
#include "engine/ui/text.h"
#include "game/core/saved.h"
#include "game/core/saved_keys.h"
#include "game/gameplay/best_times.h"

namespace game {

namespace {

// Does nothing for a null object or one with no Text below it, so a badge lacking a child simply
// misses that line.
void show_text(engine::SceneObject* object, const std::string& line) {
  if (!object) return;
  if (auto* text = object->find_component_below<engine::Text>(true)) text->set_text(line);
}

engine::SceneObject* child_or_null(engine::SceneObject& object, std::size_t i) {
  return i < object.child_count() ? object.child(i) : nullptr;
}

}  // namespace

void LevelRecordBoard::on_first_frame() {
  const int cart = saved::get(world(), keys::kVehicleNumber);
  // As level selection opens them: a 0 is the first visit, which opens level 1.
  const int open = std::max(saved::get(world(), keys::kUnlockLevels), 1);
  bool any = false;
  for (std::size_t i = 0; i < Badges.size(); ++i) {
    engine::SceneObject* badge = Badges[i].get();
    // An empty slot is skipped but still counts as a position, so later badges keep their level
    // numbers.
    if (!badge) continue;
    const int level = static_cast<int>(i) + 1;
    const best::Record record = best::read(world(), level, cart);
    // With 3 levels open, positions 0 to 2 can show; position 3 is level 4 and stays hidden even
    // if it has a record.
    const bool shown = record.exists() && level <= open;
    if (shown) {
      show_text(child_or_null(*badge, 0), best::stars_text(record.stars));
      show_text(child_or_null(*badge, 1), best::clock_text(record.ms));
    }
    // Set in both cases, so a badge left active in the scene is hidden too.
    badge->set_active(shown);
    any = any || shown;
  }
  if (engine::SceneObject* caption = Caption.get()) {
    show_text(caption, "Stars and best times with cart " + std::to_string(cart));
    caption->set_active(any);
  }
}

}  // namespace game
