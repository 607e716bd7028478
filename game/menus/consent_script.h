#pragma once
// ConsentScript: the first-run consent dialog (the first child of its object) with its privacy-policy and
// terms-of-use links. A yes is remembered under "IsFirstTime" and later starts pass straight on; a no is
// not. Either way the scene at nextSceneIndex of the scene list follows, and the analytics client is
// initialised on every start.
#include <cstdint>
#include <string>

#include "engine/scene/component.h"

namespace game {

// The publishers a build can be made for.
enum class Publisher : std::int32_t {
  None = 0,
  Larkmoor = 1,
  Fennick = 2,
  Tessaly = 3,
  Oxbrae = 4,
  Quillon = 5
};

const char* publisher_name(Publisher publisher);

class ConsentScript : public engine::Component {
  MALLCART_COMPONENT(ConsentScript)
 public:
  std::int32_t nextSceneIndex = 1;  // scene-list position of the scene after the dialog
  Publisher account = Publisher::None;
  // Opened by the two link buttons; left empty in the scene they take the build's configured addresses.
  std::string PrivacyPolicyLinkss;
  std::string TermsConditionsLinkss;
  // The publisher's own pages, filled from `account` on the first frame (as configured for None and
  // Quillon). Nothing opens them: the buttons keep to the two addresses above.
  std::string PrivacyPolicyLink;
  std::string TermConditionsLink;
  engine::Ref<engine::SceneObject> dialog;  // taken on the first frame: the first child of this object

  void on_create() override;
  void on_first_frame() override;

  void Yes();
  void No();
  void openPrivacyPolicy();
  void openTermPolicy();

 private:
  void load_next_scene();
};

}  // namespace game
