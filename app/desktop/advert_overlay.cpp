/*
 * Draws the sandbox network's adverts with ImGui and takes the input that belongs to them. Both
 * halves get their shapes from the same rectangle helpers, so what is painted and what can be
 * pressed agree. All layout is in interface units; painting multiplies by the window's scale as
 * the last step. The network holds which adverts are up, and the overlay itself remembers only
 * whether the last press landed on the close button.
 */
#include "app/desktop/advert_overlay.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "engine/scene/input.h"
#include "packages/adnet/ad_network.h"

namespace app {
namespace {

using engine::UiBox;

// The whole interface screen, whatever shape the window gives it.
UiBox screen() { return {{0.0f, 0.0f}, engine::interface_screen()}; }
// The box is 80 units square, 24 from the top and right edges (104 = 80 + 24), so it follows the
// right edge of a wider window.
UiBox close_button_rect() { return {{engine::interface_screen().x - 104.0f, 24.0f}, {80.0f, 80.0f}}; }
// The advert card is laid out on the design screen and kept in the middle of a wider or taller one.
glm::vec2 card_shift() { return (engine::interface_screen() - engine::kInterfaceScreen) * 0.5f; }

// Centred across the screen and flush with its top or bottom. A 320 x 50 dp banner becomes 480 x
// 75 units; at the bottom of a 1280 x 720 screen its corner is at (400, 645).
UiBox banner_rect(const pkg::VisibleBanner& banner) {
  const glm::vec2 size = glm::vec2(float(banner.size.width), float(banner.size.height)) * AdvertOverlay::kUnitsPerDp;
  const UiBox kScreen = screen();
  const float x = (kScreen.size.x - size.x) * 0.5f;
  const float y = banner.position == pkg::BannerPosition::Top ? 0.0f : kScreen.size.y - size.y;
  return {{x, y}, size};
}

ImVec2 px(glm::vec2 v, glm::vec2 scale) { return {v.x * scale.x, v.y * scale.y}; }

// One line of text centred on `centre` (interface units), `size` interface units high.
void centred_text(ImDrawList& list, ImFont* font, glm::vec2 scale, glm::vec2 centre, float size, ImU32 colour,
                  const std::string& text) {
  if (!font || text.empty()) return;
  // Only the vertical scale sets the text size, so letters keep their proportions if the two
  // scales differ.
  const float pixels = size * scale.y;
  const ImVec2 extent = font->CalcTextSizeA(pixels, FLT_MAX, 0.0f, text.c_str());
  const ImVec2 at = px(centre, scale);
  // ImGui places text by its top left corner, hence the half extents; rounding to whole pixels
  // keeps the letters sharp.
  list.AddText(font, pixels, ImVec2(std::round(at.x - extent.x * 0.5f), std::round(at.y - extent.y * 0.5f)), colour,
               text.c_str());
}

const char* kind_title(pkg::AdKind kind) {
  switch (kind) {
    case pkg::AdKind::Interstitial: return "Advert";
    case pkg::AdKind::RewardedVideo: return "Rewarded video";
    case pkg::AdKind::Banner: return "Banner";
  }
  // Reached only by a value outside the enumerators.
  return "Advert";
}

}  // namespace

std::optional<UiBox> AdvertOverlay::close_button(const pkg::AdNetwork& network) {
  if (!network.shown_advert()) return std::nullopt;
  return close_button_rect();
}

void AdvertOverlay::filter_input(engine::Input& input, pkg::AdNetwork& network) {
  const UiBox kCloseButton = close_button_rect();
  const bool shown = network.shown_advert().has_value();
  if (shown && input.back_pressed()) {
    // Order matters for the flag too: clearing it with the advert keeps an old press from counting
    // towards closing the next one.
    input.swallow_key(engine::Key::Escape);  // the game must not see the back key the advert took
    network.close_shown_advert();
    close_pressed_ = false;
    return;
  }
  std::vector<UiBox> banners;
  for (const pkg::VisibleBanner& b : network.visible_banners()) banners.push_back(banner_rect(b));
  std::vector<engine::PointerEvent> kept;
  // The events are taken out of the input, sorted, and those for the game pushed back below in
  // their old order. The network is asked again for each event, because a release may close the
  // advert halfway through the list.
  for (const engine::PointerEvent& e : input.take_pointer_events()) {
    const bool down = e.kind == engine::PointerEvent::Kind::Down;
    // Releases always reach the game too: a pedal held when an advert came up must let go (a release
    // without a press of its own does nothing there).
    if (network.shown_advert()) {
      if (down) {
        // A press elsewhere clears the flag, and the release must be on the button as well.
        // Pressing the button, sliding off and letting go therefore leaves the advert open.
        close_pressed_ = kCloseButton.contains(e.position);
        continue;
      }
      if (close_pressed_ && kCloseButton.contains(e.position)) network.close_shown_advert();
      close_pressed_ = false;
      kept.push_back(e);
      continue;
    }
    const bool on_banner =
        std::any_of(banners.begin(), banners.end(), [&](const UiBox& r) { return r.contains(e.position); });
    // A banner takes only the press; a release over it still goes to the game.
    if (on_banner && down) continue;
    kept.push_back(e);
  }
  for (const engine::PointerEvent& e : kept) input.push_pointer(e);
}

void AdvertOverlay::paint(ImDrawList& list, InterfaceFonts fonts, glm::vec2 scale, const pkg::AdNetwork& network,
                          double real_now) const {
  // Without a bold font the regular one stands in; with neither, centred_text draws nothing.
  ImFont* bold = fonts.bold ? fonts.bold : fonts.regular;
  for (const pkg::VisibleBanner& banner : network.visible_banners()) {
    const UiBox r = banner_rect(banner);
    list.AddRectFilled(px(r.min, scale), px(r.max(), scale), IM_COL32(255, 214, 64, 255));
    list.AddRect(px(r.min, scale), px(r.max(), scale), IM_COL32(120, 80, 0, 255), 0.0f, 0, 2.0f);
    // Sizes are fractions of the strip: at 75 units high the title is 25.5 units tall, centred
    // 11.25 above the middle.
    centred_text(list, bold, scale, r.center() - glm::vec2(0, r.size.y * 0.15f), r.size.y * 0.34f,
                 IM_COL32(40, 30, 10, 255), "Ride the Deluxe cart today!");
    centred_text(list, fonts.regular, scale, r.center() + glm::vec2(0, r.size.y * 0.25f), r.size.y * 0.2f,
                 IM_COL32(80, 60, 20, 255), "Advert");
  }

  const auto& shown = network.shown_advert();
  if (!shown) return;
  const UiBox kScreen = screen();
  const glm::vec2 shift = card_shift();
  // Opaque and full screen, so it hides the game and the banners drawn before it.
  list.AddRectFilled(px(kScreen.min, scale), px(kScreen.max(), scale), IM_COL32(18, 24, 40, 255));
  // On a 1280 x 720 screen the shift is zero and the card is centred on (640, 360). The texts
  // below add the same shift to stay on it.
  const UiBox card{glm::vec2(240.0f, 150.0f) + shift, {800.0f, 420.0f}};
  list.AddRectFilled(px(card.min, scale), px(card.max(), scale), IM_COL32(44, 120, 200, 255), 28.0f * scale.y);
  centred_text(list, bold, scale, glm::vec2(640.0f, 240.0f) + shift, 64.0f, IM_COL32(255, 255, 255, 255), "MALLCART DELUXE");
  centred_text(list, fonts.regular, scale, glm::vec2(640.0f, 320.0f) + shift, 30.0f, IM_COL32(230, 240, 255, 255),
               "Faster carts, bigger malls. Coming soon.");
  // The network's unit names are ours, not the player's: only the kind of advert is shown.
  std::string footer = kind_title(shown->kind);
  if (shown->kind == pkg::AdKind::RewardedVideo) {
    // Rounded up, so 1.8 seconds left reads "2 s" and the count does not show 0 while there is
    // still time to wait.
    const double left = network.config().sandbox.reward_after_seconds - (real_now - shown->shown_at);
    footer += left > 0.0 ? " \xc2\xb7 reward in " + std::to_string(int(std::ceil(left))) + " s"
                         : std::string(" \xc2\xb7 reward earned");
  }
  centred_text(list, fonts.regular, scale, glm::vec2(640.0f, 500.0f) + shift, 24.0f, IM_COL32(200, 215, 235, 255), footer);

  const UiBox x = close_button_rect();
  // The circle has a radius of 40 units inside the 80-unit box; the box's corners also count as
  // the button.
  list.AddCircleFilled(px(x.center(), scale), x.size.y * 0.5f * scale.y, IM_COL32(240, 240, 240, 255), 32);
  // The cross runs from 30% to 70% of the box, 24 to 56 units in from its corner.
  const glm::vec2 a = x.min + x.size * 0.3f, b = x.max() - x.size * 0.3f;
  const ImU32 ink = IM_COL32(30, 30, 30, 255);
  list.AddLine(px(a, scale), px(b, scale), ink, 6.0f * scale.y);
  list.AddLine(px({a.x, b.y}, scale), px({b.x, a.y}, scale), ink, 6.0f * scale.y);
}

}  // namespace app
