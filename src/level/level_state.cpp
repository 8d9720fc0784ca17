#include "level/level_state.h"

#include "level/game_play_ui_manager.h"
#include "platform/ads/ad_networks.h"
#include "platform/core/world.h"

namespace busline {

std::string_view to_string(LevelPhase phase) {
  switch (phase) {
    case LevelPhase::Objective:
      return "Objective";
    case LevelPhase::Playing:
      return "Playing";
    case LevelPhase::Paused:
      return "Paused";
    case LevelPhase::ChoosingSteering:
      return "ChoosingSteering";
    case LevelPhase::Failed:
      return "Failed";
    case LevelPhase::Completed:
      return "Completed";
    case LevelPhase::Left:
      return "Left";
  }
  return "?";
}

namespace {

bool running(LevelPhase p) {
  return p == LevelPhase::Objective || p == LevelPhase::Playing;
}

}  // namespace

void LevelState::on_create() {
  if (!claim_instance(*this)) return;
  // The level starts running, whatever the scene before it left the clock at.
  apply();
  system_ = world().add_system(bl::SystemPhase::FrameEnd, [self = handle_as<LevelState>()] {
    if (LevelState* s = self.get()) s->poll_holds();
  });
}

void LevelState::on_destroy() {
  if (system_) world().remove_system(system_);
  system_ = 0;
}

void LevelState::start() {
  // The scene opens on the objective panel if it has one up; the clock runs behind it all the same.
  GamePlayUIManager* ui = GamePlayUIManager::Instance();
  if (phase_ == LevelPhase::Playing && ui && is_shown(ui->objectivePenal)) phase_ = LevelPhase::Objective;
  poll_holds();
}

float LevelState::time_scale() const {
  switch (phase_) {
    case LevelPhase::Failed:
    case LevelPhase::Paused:
    case LevelPhase::ChoosingSteering:
      return 0;
    case LevelPhase::Completed:
    case LevelPhase::Left:
      return held() ? 0.0f : 1.0f;
    case LevelPhase::Objective:
    case LevelPhase::Playing:
      break;
  }
  if (held()) return 0;
  return speed_up_ ? 2.0f : 1.0f;
}

void LevelState::apply() {
  world().clock().set_time_scale(time_scale());
}

bool LevelState::objective_done() {
  if (phase_ == LevelPhase::Objective) {
    phase_ = LevelPhase::Playing;
  } else if (phase_ == LevelPhase::Paused && resume_to_ == LevelPhase::Objective) {
    resume_to_ = LevelPhase::Playing;
  } else {
    return false;
  }
  return true;  // the clock already ran: nothing to write
}

bool LevelState::pause() {
  if (held() || over() || phase_ == LevelPhase::Left) return false;
  if (phase_ != LevelPhase::Paused) {
    // A mode panel under the pause gives way once the game resumes: the player resumes into play.
    resume_to_ = phase_ == LevelPhase::ChoosingSteering ? LevelPhase::Playing : phase_;
    phase_ = LevelPhase::Paused;
  }
  // A held speed-up does not outlast a pause: resuming runs at normal speed.
  speed_up_ = false;
  apply();
  return true;
}

bool LevelState::resume() {
  if (held() || phase_ != LevelPhase::Paused) return false;
  phase_ = resume_to_;
  apply();
  return true;
}

bool LevelState::open_steering() {
  if (held() || !running(phase_)) return false;
  phase_ = LevelPhase::ChoosingSteering;
  speed_up_ = false;
  apply();
  return true;
}

bool LevelState::steering_chosen() {
  if (held()) return false;
  switch (phase_) {
    case LevelPhase::ChoosingSteering:
    case LevelPhase::Playing:  // resumed with the panel still open
      phase_ = LevelPhase::Playing;
      apply();
      return true;
    case LevelPhase::Objective:
      apply();
      return true;
    case LevelPhase::Paused:
      // Chosen behind the pause panel: the mode changes, the game stays paused.
      if (resume_to_ == LevelPhase::ChoosingSteering) resume_to_ = LevelPhase::Playing;
      return true;
    default:
      return false;
  }
}

bool LevelState::speed_up_pressed() {
  if (held() || !running(phase_)) return false;
  speed_up_ = true;
  apply();
  return true;
}

bool LevelState::speed_up_released() {
  const bool was = speed_up_;
  speed_up_ = false;
  // Let go behind a panel that froze the game, or after the level ended: the scale stays as it is.
  if (running(phase_)) apply();
  return was;
}

LevelState::BackKey LevelState::back_key() {
  if (held()) return BackKey::Ignored;
  switch (phase_) {
    case LevelPhase::Paused:
      return resume() ? BackKey::Resumed : BackKey::Ignored;
    case LevelPhase::Playing:
    case LevelPhase::ChoosingSteering:
      return pause() ? BackKey::Paused : BackKey::Ignored;
    default:
      return BackKey::Ignored;  // the objective, completion and failure panels take no back key
  }
}

void LevelState::stop_done() {
  speed_up_ = false;
  // A stop that ends in the frame the level failed leaves the failure frozen; one that ends under the
  // pause panel leaves it paused.
  if (running(phase_) || phase_ == LevelPhase::Completed) apply();
}

bool LevelState::fail() {
  if (over() || phase_ == LevelPhase::Left) return false;
  phase_ = LevelPhase::Failed;
  speed_up_ = false;
  apply();
  return true;
}

bool LevelState::complete() {
  if (over() || phase_ == LevelPhase::Left) return false;
  phase_ = LevelPhase::Completed;
  speed_up_ = false;
  apply();
  return true;
}

void LevelState::leave(bool run_clock) {
  phase_ = LevelPhase::Left;
  speed_up_ = false;
  if (run_clock) world().clock().set_time_scale(1);
}

void LevelState::set_hold(LevelHold hold, bool on) {
  const std::uint8_t before = holds_;
  holds_ = on ? static_cast<std::uint8_t>(holds_ | hold) : static_cast<std::uint8_t>(holds_ & ~hold);
  if (holds_ != before && phase_ != LevelPhase::Left) apply();
}

void LevelState::poll_holds() {
  const bl::ads::AdNetworks* ads = bl::ads::networks();
  set_hold(kHoldFullScreenAd, ads && ads->shown_ad());
  set_hold(kHoldUnfocused, !world().app().focused());
}

}  // namespace busline
