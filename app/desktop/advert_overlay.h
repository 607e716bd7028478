#pragma once
// What the sandbox ad network puts on the screen of a desktop run: a full-screen house advert with a close
// button while an interstitial or rewarded video is shown, and a banner strip for every visible banner. Like a
// phone's advert view it sits above the game and takes the pointer presses that land on it; the game sees
// none of them (releases still reach it, so a held control lets go). The back key closes a shown advert, as it
// does on a phone.
#include <glm/vec2.hpp>
#include <optional>

#include "app/desktop/interface_painter.h"
#include "engine/ui/ui_box.h"

namespace engine {
class Input;
}
namespace pkg {
class AdNetwork;
}

namespace app {

class AdvertOverlay {
 public:
  // Interface units per density-independent pixel of a banner: the 720 interface rows stand for a landscape
  // screen about 480 dp tall (a large phone or small tablet).
  static constexpr float kUnitsPerDp = 1.5f;

  // The close button of the shown advert, when one is shown.
  static std::optional<engine::UiBox> close_button(const pkg::AdNetwork& network);

  // Takes this frame's pointer events (and the back key) that belong to the adverts out of `input`; a press
  // and release on the close button, or the back key, closes the shown advert.
  void filter_input(engine::Input& input, pkg::AdNetwork& network);

  // Paints banners, then the shown advert over everything. `real_now` is the network's clock (World real time).
  void paint(ImDrawList& list, InterfaceFonts fonts, glm::vec2 pixels_per_unit, const pkg::AdNetwork& network,
             double real_now) const;

 private:
  bool close_pressed_ = false;  // the press of the current pointer went down on the close button
};

}  // namespace app
