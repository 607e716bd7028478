#pragma once
// The gate and door machinery that BarrierDoorScript (a pair of door leaves) and BarrierScript_ (a gate arm)
// share: the same fields, trigger reactions, delayed close and pose sequences. The classes differ only in
// which sequences their reactions start and in the door leaves' skip test, which only BarrierDoorScript has.
//
// A pose sequence moves an object's local position (or, with isRotate, its local Euler angles) from one pose
// to another over `speed` seconds of game time. Several may drive one object at once; the last to end wins.
#include <glm/glm.hpp>

#include "engine/scene/component.h"

namespace game {

class BarrierBase : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> Barrier;
  engine::Ref<engine::SceneObject> Door;
  engine::Ref<engine::SceneObject> LeftDoor;
  engine::Ref<engine::SceneObject> RightDoor;
  bool isRotate = false;
  glm::vec3 FromLeftDoorPositions{0.0f};
  glm::vec3 ToLeftDoorPositions{0.0f};
  glm::vec3 FromLeftDoorRotations{0.0f};
  glm::vec3 ToLeftDoorRotations{0.0f};
  glm::vec3 FromRightDoorPositions{0.0f};
  glm::vec3 ToRightDoorPositions{0.0f};
  glm::vec3 FromRightDoorRotations{0.0f};
  glm::vec3 ToRightDoorRotations{0.0f};
  glm::vec3 FromBarrierRotations{0.0f};
  glm::vec3 ToBarrierRotations{0.0f};
  glm::vec3 FromBarrierPositions{0.0f};
  glm::vec3 ToBarrierPositions{0.0f};
  glm::vec3 FromDoorPositions{0.0f};
  glm::vec3 ToDoorPositions{0.0f};
  glm::vec3 FromDoorRotations{0.0f};
  glm::vec3 ToDoorRotations{0.0f};
  float speed = 1.0f;                // [s] of game time: the duration of every move
  float timeForDelayToClose = 1.7f;  // [s] of game time from a leave to the close
  float startTime = 0.0f;
  float journeyLength = 0.0f;
  float distCovered = 0.0f;
  float fracJourney = 0.0f;

  // Who opens a gate: the player on foot, the player's vehicle, or a traffic car's collider.
  static bool qualifies(const engine::SceneObject& other);

  void DelayForClose();

  engine::Sequence OpenLeftDoor();
  engine::Sequence CloseLeftDoor();
  engine::Sequence OpenRightDoor();
  engine::Sequence CloseRightDoor();
  engine::Sequence OpenBarrier();
  engine::Sequence CloseBarrier();
  engine::Sequence OpenDoor();
  engine::Sequence CloseDoor();
  engine::Sequence ObjectMeinHarkat(engine::Ref<engine::SceneObject> obj, bool izRotate,
                                    glm::vec3 FromObjRotations, glm::vec3 ToObjRotations,
                                    glm::vec3 FromObjPositions, glm::vec3 ToObjPositions);
  // The reverse of ObjectMeinHarkat: from the To values back to the From values.
  engine::Sequence ObjectMaeinBarkat(engine::Ref<engine::SceneObject> obj, bool izRotate,
                                     glm::vec3 FromObjRotations, glm::vec3 ToObjRotations,
                                     glm::vec3 FromObjPositions, glm::vec3 ToObjPositions);
  // Local position from oldValue to newValue over `duration` seconds of game time.
  engine::Sequence Move(engine::Ref<engine::SceneObject> obj, glm::vec3 oldValue, glm::vec3 newValue,
                        float duration);

  // Start the sequences of the same names (for buttons, events and calls by name).
  void StartOpenLeftDoor() { start_sequence(OpenLeftDoor()); }
  void StartCloseLeftDoor() { start_sequence(CloseLeftDoor()); }
  void StartOpenRightDoor() { start_sequence(OpenRightDoor()); }
  void StartCloseRightDoor() { start_sequence(CloseRightDoor()); }
  void StartOpenBarrier() { start_sequence(OpenBarrier()); }
  void StartCloseBarrier() { start_sequence(CloseBarrier()); }
  void StartOpenDoor() { start_sequence(OpenDoor()); }
  void StartCloseDoor() { start_sequence(CloseDoor()); }

  void on_sensor_enter(engine::SceneObject& other) override;
  void on_sensor_exit(engine::SceneObject& other) override;

 protected:
  virtual void start_open() = 0;
  virtual void start_close() = 0;
  // Door leaves in position mode skip a move whose end pose they already stand at.
  virtual bool leaves_skip_when_there() const = 0;
  // A pair of door leaves rather than a gate arm (for the world counters).
  virtual bool is_door() const = 0;

 private:
  engine::Sequence pose(engine::Ref<engine::SceneObject> obj, bool rotate, glm::vec3 from, glm::vec3 to,
                        bool skip_when_there);
  engine::Sequence leaf(engine::Ref<engine::SceneObject> obj, glm::vec3 from_rot, glm::vec3 to_rot,
                        glm::vec3 from_pos, glm::vec3 to_pos);
};

}  // namespace game
