#pragma once
// IK_Script: while ikActive, a character's hands follow two target objects and its gaze a third, set in every
// inverse-kinematics pass of its Animator. Turning it off releases both hands and the gaze.
#include "engine/scene/component.h"

namespace engine {
class Animator;
}

namespace game {

class IK_Script : public engine::Component {
  MALLCART_COMPONENT(IK_Script)
 public:
  engine::Ref<engine::Animator> animator;
  bool ikActive = false;
  engine::Ref<engine::SceneObject> rightHandObj;
  engine::Ref<engine::SceneObject> leftHandObj;
  engine::Ref<engine::SceneObject> lookObj;

  // One IK pass; the Animator calls it while this component is active.
  void on_pose_pass();

  void on_first_frame() override;
};

}  // namespace game
