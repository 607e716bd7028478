/*
 * Ties the mall behaviours and their members to the strings by which the component registry knows
 * them. register_world_components builds one chain per class, where field takes a pointer to a
 * data member and op a pointer to a method. The two barrier classes share the members of
 * BarrierBase, so add_barrier holds that list once and as_own adapts its pointers. Strings and C++
 * names are separate: after renaming a member the string can stay, while a changed string must
 * also change wherever it is used, as in the call_later calls of TextureOffsetMoving.
 */
#include "game/world/register.h"

#include "engine/anim/animator.h"
#include "engine/audio/sound_emitter.h"
#include "engine/behaviour/registry.h"
#include "engine/nav/nav_agent.h"
#include "engine/render/model.h"
#include "game/world/ambience_manager_script.h"
#include "game/world/auto_rotate.h"
#include "game/world/barrier_door_script.h"
#include "game/world/barrier_script.h"
#include "game/world/civilian_behaviour_script.h"
#include "game/world/civilian_collision_detector.h"
#include "game/world/civilian_test_script.h"
#include "game/world/civilians_point_script.h"
#include "game/world/ik_script.h"
#include "game/world/mesh_combiner.h"
#include "game/world/texture_offset_moving.h"
#include "game/world/traffic_car_scripts.h"
#include "game/world/vehicle_detector_script.h"

