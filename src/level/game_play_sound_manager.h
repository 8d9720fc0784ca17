#pragma once
// The level scene's sounds, and the saved sound switch: the horn and the door as the scene gives them,
// and beside them the bus's engine, tyres, brakes and hits, the city around, the stops' chimes, the
// level's end and the clicks of its buttons. Every sound goes through the one listener volume, so the
// switch silences them all. Sounds only follow the game: nothing here changes what happens in it.

#include "platform/audio/vehicle_sound.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/scene_singleton.h"

namespace bl {
class AudioSource;
class Object;
}  // namespace bl

namespace bl {
class VehicleController;
}

namespace busline {

enum class LevelPhase;

class GamePlaySoundManager : public bl::Component, public bl::SceneSingleton<GamePlaySoundManager> {
 public:
  bl::Handle<bl::AudioSource> hornSound;
  bl::Handle<bl::AudioSource> doorSound;
  // The rest: each on a child of this object of its own name ("Engine", "Tyres", ...), made when the
  // manager is created.
  bl::Handle<bl::AudioSource> engineSound;
  bl::Handle<bl::AudioSource> tyreSound;
  bl::Handle<bl::AudioSource> brakeSound;
  bl::Handle<bl::AudioSource> bumpSound;
  bl::Handle<bl::AudioSource> citySound;
  bl::Handle<bl::AudioSource> stopReadySound;
  bl::Handle<bl::AudioSource> allInSound;
  bl::Handle<bl::AudioSource> successSound;
  bl::Handle<bl::AudioSource> failureSound;
  bl::Handle<bl::AudioSource> clickSound;

  void on_create() override;
  void start() override;
  void update() override;
  void onClickhornBtn();

  // What the level tells it.
  void stop_ready();
  void all_in();
  void button_click();
  // The bus hit something solid at `speed` m/s along the contact's normal.
  void hit(float speed);

  // The engine, tyre and brake levels the bus gave this frame.
  const bl::audio::VehicleSoundLevels& bus_levels() const { return bus_sound_.levels(); }

 private:
  void follow_bus();
  void level_ended(LevelPhase phase);

  bl::Handle<bl::Object> bus_;
  bl::Handle<bl::VehicleController> drive_;  // bus_'s, found again once it is gone
  bl::audio::VehicleSound bus_sound_;
  int phase_ = -1;  // the level's phase last frame, to hear it end once
  double last_hit_ = -1;
};

// On the driven bus: hears its solid contacts and tells the sound manager.
class BusHitSound : public bl::Component {
 public:
  void on_collision_enter(const bl::Contact& contact) override;
};

}  // namespace busline
