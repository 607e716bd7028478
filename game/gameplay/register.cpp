/*
 * Binds the gameplay components to the names by which scene data, buttons and delayed calls reach
 * them. Each add names a component type; the chained calls then tie strings to its members and
 * methods, and enum_field also lists the spelling of each value. The strings are separate from the
 * C++ names: renaming a member leaves its string as it was, while changing a string cuts off
 * whatever still uses the old one. Some operation names also occur as literals in the countdown
 * code, which schedules and cancels calls by them.
 */
#include "game/gameplay/register.h"

#include "engine/audio/sound_emitter.h"
#include "engine/behaviour/registry.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game/gameplay/game_manager.h"
#include "game/gameplay/level_stats.h"
#include "game/gameplay/passenger_script.h"
#include "game/gameplay/shopper_new_time.h"
#include "game/gameplay/shopper_time_wait_script.h"
#include "game/gameplay/time_counter.h"
#include "game/gameplay/time_handler.h"
#include "game/gameplay/play_sounds.h"
#include "game/gameplay/play_status_display.h"
#include "game/gameplay/timer.h"
#include "game/gameplay/ui_manager.h"
#include "game/gameplay/vehicle_parking_script.h"

namespace game {

// Working state such as shown_objective_, scene_timer_ and first_frame_done_ has no entry here; it
// is private, and its component sets it up while running.
void register_gameplay_components(engine::ComponentRegistry& r) {
  using G = GameManager;
  // PlayStatusDisplay reads levelStats, levelObj and objectiveCount together to choose the
  // instruction, and takes GameEconomy as the balance before the level's pay.
  // UpdateObjectiveWithAnim is also called directly by the fill waits when they end.
  r.add<G>("GameManager")
      .field("ConfiguredVehicles", &G::ConfiguredVehicles)
      .field("Levels", &G::Levels)
      .field("VehicleCamera", &G::VehicleCamera)
      .field("activeLevel", &G::activeLevel)
      .field("levelObj", &G::levelObj)
      .field("activeObjective", &G::activeObjective)
      .field("activePlayer", &G::activePlayer)
      .field("blast", &G::blast)
      .field("pauseButton", &G::pauseButton)
      .field("missionInstructionBox", &G::missionInstructionBox)
      .field("missionText", &G::missionText)
      .field("levelStats", &G::levelStats)
      .field("HealthSlider", &G::HealthSlider)
      .field("gameOver", &G::gameOver)
      .field("levelNo", &G::levelNo)
      .field("objectiveCount", &G::objectiveCount)
      .field("playerHealth", &G::playerHealth)
      .field("targetTime", &G::targetTime)
      .field("spawnPoints", &G::spawnPoints)
      .field("timerRef", &G::timerRef)
      .field("myAudio", &G::myAudio)
      .field("OnParkingPoints", &G::OnParkingPoints)
      .field("isParking", &G::isParking)
      .field("Civilian_1_Prefab", &G::Civilian_1_Prefab)
      .field("civilianDeathCount", &G::civilianDeathCount)
      .field("civilianHitCount", &G::civilianHitCount)
      .field("VehicleNumber", &G::VehicleNumber)
      .field("levelNumber", &G::levelNumber)
      .field("unlockLevels", &G::unlockLevels)
      .field("currentLevel", &G::currentLevel)
      .field("VehicleToDrive", &G::VehicleToDrive)
      .field("GameEconomy", &G::GameEconomy)
      .op("SetLevelData", &G::SetLevelData)
      .op("DeactiveMissionDialog", &G::DeactiveMissionDialog)
      .op("StartLevel", &G::StartLevel)
      .op("StartTimer", &G::StartTimer)
      .op("UpdateObjectiveWithAnim", &G::UpdateObjectiveWithAnim)
      .op("UpdateObjective", &G::UpdateObjective)
      .op("OnUpdateObjectiveCount", &G::OnUpdateObjectiveCount);

  using L = LevelStats;
  // Data only, with no operations. Two texts in inLevelsObjectives serve objective counts 1 and 2,
  // because count 0 shows missionText. The result line subtracts the clock's remainder from time,
  // so time has to match the seconds the clock started with for the time used to come out right.
  r.add<L>("LevelStats")
      .field("time", &L::time)
      .field("pointsToWin", &L::pointsToWin)
      .field("VehicleToDrive", &L::VehicleToDrive)
      .field("animScene", &L::animScene)
      .field("scenesTime", &L::scenesTime)
      .field("objectives", &L::objectives)
      .field("spawnPoints", &L::spawnPoints)
      .field("missionText", &L::missionText)
      .field("CutScenes", &L::CutScenes)
      .field("CutScenesTime", &L::CutScenesTime)
      .field("EndLevelCutScenes", &L::EndLevelCutScenes)
      .field("EndLevelCutScenesTime", &L::EndLevelCutScenesTime)
      .field("objCount", &L::objCount)
      .field("inLevelsObjectives", &L::inLevelsObjectives)
      .field("ParkingPoints", &L::ParkingPoints);

  // Each reference may be left unset, and on_frame skips it. That lets a copy on a dialog carry
  // just the result and record texts while another copy serves the HUD.
  r.add<PlayStatusDisplay>("PlayStatusDisplay")
      .field("levelText", &PlayStatusDisplay::levelText)
      .field("objectiveText", &PlayStatusDisplay::objectiveText)
      .field("speedText", &PlayStatusDisplay::speedText)
      .field("resultText", &PlayStatusDisplay::resultText)
      .field("recordText", &PlayStatusDisplay::recordText);

  // fillPitchRise is an amount on top of 1, not a rate like topPitch: its default of 0.8 stands
  // for a rate of 1.8 at a full fill.
  r.add<PlaySounds>("PlaySounds")
      .field("engineNote", &PlaySounds::engineNote)
      .field("parkingTone", &PlaySounds::parkingTone)
      .field("countdownTick", &PlaySounds::countdownTick)
      .field("hitSound", &PlaySounds::hitSound)
      .field("cart", &PlaySounds::cart)
      .field("idlePitch", &PlaySounds::idlePitch)
      .field("topPitch", &PlaySounds::topPitch)
      .field("idleVolume", &PlaySounds::idleVolume)
      .field("topVolume", &PlaySounds::topVolume)
      .field("fillPitchRise", &PlaySounds::fillPitchRise)
      .field("tickSeconds", &PlaySounds::tickSeconds)
      .field("lastTicksPitch", &PlaySounds::lastTicksPitch);

  // StartTimer is an operation name on several components here. Each binding belongs to its own
  // type, so the same string leads to a different method depending on the component it is used on.
  r.add<Timer>("Timer")
      .field("timeLeft", &Timer::timeLeft)
      .field("stop", &Timer::stop)
      .field("timerText", &Timer::timerText)
      .field("timeSlider", &Timer::timeSlider)
      .op("StartTimer", &Timer::StartTimer);

  using U = UIManager;
  // TimeCheckerImg is the indicator the fill waits hide when they complete. OnTimesUp has a second
  // route besides its name: the text and slider countdowns and TimeCounter call it directly.
  r.add<U>("UIManager")
      .field("Canvas", &U::Canvas)
      .field("timerRef", &U::timerRef)
      .field("ThirdPersonControls", &U::ThirdPersonControls)
      .field("GeneralUI", &U::GeneralUI)
      .field("ObjectiveDg", &U::ObjectiveDg)
      .field("VehicleControls", &U::VehicleControls)
      .field("PauseDg", &U::PauseDg)
      .field("CompleteDg", &U::CompleteDg)
      .field("FailDg", &U::FailDg)
      .field("TimesUpDg", &U::TimesUpDg)
      .field("AlertDg", &U::AlertDg)
      .field("PerformanceDg", &U::PerformanceDg)
      .field("ParkingBtn", &U::ParkingBtn)
      .field("TimeCheckerImg", &U::TimeCheckerImg)
      .field("TimeText", &U::TimeText)
      .field("ObjectiveDescText", &U::ObjectiveDescText)
      .field("GameEconomyText", &U::GameEconomyText)
      .op("OnComplete", &U::OnComplete)
      .op("OnFail", &U::OnFail)
      .op("OnTimesUp", &U::OnTimesUp)
      .op("OnPause", &U::OnPause)
      .op("OnFocusLost", &U::OnFocusLost)
      .op("OnResume", &U::OnResume)
      .op("OnRestart", &U::OnRestart)
      .op("OnNext", &U::OnNext)
      .op("OnHome", &U::OnHome)
      .op("OnOkButton", &U::OnOkButton);

  // Only references are bound; this component offers no operation to call by name.
  r.add<PassengerScript>("PassengerScript")
      .field("Passengers", &PassengerScript::Passengers)
      .field("Driver", &PassengerScript::Driver);

  // It has no fields or operations to bind, but the entry is still what makes the type known by
  // its name.
  r.add<VehicleParkingScript>("VehicleParkingScript");

  using S = ShopperTimeWaitScript;
  // The three CalculateTimefor strings must equal the literals in StartTime, which schedules by
  // them, and those used to cancel the count when it runs out. If they drift apart, the count has
  // no operation to reach. Setting isStart in the scene lets the count run without a StartTimer
  // call.
  r.add<S>("ShopperTimeWaitScript")
      .enum_field("SelectType", &S::SelectType,
                  {{"TimeText", TypeOfTimeBar::TimeText},
                   {"SliderBar", TypeOfTimeBar::SliderBar},
                   {"FillerImage", TypeOfTimeBar::FillerImage}})
      .field("timeText", &S::timeText)
      .field("TimerImageToFill", &S::TimerImageToFill)
      .field("sliderBar", &S::sliderBar)
      .field("timeValues", &S::timeValues)
      .field("timer", &S::timer)
      .field("um", &S::um)
      .field("isStart", &S::isStart)
      .op("StartTimer", &S::StartTimer)
      .op("StartTime", &S::StartTime)
      .op("CalculateTimeforText", &S::CalculateTimeforText)
      .op("CalculateTimeforSlider", &S::CalculateTimeforSlider)
      .op("CalculateTimeforFillerImg", &S::CalculateTimeforFillerImg);

  using H = TimeHandler;
  // This enum is nested in TimeHandler and separate from the one used above; it has no fill mode,
  // so only two spellings are listed. The two CalculateTimefor names match those above because
  // both components use the same helpers, which have the names written into them.
  r.add<H>("TimeHandler")
      .enum_field("SelectType", &H::SelectType,
                  {{"TimeText", H::TypeOfTimeBar::TimeText}, {"SliderBar", H::TypeOfTimeBar::SliderBar}})
      .field("timeText", &H::timeText)
      .field("sliderBar", &H::sliderBar)
      .field("timeValues", &H::timeValues)
      .field("timer", &H::timer)
      .field("um", &H::um)
      .field("isStart", &H::isStart)
      .op("StartTimer", &H::StartTimer)
      .op("StartTime", &H::StartTime)
      .op("CalculateTimeforText", &H::CalculateTimeforText)
      .op("CalculateTimeforSlider", &H::CalculateTimeforSlider);

  // Here StartTimer is the repeated step itself, not a switch that lets a count run; schedule()
  // asks for it by this string. A larger speed means fewer steps and a shorter wait.
  r.add<ShopperNewTime>("ShopperNewTime")
      .field("FillerTimeImg", &ShopperNewTime::FillerTimeImg)
      .field("speed", &ShopperNewTime::speed)
      .op("StartTimer", &ShopperNewTime::StartTimer);

  using C = TimeCounter;
  // isTimeRuns is static, shared by all counters, and has no entry. The count itself has no name
  // either, as on_enable starts it. The operations only change the numbers, and the next count
  // step acts on the result.
  r.add<C>("TimeCounter")
      .field("TimerText", &C::TimerText)
      .field("Minutes", &C::Minutes)
      .field("Seconds", &C::Seconds)
      .field("TimesUpDialog", &C::TimesUpDialog)
      .op("MinusMinute", &C::MinusMinute)
      .op("MinusSeconds", &C::MinusSeconds)
      .op("StopTimer", &C::StopTimer);
}

}  // namespace game
