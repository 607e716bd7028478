#pragma once
// PlayStatusDisplay: the HUD lines that tell the state of play, kept up to date every frame: the level
// number, the instruction of the current leg, the cart's speed, and on the complete dialog what the level
// paid, how long it took and how that stands against the best time. Every text is optional; it only reads the
// level's own objects.
#include <string>

#include "engine/base/ref.h"
#include "engine/scene/component.h"

namespace engine {
class Text;
}

namespace game {

class PlayStatusDisplay : public engine::Component {
  MALLCART_COMPONENT(PlayStatusDisplay)
 public:
  engine::Ref<engine::Text> levelText;      // "Level 3"
  engine::Ref<engine::Text> objectiveText;  // the mission, then each leg's instruction once it is given
  engine::Ref<engine::Text> speedText;      // "18 km/h"
  engine::Ref<engine::Text> resultText;     // "Coins earned: 2000   Time used: 00:41"
  // The completion against the best time of its level and cart: "★★☆  New best!\nThis run 00:41.2 · before
  // 00:45.0", or "★★☆\nThis run 00:41.2 · best 00:40.6"; empty when no time was kept.
  engine::Ref<engine::Text> recordText;

  // Also on activation, so a copy on a dialog has its text in the very frame the dialog opens.
  void on_enable() override { on_frame(); }
  void on_frame() override;

 private:
  std::string record_line() const;
  int shown_objective_ = -1;
};

// "mm:ss" of a whole number of seconds (negative reads 0).
std::string minutes_and_seconds(float seconds);

}  // namespace game
