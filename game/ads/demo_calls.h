#pragma once
// The advert demonstration screen: its buttons show and remove the banner, ask for an interstitial and step
// between the first two scenes of the build.
#include "engine/scene/component.h"

namespace game {

class DemoCalls : public engine::Component {
  MALLCART_COMPONENT(DemoCalls)

 public:
  void ShowBanner();
  void HideBanner();
  void ShowInterstitial();
  void LoadNextScene();
  void LoadPrevScene();
};

}  // namespace game
