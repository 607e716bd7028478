/*
 * Turns sensor events into timed movements of gates and doors. The entry of a qualifying object is
 * counted and calls start_open; its exit schedules DelayForClose, which calls start_close. The
 * derived class starts its Open and Close sequences there, and these run through the pose
 * coroutine, which interpolates between two configured values. No field records whether a barrier
 * is open.
 */
#include "game/world/barrier_base.h"

#include "engine/base/euler.h"
#include "engine/scene/world.h"
#include "game/world/world_counters.h"
#include "game/world/world_parts.h"

namespace game {

namespace {

void apply_pose(engine::SceneObject& o, bool rotate, glm::vec3 value) {
  if (rotate)
    o.set_local_rotation(engine::quat_from_euler_degrees(value));
  else
    o.set_local_position(value);
}

}  // namespace

// The player's forms are recognised by a tag on the object itself, a traffic car by a tag looked
// up through the parent.
bool BarrierBase::qualifies(const engine::SceneObject& other) {
  return other.has_tag("ThirdPersonPlayer") || other.has_tag("Player") || other.has_tag("VehiclePlayer") ||
         parent_has_tag(other, "TrafficVehicle");
}

void BarrierBase::on_sensor_enter(engine::SceneObject& other) {
  if (!qualifies(other)) return;
  // The counters are optional: without them the barrier still opens.
  if (WorldCounters* counted = world_counters(world())) {
    const bool by_traffic = mover_of(other) == Mover::traffic;
    // The reference picks one of four counters by kind of barrier and kind of mover. Every mover
    // that is not traffic goes to the player's side.
    int& openings = is_door()
                        ? (by_traffic ? counted->door_openings_by_traffic : counted->door_openings_by_player)
                        : (by_traffic ? counted->gate_openings_by_traffic : counted->gate_openings_by_player);
    ++openings;
  }
  start_open();
}

void BarrierBase::on_sensor_exit(engine::SceneObject& other) {
  // The call goes by name, so this string and the method must be renamed together.
  if (qualifies(other)) call_later("DelayForClose", timeForDelayToClose);
}

void BarrierBase::DelayForClose() { start_close(); }

// Writes one interpolated pose per frame until t reaches speed, which is a duration. With speed 2
// and frames of 0.5 it writes the fractions 0, 0.25, 0.5 and 0.75, then the end pose. A speed of
// zero skips the loop, so nothing is divided by zero and the object jumps to the end.
engine::Sequence BarrierBase::pose(engine::Ref<engine::SceneObject> obj, bool rotate, glm::vec3 from,
                                   glm::vec3 to, bool skip_when_there) {
  if (!obj) co_return;
  // The whole position, so leaves that slide along y or z are tested as well as those along x.
  if (skip_when_there && !rotate && obj->local_position() == to) co_return;
  double t = 0.0;
  while (t < speed) {
    apply_pose(*obj, rotate, glm::mix(from, to, static_cast<float>(t / speed)));
    co_await engine::next_frame();
    // The object may have gone during the wait, so the reference is tested again before the next
    // write.
    if (!obj) co_return;
    // A delta of zero leaves t unchanged, so a stopped game clock holds the object in mid-move.
    t += world().clock().delta;
  }
  // The loop ends before the fraction 1 is written. This write makes the end exact, which the
  // equality test above needs in order to recognise a leaf that has already arrived.
  apply_pose(*obj, rotate, to);
}

// An ordinary function, not a coroutine: isRotate and the poses are read when the sequence is
// created and passed on by value, so later changes to those fields do not reach a running move.
// The field speed, however, is read on each pass of the loop in pose.
engine::Sequence BarrierBase::leaf(engine::Ref<engine::SceneObject> obj, glm::vec3 from_rot, glm::vec3 to_rot,
                                   glm::vec3 from_pos, glm::vec3 to_pos) {
  return isRotate ? pose(obj, true, from_rot, to_rot, false)
                  : pose(obj, false, from_pos, to_pos, leaves_skip_when_there());
}

engine::Sequence BarrierBase::OpenLeftDoor() {
  return leaf(LeftDoor, FromLeftDoorRotations, ToLeftDoorRotations, FromLeftDoorPositions,
              ToLeftDoorPositions);
}
// Closing is the opening move with From and To swapped, so one pair of values describes both
// directions.
engine::Sequence BarrierBase::CloseLeftDoor() {
  return leaf(LeftDoor, ToLeftDoorRotations, FromLeftDoorRotations, ToLeftDoorPositions,
              FromLeftDoorPositions);
}
engine::Sequence BarrierBase::OpenRightDoor() {
  return leaf(RightDoor, FromRightDoorRotations, ToRightDoorRotations, FromRightDoorPositions,
              ToRightDoorPositions);
}
engine::Sequence BarrierBase::CloseRightDoor() {
  return leaf(RightDoor, ToRightDoorRotations, FromRightDoorRotations, ToRightDoorPositions,
              FromRightDoorPositions);
}
engine::Sequence BarrierBase::OpenBarrier() {
  return isRotate ? pose(Barrier, true, FromBarrierRotations, ToBarrierRotations, false)
                  : pose(Barrier, false, FromBarrierPositions, ToBarrierPositions, false);
}
engine::Sequence BarrierBase::CloseBarrier() {
  return isRotate ? pose(Barrier, true, ToBarrierRotations, FromBarrierRotations, false)
                  : pose(Barrier, false, ToBarrierPositions, FromBarrierPositions, false);
}
engine::Sequence BarrierBase::OpenDoor() {
  return isRotate ? pose(Door, true, FromDoorRotations, ToDoorRotations, false)
                  : pose(Door, false, FromDoorPositions, ToDoorPositions, false);
}
engine::Sequence BarrierBase::CloseDoor() {
  return isRotate ? pose(Door, true, ToDoorRotations, FromDoorRotations, false)
                  : pose(Door, false, ToDoorPositions, FromDoorPositions, false);
}

// The caller supplies the object, the mode and the poses in place of the fields, but the duration
// still comes from speed.
engine::Sequence BarrierBase::ObjectMeinHarkat(engine::Ref<engine::SceneObject> obj, bool izRotate,
                                               glm::vec3 FromObjRotations, glm::vec3 ToObjRotations,
                                               glm::vec3 FromObjPositions, glm::vec3 ToObjPositions) {
  return izRotate ? pose(obj, true, FromObjRotations, ToObjRotations, false)
                  : pose(obj, false, FromObjPositions, ToObjPositions, false);
}

engine::Sequence BarrierBase::ObjectMaeinBarkat(engine::Ref<engine::SceneObject> obj, bool izRotate,
                                                glm::vec3 FromObjRotations, glm::vec3 ToObjRotations,
                                                glm::vec3 FromObjPositions, glm::vec3 ToObjPositions) {
  return izRotate ? pose(obj, true, ToObjRotations, FromObjRotations, false)
                  : pose(obj, false, ToObjPositions, FromObjPositions, false);
}

// Like pose for positions, but the duration is a parameter, fixed for the whole move. Zero or less
// goes straight to newValue.
engine::Sequence BarrierBase::Move(engine::Ref<engine::SceneObject> obj, glm::vec3 oldValue,
                                   glm::vec3 newValue, float duration) {
  if (!obj) co_return;
  double t = 0.0;
  while (t < duration) {
    obj->set_local_position(glm::mix(oldValue, newValue, static_cast<float>(t / duration)));
    co_await engine::next_frame();
    if (!obj) co_return;
    t += world().clock().delta;
  }
  obj->set_local_position(newValue);
}

}  // namespace game
