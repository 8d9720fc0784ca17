#include "stops/parking_controller.h"

#include "level/bus_function.h"
#include "level/game_play_sound_manager.h"
#include "level/game_play_ui_manager.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/physics/rigid_body.h"
#include "platform/ui/button.h"
#include "ads/ads_manager.h"
#include "level/game_play_controller.h"
#include "level/level_state.h"
#include "platform/ui/text.h"
#include "progress/progress.h"
#include "stops/drop_parking.h"
#include "stops/move_animator.h"
#include "stops/pick_parking.h"

void set_bus_door(bool open) {
  BusFunction* bus = BusFunction::Instance();
  bl::Object* door = bus ? bus->door.get() : nullptr;
  if (auto* anim = door ? door->get_component<bl::Animator>() : nullptr) {
    anim->SetBool("OpenDoor", open);
    anim->SetInteger("Direction", open ? 1 : -1);
  }
}

void set_bus_frozen(bool frozen) {
  BusFunction* bus = BusFunction::Instance();
  if (auto* body = bus ? bus->object().get_component<bl::RigidBody>() : nullptr) body->set_kinematic(frozen);
}

void ParkingController::start() {
  for (const auto& child : object().children())
    if (child->compare_tag("PickParkingPoints")) ++pickParkingPoints;
  parkingPointActive();
}

void ParkingController::parkingPointActive() {
  if (static_cast<std::size_t>(currntParkingPointCounter) < object().child_count())
    object().child(static_cast<std::size_t>(currntParkingPointCounter)).set_active(true);
  else
    GameComplete = true;
}

void ParkingController::onclickDoorOpen() {
  auto current = [&]() -> bl::Object* {
    std::size_t i = static_cast<std::size_t>(currntParkingPointCounter);
    return i < object().child_count() ? &object().child(i) : nullptr;
  };
  if (doorOpenForPickPassangers) {
    bl::Object* zone = current();
    if (auto* pick = zone ? zone->get_component<PickParking>() : nullptr) pick->passangersStartMoving();
    set_bus_door(true);
    set_bus_frozen(true);
  }
  if (dooropenForDropPassangers) {
    bl::Object* zone = current();
    if (auto* drop = zone ? zone->get_component<DropParking>() : nullptr) drop->startMoving();
    set_bus_door(true);
    set_bus_frozen(true);
  }
  if (GamePlayUIManager* ui = GamePlayUIManager::Instance())
    if (bl::Button* door = ui->doorBtn.get()) door->object().set_active(false);

  // A stop at which nobody walks (a share of 0, nobody on board) would leave the bus frozen with its door
  // open until the clock ran out: it is done at once instead.
  if (doorOpenForPickPassangers && noOfPickPassangers == 0) finish_boarding();
  if (dooropenForDropPassangers && totalpassangerInBus == 0) finish_alighting(nullptr);
}

void ParkingController::walker_arrived(MoveAnimator* driver) {
  if (doorOpenForPickPassangers) {
    ++passangerCounter;
    if (passangerCounter == noOfPickPassangers) finish_boarding();
  }
  if (dooropenForDropPassangers) {
    ++passangerCounter;
    if (passangerCounter == totalpassangerInBus) finish_alighting(driver);
  }
}

void ParkingController::finish_boarding() {
  passangerCounter = 0;
  doorOpenForPickPassangers = false;
  close_stop();
}

void ParkingController::finish_alighting(MoveAnimator* driver) {
  totalpassangerInBus = 0;
  passangerCounter = 0;
  dooropenForDropPassangers = false;
  close_stop();
  if (driver) {
    driver->speed = 0;
    driver->inBus = false;
  }
  if (GameComplete) complete_level();
}

void ParkingController::complete_level() {
  GamePlayUIManager* ui = GamePlayUIManager::Instance();
  GamePlayController* clock = GamePlayController::Instance();
  LevelState* state = level_state();
  if (!ui || !state || !state->complete()) return;  // a level ends once
  // The clock stops with the level: a completed level must not turn into "Time Elapsed" later.
  if (clock) clock->cancel_invoke("decreaseTimeRemaining");
  set_shown(ui->gameCompletePenal, true);
  if (progress::current_level() == progress::kLevelCount)
    if (bl::Button* next = ui->nextLevelBtn.get()) next->object().set_active(false);
  progress::LevelResult r = progress::complete_level(clock ? clock->timeRemaining : 0);
  if (bl::Text* t = ui->timeBonusText.get()) t->text = std::to_string(r.time_bonus);
  if (bl::Text* t = ui->levelBonusText.get()) t->text = std::to_string(r.level_bonus);
  if (AdsManager* ads = AdsManager::instance.get()) ads->ShowKestrelAd();
}

void ParkingController::close_stop() {
  set_bus_door(false);
  set_bus_frozen(false);
  // Normal speed again, unless the level failed in this very frame or is paused.
  if (LevelState* state = level_state()) state->stop_done();
  if (GamePlayUIManager* ui = GamePlayUIManager::Instance())
    if (bl::Button* speed = ui->speedUpbtn.get()) speed->object().set_active(false);
  if (GamePlaySoundManager* sound = GamePlaySoundManager::Instance())
    if (bl::AudioSource* door = sound->doorSound.get()) door->Play();
}