namespace game {

namespace {

// The shared members seen as members of the concrete class, which the registry's builder expects.
template <class T, class F>
F T::*as_own(F BarrierBase::*member) {
  // The language converts a pointer to a base member into a pointer to a derived member
  // implicitly, so no cast is needed. For speed, float BarrierBase::* becomes float
  // BarrierDoorScript::*. F can also be a function type, which is why the same helper serves the
  // op entries below.
  return member;
}

// T must derive from BarrierBase, or the conversion in as_own does not compile. The name is passed
// separately because a template cannot get the class name as a string from T.
template <class T>
void add_barrier(engine::ComponentRegistry& r, const char* name) {
  // Writing &T::speed would not help here: for an inherited member that expression still has the
  // type of a BarrierBase pointer, so each entry goes through as_own. The open and close
  // operations drop the Start of their methods, so "OpenDoor" runs StartOpenDoor, while
  // DelayForClose keeps its name. A member added to BarrierBase needs one entry here to reach both
  // barrier classes.
  r.add<T>(name)
      .field("Barrier", as_own<T>(&BarrierBase::Barrier))
      .field("Door", as_own<T>(&BarrierBase::Door))
      .field("LeftDoor", as_own<T>(&BarrierBase::LeftDoor))
      .field("RightDoor", as_own<T>(&BarrierBase::RightDoor))
      .field("isRotate", as_own<T>(&BarrierBase::isRotate))
      .field("FromLeftDoorPositions", as_own<T>(&BarrierBase::FromLeftDoorPositions))
      .field("ToLeftDoorPositions", as_own<T>(&BarrierBase::ToLeftDoorPositions))
      .field("FromLeftDoorRotations", as_own<T>(&BarrierBase::FromLeftDoorRotations))
      .field("ToLeftDoorRotations", as_own<T>(&BarrierBase::ToLeftDoorRotations))
      .field("FromRightDoorPositions", as_own<T>(&BarrierBase::FromRightDoorPositions))
      .field("ToRightDoorPositions", as_own<T>(&BarrierBase::ToRightDoorPositions))
      .field("FromRightDoorRotations", as_own<T>(&BarrierBase::FromRightDoorRotations))
      .field("ToRightDoorRotations", as_own<T>(&BarrierBase::ToRightDoorRotations))
      .field("FromBarrierRotations", as_own<T>(&BarrierBase::FromBarrierRotations))
      .field("ToBarrierRotations", as_own<T>(&BarrierBase::ToBarrierRotations))
      .field("FromBarrierPositions", as_own<T>(&BarrierBase::FromBarrierPositions))
      .field("ToBarrierPositions", as_own<T>(&BarrierBase::ToBarrierPositions))
      .field("FromDoorPositions", as_own<T>(&BarrierBase::FromDoorPositions))
      .field("ToDoorPositions", as_own<T>(&BarrierBase::ToDoorPositions))
      .field("FromDoorRotations", as_own<T>(&BarrierBase::FromDoorRotations))
      .field("ToDoorRotations", as_own<T>(&BarrierBase::ToDoorRotations))
      .field("speed", as_own<T>(&BarrierBase::speed))
      .field("timeForDelayToClose", as_own<T>(&BarrierBase::timeForDelayToClose))
      .field("startTime", as_own<T>(&BarrierBase::startTime))
      .field("journeyLength", as_own<T>(&BarrierBase::journeyLength))
      .field("distCovered", as_own<T>(&BarrierBase::distCovered))
      .field("fracJourney", as_own<T>(&BarrierBase::fracJourney))
      .op("DelayForClose", as_own<T>(&BarrierBase::DelayForClose))
      .op("OpenLeftDoor", as_own<T>(&BarrierBase::StartOpenLeftDoor))
      .op("CloseLeftDoor", as_own<T>(&BarrierBase::StartCloseLeftDoor))
      .op("OpenRightDoor", as_own<T>(&BarrierBase::StartOpenRightDoor))
      .op("CloseRightDoor", as_own<T>(&BarrierBase::StartCloseRightDoor))
      .op("OpenBarrier", as_own<T>(&BarrierBase::StartOpenBarrier))
      .op("CloseBarrier", as_own<T>(&BarrierBase::StartCloseBarrier))
      .op("OpenDoor", as_own<T>(&BarrierBase::StartOpenDoor))
      .op("CloseDoor", as_own<T>(&BarrierBase::StartCloseDoor));
}

}  // namespace

// Each class appears once, with its own chain, and the calls do not use each other's results. A
// new behaviour needs its header included above and a chain here.
void register_world_components(engine::ComponentRegistry& r) {
  // isWalkTrue is also an operation of CivilianCollisionDetector below. Each entry is bound to its
  // own class, so the equal strings lead to different methods.
  r.add<CivilianBehaviourScript>("CivilianBehaviourScript")
      .op("isWalkTrue", &CivilianBehaviourScript::isWalkTrue);

  // The three fields and the two operations belong together on one class; the registered strings
  // match the member names exactly, including their capitals.
  r.add<CivilianCollisionDetector>("CivilianCollisionDetector")
      .field("CivilianAnimator", &CivilianCollisionDetector::CivilianAnimator)
      .field("ParentAnimatorController", &CivilianCollisionDetector::ParentAnimatorController)
      .field("ParentNavmeshAgent", &CivilianCollisionDetector::ParentNavmeshAgent)
      .op("isRunTrue", &CivilianCollisionDetector::isRunTrue)
      .op("isWalkTrue", &CivilianCollisionDetector::isWalkTrue);

  // FromWalkToIdle needs no op entry, because on_sensor_enter starts the sequence by calling it
  // directly and not by name. The one field is the wait that sequence reads, so a value set on the
  // scene object replaces the default of 3 seconds.
  r.add<VehicleDetectorScript>("VehicleDetectorScript")
      .field("timeToStopInIdle", &VehicleDetectorScript::timeToStopInIdle);

  // Both operations are listed with the data members, so they can be reached by name as well as
  // called from C++.
  r.add<CiviliansPointScript>("CiviliansPointScript")
      .field("destinationPoints", &CiviliansPointScript::destinationPoints)
      .field("CivilianNavmeshAgent", &CiviliansPointScript::CivilianNavmeshAgent)
      .field("CivilianAnimator", &CiviliansPointScript::CivilianAnimator)
      .field("distanceBetweenplayerAndPoint", &CiviliansPointScript::distanceBetweenplayerAndPoint)
      .field("destinationPointsCount", &CiviliansPointScript::destinationPointsCount)
      .field("updateController", &CiviliansPointScript::updateController)
      .field("listLength", &CiviliansPointScript::listLength)
      .field("Destinations", &CiviliansPointScript::Destinations)
      .field("speed", &CiviliansPointScript::speed)
      .field("destinCount", &CiviliansPointScript::destinCount)
      .field("step", &CiviliansPointScript::step)
      .field("dist", &CiviliansPointScript::dist)
      .field("funcCall", &CiviliansPointScript::funcCall)
      .op("SetDestinPoints", &CiviliansPointScript::SetDestinPoints)
      .op("MoveTowardsDestin", &CiviliansPointScript::MoveTowardsDestin);

  // The method TimeScaleZero is registered as an operation, the other four entries as data.
  r.add<CivilianTestScript>("CivilianTestScript")
      .field("MoveInDirection", &CivilianTestScript::MoveInDirection)
      .field("ignoreTimescale", &CivilianTestScript::ignoreTimescale)
      .field("m_LastRealTime", &CivilianTestScript::m_LastRealTime)
      .field("speed", &CivilianTestScript::speed)
      .op("TimeScaleZero", &CivilianTestScript::TimeScaleZero);

  // There is nothing to set per car: the resume delay is a compile-time constant of the class, and
  // the path mover is looked up from the parent object whenever it is needed.
  r.add<TrafficCarScripts>("TrafficCarScripts");

  // The template argument is written out because add_barrier has no parameter from which T could
  // be deduced.
  add_barrier<BarrierDoorScript>(r, "BarrierDoorScript");
  // The trailing underscore is part of the registered string as well as of the class name.
  add_barrier<BarrierScript_>(r, "BarrierScript_");

  // on_frame passes the string "fromPositiveToNegative" to call_later, so that op entry must keep
  // exactly this spelling. A value given for Rmaterial does not last, since on_first_frame
  // replaces it with the Model of the component's own object. fromPositiv and fromNegativ are the
  // starting state of switching mode. The private step and warn_ are not registered.
  r.add<TextureOffsetMoving>("TextureOffsetMoving")
      .field("switchFromPositiveToNegative", &TextureOffsetMoving::switchFromPositiveToNegative)
      .field("DirectionPositive", &TextureOffsetMoving::DirectionPositive)
      .field("OffSetX", &TextureOffsetMoving::OffSetX)
      .field("OffSetY", &TextureOffsetMoving::OffSetY)
      .field("timeForSwitchFromPosToNeg", &TextureOffsetMoving::timeForSwitchFromPosToNeg)
      .field("timeForSwitchFromNegToPos", &TextureOffsetMoving::timeForSwitchFromNegToPos)
      .field("speed", &TextureOffsetMoving::speed)
      .field("Rmaterial", &TextureOffsetMoving::Rmaterial)
      .field("fromPositiv", &TextureOffsetMoving::fromPositiv)
      .field("fromNegativ", &TextureOffsetMoving::fromNegativ)
      .op("fromPositiveToNegative", &TextureOffsetMoving::fromPositiveToNegative)
      .op("fromNegativeToPositive", &TextureOffsetMoving::fromNegativeToPositive);

  // The switch AutoRotateScrippt is one value for the whole game, not a field of a scene object.
  r.add<AutoRotate>("AutoRotate")
      .field("rotation", &AutoRotate::rotation)
      .enum_field("space", &AutoRotate::space, {{"world", RotateSpace::World}, {"self", RotateSpace::Self}})
      .field("speed", &AutoRotate::speed);

  // All entries here are data; the class registers no operation, so none of its methods can be
  // reached by name through this chain.
  r.add<AmbienceManagerScript>("AmbienceManagerScript")
      .field("GameObjectInsideAmbienceName", &AmbienceManagerScript::GameObjectInsideAmbienceName)
      .field("GameObjectOutsideAmbienceName", &AmbienceManagerScript::GameObjectOutsideAmbienceName)
      .field("AmbienceMallSoundObject", &AmbienceManagerScript::AmbienceMallSoundObject)
      .field("AmbienceMallAudioClip", &AmbienceManagerScript::AmbienceMallAudioClip)
      .field("AmbienceMall", &AmbienceManagerScript::AmbienceMall)
      .field("GamePlayBGAudioSource", &AmbienceManagerScript::GamePlayBGAudioSource);

  // No fields: the combiner takes its input from its own object and the active objects below it.
  r.add<MeshCombiner>("MeshCombiner");

  // on_pose_pass is registered although it does not override a Component method, unlike
  // on_first_frame, which needs no entry. The three target objects and the animator are references
  // to be filled from the scene, and ikActive starts as false unless it is set.
  r.add<IK_Script>("IK_Script")
      .field("animator", &IK_Script::animator)
      .field("ikActive", &IK_Script::ikActive)
      .field("rightHandObj", &IK_Script::rightHandObj)
      .field("leftHandObj", &IK_Script::leftHandObj)
      .field("lookObj", &IK_Script::lookObj)
      .op("on_pose_pass", &IK_Script::on_pose_pass);
}

}  // namespace game
