/*
 * Binds the level's component classes to the names under which data and scripts reach them. Each
 * add call ties a class to a type name, and the calls chained after it tie strings to member
 * pointers: field for data members, operation for methods. The level's behaviour lives in the
 * classes themselves; what is kept here is the contract between their members and the outside
 * names. The strings repeat the C++ member names letter for letter, odd spellings included, except
 * for LevelState's "phase", which calls phase_name.
 */
#include "level/level_types.h"

#include "level/bus_function.h"
#include "level/bus_properties.h"
#include "level/game_play_controller.h"
#include "level/game_play_sound_manager.h"
#include "level/game_play_ui_manager.h"
#include "level/hands.h"
#include "level/level_guide.h"
#include "level/level_manager.h"
#include "level/level_state.h"
#include "level/tyre_rotation.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/data/type_registry.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace busline {

// Adds to the registry it is given and keeps no state of its own. The compiler checks the member
// pointers but not the strings: renaming a member breaks the build here, while changing a string
// still compiles and cuts off whatever refers to the old name. Spellings such as "minuts" are
// therefore part of the contract. So is the case of the first letter, which varies:
// "OnClickHomeBtn" but "onClickRestartLevel".
void register_level_types(bl::TypeRegistry& registry) {
  registry.add<GamePlayController>("GamePlayController")
      .field("vehicles", &GamePlayController::vehicles)
      .field("currentVehicle", &GamePlayController::currentVehicle)
      .field("timeRemaining", &GamePlayController::timeRemaining)
      .field("minuts", &GamePlayController::minuts)
      .field("seconds", &GamePlayController::seconds)
      .operation("OnClickHomeBtn", &GamePlayController::OnClickHomeBtn)
      .operation("onClickRestartLevel", &GamePlayController::onClickRestartLevel)
      .operation("onClickNextLevelBtn", &GamePlayController::onClickNextLevelBtn)
      .operation("OnClickDoorOpenBtn", &GamePlayController::OnClickDoorOpenBtn)
      .operation("decreaseTimeRemaining", &GamePlayController::decreaseTimeRemaining);

  // Ours: the HUD's guidance (the next stop, the speed, the wheels in the zone) and the results' total.
  registry.add<LevelGuide>("LevelGuide")
      .field("stopText", &LevelGuide::stopText)
      .field("speedText", &LevelGuide::speedText)
      .field("wheelGuide", &LevelGuide::wheelGuide)
      .field("totalEarnedText", &LevelGuide::totalEarnedText);

  // Ours: the level's state, read by scripts as a word ("Paused").
  registry.add<LevelState>("LevelState").operation("phase", &LevelState::phase_name);

  // Just vehiclePos is exposed; a further member of LevelManager needs its own field call here
  // before data can name it.
  registry.add<LevelManager>("LevelManager").field("vehiclePos", &LevelManager::vehiclePos);

  // These four members are declared in StopBus, which BusFunction inherits. In C++ the type of a
  // pointer to an inherited member names the base class, even when it is written through the
  // derived one, so member_of restates each as a member of BusFunction to match the type being
  // registered. at_least(0) is chained straight after totalwaupoints, the count it bounds, so keep
  // the two together when adding fields.
  registry.add<BusFunction>("BusFunction")
      .field("totalwaupoints", bl::member_of<BusFunction>(&StopBus::totalwaupoints))
      .at_least(0)
      .field("waypoints", bl::member_of<BusFunction>(&StopBus::waypoints))
      .field("bookedSeat", bl::member_of<BusFunction>(&StopBus::bookedSeat))
      .field("door", bl::member_of<BusFunction>(&StopBus::door));

  // "Engine" has a capital while its neighbours start in lower case; the string follows the
  // member, so data has to use the same case.
  registry.add<BusProperties>("BusProperties")
      .field("speed", &BusProperties::speed)
      .field("steering", &BusProperties::steering)
      .field("performance", &BusProperties::performance)
      .field("Engine", &BusProperties::Engine)
      .field("busName", &BusProperties::busName);

  // speed is in degrees per second and is multiplied by the frame's delta time on each update, so
  // a new value takes effect from the next update. At the default of 50, a step of 0.02 s turns
  // the wheel by 1 degree.
  registry.add<TyreRotation>("TyreRotation").field("speed", &TyreRotation::speed);

  // The members that data fills in come first, then the methods that can be called by name.
  // Speeding up is split into two operations, PointerDownSpeedUp and pointerUpNormalSpeed, so a
  // control that uses one needs the other bound as well. The spellings "Penal" and "Oppt" belong
  // to the names.
  registry.add<GamePlayUIManager>("GamePlayUIManager")
      .field("parkingBar", &GamePlayUIManager::parkingBar)
      .field("errorText", &GamePlayUIManager::errorText)
      .field("timerText", &GamePlayUIManager::timerText)
      .field("levelNoText", &GamePlayUIManager::levelNoText)
      .field("gameFailedText", &GamePlayUIManager::gameFailedText)
      .field("doorBtn", &GamePlayUIManager::doorBtn)
      .field("speedUpbtn", &GamePlayUIManager::speedUpbtn)
      .field("nextLevelBtn", &GamePlayUIManager::nextLevelBtn)
      .field("pausePenal", &GamePlayUIManager::pausePenal)
      .field("gameCompletePenal", &GamePlayUIManager::gameCompletePenal)
      .field("objectivePenal", &GamePlayUIManager::objectivePenal)
      .field("btnContainer", &GamePlayUIManager::btnContainer)
      .field("steeringPenal", &GamePlayUIManager::steeringPenal)
      .field("gameFailedPenal", &GamePlayUIManager::gameFailedPenal)
      .field("timeBonusText", &GamePlayUIManager::timeBonusText)
      .field("levelBonusText", &GamePlayUIManager::levelBonusText)
      .field("cashText", &GamePlayUIManager::cashText)
      .operation("PointerDownSpeedUp", &GamePlayUIManager::PointerDownSpeedUp)
      .operation("pointerUpNormalSpeed", &GamePlayUIManager::pointerUpNormalSpeed)
      .operation("onClickPauseBtn", &GamePlayUIManager::onClickPauseBtn)
      .operation("onClickResumeBtn", &GamePlayUIManager::onClickResumeBtn)
      .operation("OnClickOkObjectiveBtn", &GamePlayUIManager::OnClickOkObjectiveBtn)
      .operation("onClickSteeringOpptionBtn", &GamePlayUIManager::onClickSteeringOpptionBtn)
      .operation("onSteeringModeChosen", &GamePlayUIManager::onSteeringModeChosen);

  // The two sounds are fields, while the horn and the button click are operations. There is no
  // operation here for the door sound, so it cannot be triggered by name through this type.
  registry.add<GamePlaySoundManager>("GamePlaySoundManager")
      .field("hornSound", &GamePlaySoundManager::hornSound)
      .field("doorSound", &GamePlaySoundManager::doorSound)
      .operation("onClickhornBtn", &GamePlaySoundManager::onClickhornBtn)
      // The level's Home, Restart and Next buttons click through it (their own calls leave the scene).
      .operation("button_click", &GamePlaySoundManager::button_click);

  // The type name is lower case, like the class. Each side has five targets: one without a number,
  // then 2 to 5. The default rotations and positions exist for the unnumbered, 3 and 5 sets alone,
  // so there is no default pose to name for 2 or 4. Those names are spelled "DefaulRot" but
  // "DefaultPos"; keep both as they are.
  registry.add<hands>("hands")
      .field("anim", &hands::anim)
      .field("ikWeightLeft1", &hands::ikWeightLeft1)
      .field("ikWeightRight1", &hands::ikWeightRight1)
      .field("cars", &hands::cars)
      .field("steeringWheel", &hands::steeringWheel)
      .field("leftIkTarget", &hands::leftIkTarget)
      .field("leftIkTarget2", &hands::leftIkTarget2)
      .field("leftIkTarget3", &hands::leftIkTarget3)
      .field("leftIkTarget4", &hands::leftIkTarget4)
      .field("leftIkTarget5", &hands::leftIkTarget5)
      .field("rightIkTarget", &hands::rightIkTarget)
      .field("rightIkTarget2", &hands::rightIkTarget2)
      .field("rightIkTarget3", &hands::rightIkTarget3)
      .field("rightIkTarget4", &hands::rightIkTarget4)
      .field("rightIkTarget5", &hands::rightIkTarget5)
      .field("hintLeft", &hands::hintLeft)
      .field("hintRight", &hands::hintRight)
      .field("steerangle", &hands::steerangle)
      .field("rightHandAngle", &hands::rightHandAngle)
      .field("leftHandAngle", &hands::leftHandAngle)
      .field("test", &hands::test)
      .field("rightHandDefaulRot", &hands::rightHandDefaulRot)
      .field("rightHandDefaultPos", &hands::rightHandDefaultPos)
      .field("leftHandDefaulRot", &hands::leftHandDefaulRot)
      .field("leftHandDefaultPos", &hands::leftHandDefaultPos)
      .field("rightHandDefaulRot3", &hands::rightHandDefaulRot3)
      .field("rightHandDefaultPos3", &hands::rightHandDefaultPos3)
      .field("leftHandDefaulRot3", &hands::leftHandDefaulRot3)
      .field("leftHandDefaultPos3", &hands::leftHandDefaultPos3)
      .field("rightHandDefaulRot5", &hands::rightHandDefaulRot5)
      .field("rightHandDefaultPos5", &hands::rightHandDefaultPos5)
      .field("leftHandDefaulRot5", &hands::leftHandDefaulRot5)
      .field("leftHandDefaultPos5", &hands::leftHandDefaultPos5)
      .field("isRight", &hands::isRight);
}

}  // namespace busline
