#include "level/game_play_sound_manager.h"

#include <cmath>
#include <string>

#include "level/game_play_controller.h"
#include "level/level_state.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/core/contact.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/vehicle/vehicle_controller.h"
#include "progress/progress.h"

namespace busline {

namespace {

// Each sound's volume in the level's mix: the clips are made equally loud (docs/media.md), these set
// what is foreground (chimes, stingers) and what is background (the city, the engine at idle).
constexpr float kCityVolume = 0.6f;
constexpr float kChimeVolume = 0.8f;
constexpr float kStingerVolume = 0.9f;
constexpr float kClickVolume = 0.7f;
constexpr float kEngineVolume = 0.8f;  // at full load and revs
// Slower than this along the contact's normal (m/s) is a touch, not a hit.
constexpr float kHitSpeed = 0.8f;
// Hits closer together than this (s) are one: a bus touches through several colliders at once.
constexpr double kHitGap = 0.2;

bl::Handle<bl::AudioSource> make_source(bl::Object& parent, const char* name, const char* clip, float volume,
                                        bool loop) {
  bl::AudioSource& s = parent.create_child(name).add_component<bl::AudioSource>();
  s.clip = clip;
  s.volume = volume;
  s.loop = loop;
  return s.handle_as<bl::AudioSource>();
}

void play(const bl::Handle<bl::AudioSource>& source) {
  if (bl::AudioSource* s = source.get()) s->Play();
}

void stop(const bl::Handle<bl::AudioSource>& source) {
  if (bl::AudioSource* s = source.get()) s->Stop();
}

}  // namespace

void GamePlaySoundManager::on_create() {
  if (!claim_instance(*this)) return;
  bl::Object& o = object();
  engineSound = make_source(o, "Engine", "engine", 0, true);
  tyreSound = make_source(o, "Tyres", "tyres", 0, true);
  brakeSound = make_source(o, "Brakes", "brake", 0, true);
  bumpSound = make_source(o, "Bump", "bump", 1, false);
  citySound = make_source(o, "City", "city", kCityVolume, true);
  stopReadySound = make_source(o, "StopReady", "chime_ready", kChimeVolume, false);
  allInSound = make_source(o, "AllIn", "chime_all_in", kChimeVolume, false);
  successSound = make_source(o, "Success", "success", kStingerVolume, false);
  failureSound = make_source(o, "Failure", "failure", kStingerVolume, false);
  clickSound = make_source(o, "Click", "click", kClickVolume, false);
}

void GamePlaySoundManager::start() {
  bl::audio::set_listener_volume(progress::music_on() ? 1.0f : 0.0f);
  follow_bus();
  play(citySound);
}

void GamePlaySoundManager::follow_bus() {
  GamePlayController* level = GamePlayController::Instance();
  bl::Object* bus = level ? level->currentVehicle.get() : nullptr;
  if (!bus || bus == bus_.get()) return;
  bus_ = bus->handle();
  if (!bus->get_component<BusHitSound>()) bus->add_component<BusHitSound>();
  play(engineSound);
  play(tyreSound);
  play(brakeSound);
}

void GamePlaySoundManager::update() {
  LevelState* state = level_state();
  if (state && static_cast<int>(state->phase()) != phase_) {
    phase_ = static_cast<int>(state->phase());
    if (state->over()) level_ended(state->phase());
  }
  if (state && state->phase() == LevelPhase::Failed) return;
  if (bus_.empty()) follow_bus();

  // The bus as the engine hears it; a frozen game (paused, a full-screen ad) idles.
  bl::audio::VehicleState bus;
  const bl::VehicleController* drive = nullptr;
  if (bl::Object* o = bus_.get()) {
    drive = drive_.get();
    // The object's first live one stays its first until it is doomed: components only join at the end.
    if (!drive || drive->destroy_pending() || &drive->object() != o) {
      bl::VehicleController* found = o->get_component<bl::VehicleController>();
      drive_ = found ? found->handle_as<bl::VehicleController>() : bl::Handle<bl::VehicleController>();
      drive = found;
    }
  }
  if (drive && time().time_scale() > 0 && (!state || !state->over())) {
    const bl::Input::Drive input = drive->input();
    bus.speedKmh = drive->speed_kmh();
    bus.topSpeedKmh = drive->topSpeedKmh;
    bus.throttle = input.throttle;
    bus.brake = input.brake;
    bus.lateralAccel = bl::audio::cornering_accel(bus.speedKmh, drive->wheel_angle(), drive->wheelBase);
  }
  const bl::audio::VehicleSoundLevels& l = bus_sound_.step(bus, time().unscaled_delta_time());
  if (bl::AudioSource* s = engineSound.get()) {
    s->volume = kEngineVolume * l.engineVolume;
    s->pitch = l.enginePitch;
  }
  if (bl::AudioSource* s = tyreSound.get()) s->volume = l.tyreVolume;
  if (bl::AudioSource* s = brakeSound.get()) s->volume = l.brakeVolume;
}

void GamePlaySoundManager::level_ended(LevelPhase phase) {
  if (phase == LevelPhase::Failed) {
    stop(engineSound);
    stop(tyreSound);
    stop(brakeSound);
    play(failureSound);
  } else {
    play(successSound);
  }
}

void GamePlaySoundManager::onClickhornBtn() {
  if (bl::AudioSource* horn = hornSound.get()) horn->Play();
}

void GamePlaySoundManager::stop_ready() {
  play(stopReadySound);
}

void GamePlaySoundManager::all_in() {
  play(allInSound);
}

void GamePlaySoundManager::button_click() {
  play(clickSound);
}

void GamePlaySoundManager::hit(float speed) {
  if (!(speed >= kHitSpeed)) return;
  const double now = time().unscaled_time();
  if (last_hit_ >= 0 && now - last_hit_ < kHitGap) return;
  last_hit_ = now;
  if (bl::AudioSource* s = bumpSound.get()) {
    // A knock at a walking pace, full at about 25 km/h.
    s->volume = std::clamp(0.3f + 0.1f * speed, 0.3f, 1.0f);
    s->Play();
  }
}

void BusHitSound::on_collision_enter(const bl::Contact& contact) {
  GamePlaySoundManager* sound = GamePlaySoundManager::Instance();
  if (!sound) return;
  const float along = std::fabs(bl::dot(contact.relative_velocity, contact.normal));
  sound->hit(contact.normal.length() > 0.5f ? along : contact.relative_velocity.length());
}

}  // namespace busline
