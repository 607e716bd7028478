/*
 * Steers a character's gaze and hands towards scene objects from within the animator's pose pass.
 * The first frame finds the animator on the same object and registers on_pose_pass with it; each
 * pass then sets targets at full weight or, with ikActive off, returns the weights to zero.
 */
#include "game/world/ik_script.h"

#include "engine/anim/animator.h"

namespace game {

void IK_Script::on_first_frame() {
  animator = engine::Ref<engine::Animator>(find_component<engine::Animator>());
  if (animator) animator->add_pose_pass(*this, [this](engine::Animator&) { on_pose_pass(); });
}

void IK_Script::on_pose_pass() {
  engine::Animator* a = animator.get();
  if (!a) return;
  using engine::IkHand;
  if (ikActive) {
    if (lookObj) {
      a->set_gaze_weight(1.0f);
      a->set_gaze_target(lookObj->position());
    }
    for (auto [hand, target] :
         {std::pair{IkHand::Right, rightHandObj.get()}, std::pair{IkHand::Left, leftHandObj.get()}}) {
      // The hands are independent: one without a target is skipped and the other is still placed.
      if (!target) continue;
      a->set_hand_target_weight(hand, 1.0f);
      a->set_hand_rotation_weight(hand, 1.0f);
      a->set_hand_target(hand, target->position());
      a->set_hand_rotation(hand, target->rotation());
    }
    return;
  }
  // Both hands: a hand left at weight 1 would stay pinned to wherever its target last was.
  for (IkHand hand : {IkHand::Right, IkHand::Left}) {
    a->set_hand_target_weight(hand, 0.0f);
    a->set_hand_rotation_weight(hand, 0.0f);
  }
  a->set_gaze_weight(0.0f);
}

}  // namespace game
