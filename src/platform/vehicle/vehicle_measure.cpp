/*
 * Measures a bus by driving it: each measurement builds a TestTrack, a fresh world with one bus in
 * it, then feeds inputs step by step and reads speed, position or heading back. The road figures
 * send raw inputs to the controller, while the low-speed ones pass them through DriveAssist first,
 * as the player's drive would go. Time is counted in fixed steps, not by a clock, and every loop
 * has a limit, so a bus that cannot reach its target still ends the measurement.
 */
#include "platform/vehicle/vehicle_measure.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "platform/core/flicks.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_types.h"
#include "platform/physics/rigid_body.h"
#include "platform/vehicle/drive_assist.h"
#include "platform/vehicle/vehicle_controller.h"

namespace bl {

namespace {

// These two describe the same step, 50 × 0.02 s = 1 s. Results are step counts scaled by them
// while the world advances by kFixedStepFlicks, so all three must agree or the seconds come out
// wrong.
constexpr float kStep = 0.02f;
constexpr int kStepsPerSecond = 50;

// One bus alone on a flat world, stepped one fixed step per frame.
class TestTrack {
 public:
  // Cuts the controller off from the world's input and runs one step before any set_input(), so
  // the world's first step is not counted in a measurement. Physics goes in before make_bus, which
  // may rely on it.
  explicit TestTrack(const BusMaker& make_bus) {
    install_physics(world_);
    bus_ = &make_bus(world_);
    controller_ = bus_->get_component<VehicleController>();
    if (!controller_) throw std::invalid_argument("the bus to measure has no VehicleController");
    controller_->useExternalInput = false;
    world_.step(kFixedStepFlicks);
  }

  void step(Input::Drive input) {
    controller_->set_input(input);
    world_.step(kFixedStepFlicks);
  }
  // The player's drive, through the assist the window gives it.
  void step_assisted(Input::Drive input) {
    // Fetched anew each step because the assist needs the present mass and speed; the speed is
    // handed over in m/s, hence the division by 3.6.
    const RigidBody* body = bus_->get_component<RigidBody>();
    const AssistedBus state{controller_->tuning(), body ? body->mass : 0, speed_kmh() / 3.6f};
    step(assist_.shape(input, state, kStep));
  }
  float speed_kmh() const { return controller_->speed_kmh(); }
  Vec3 position() const { return bus_->transform().position(); }
  float heading_deg() const { return yaw_of(bus_->transform().forward()); }
  // Replaces the whole velocity, so sideways and vertical speed are dropped too. The heading is
  // flattened and normalized first, which keeps the ground speed exact even if the body is pitched
  // a little.
  void set_forward_speed_kmh(float kmh) {
    if (RigidBody* body = bus_->get_component<RigidBody>()) {
      Vec3 f = bus_->transform().forward();
      body->set_velocity(Vec3{f.x, 0, f.z}.normalized() * (kmh / 3.6f));
    }
  }

 private:
  World world_;
  DriveAssist assist_;
  Object* bus_ = nullptr;
  VehicleController* controller_ = nullptr;
};

constexpr Input::Drive kFullThrottle{1, 0, 0};

}  // namespace

float measure_top_speed_kmh(const BusMaker& make_bus) {
  TestTrack track(make_bus);
  float best = 0;
  float a_second_ago = 0;
  for (int second = 0; second < 300; ++second) {
    for (int i = 0; i < kStepsPerSecond; ++i) {
      track.step(kFullThrottle);
      best = std::max(best, track.speed_kmh());
    }
    // Settled means the best speed rose by less than 0.01 km/h over the last second. The first
    // five seconds are exempt, so a sluggish start is not taken for the top speed.
    if (second >= 5 && best - a_second_ago < 0.01f) break;
    a_second_ago = best;
  }
  return best;
}

float measure_time_to_kmh(const BusMaker& make_bus, float kmh) {
  TestTrack track(make_bus);
  float before = track.speed_kmh();
  for (int n = 1; n <= 60 * kStepsPerSecond; ++n) {
    track.step(kFullThrottle);
    const float now = track.speed_kmh();
    // Interpolates within the step for a finer answer than 0.02 s. If step 200 goes from 29.8 to
    // 30.2 km/h and the target is 30, the share is 0.5 and the time (199 + 0.5) × 0.02 = 3.99 s.
    if (now >= kmh) {
      // Where between the last two steps it got there.
      const float share = now > before ? (kmh - before) / (now - before) : 1.0f;
      return (static_cast<float>(n - 1) + share) * kStep;
    }
    before = now;
  }
  return -1;
}

float measure_turning_circle_m(const BusMaker& make_bus) {
  constexpr float kPaceKmh = 5;
  TestTrack track(make_bus);
  // Holds the pace by switching the throttle fully on below 5 km/h and off above it, with the
  // steering at full right throughout.
  auto at_pace = [&] { return Input::Drive{track.speed_kmh() < kPaceKmh ? 1.0f : 0.0f, 1, 0}; };
  // Eight seconds to reach the pace and bring the wheels to full lock; samples from the run-up
  // would pull the centre off the circle.
  for (int i = 0; i < 8 * kStepsPerSecond; ++i) track.step(at_pace());

  // One whole turn, sampled every step; the circle's centre is the samples' mean.
  std::vector<Vec3> samples;
  float turned = 0;
  float last = track.heading_deg();
  for (int i = 0; i < 300 * kStepsPerSecond && std::fabs(turned) < 360; ++i) {
    track.step(at_pace());
    samples.push_back(track.position());
    const float heading = track.heading_deg();
    float d = heading - last;
    // Takes the short way round where the heading wraps: from 179 to -179 the raw difference is
    // -358, which becomes +2. Without it one step would undo almost a whole turn.
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    turned += d;
    last = heading;
  }
  if (std::fabs(turned) < 360 || samples.empty()) return -1;
  Vec3 centre;
  for (Vec3 p : samples) centre += p;
  centre = centre / static_cast<float>(samples.size());
  float radius = 0;
  for (Vec3 p : samples) radius += distance(Vec3{p.x, 0, p.z}, Vec3{centre.x, 0, centre.z});
  return 2 * radius / static_cast<float>(samples.size());
}

float measure_stopping_distance_m(const BusMaker& make_bus, float kmh) {
  TestTrack track(make_bus);
  for (int i = 0; i < 60 * kStepsPerSecond && track.speed_kmh() < kmh; ++i) track.step(kFullThrottle);
  if (track.speed_kmh() < kmh) return -1;
  // The run-up ends a little above the target, by up to one step's gain, so the speed is set back
  // to exactly `kmh` before the distance starts.
  track.set_forward_speed_kmh(kmh);
  const Vec3 from = track.position();
  for (int i = 0; i < 60 * kStepsPerSecond && track.speed_kmh() > 0.01f; ++i) track.step({0, 0, 1});
  return distance(from, track.position());
}

float measure_stop_seconds(const BusMaker& make_bus, float kmh) {
  TestTrack track(make_bus);
  for (int i = 0; i < 60 * kStepsPerSecond && track.speed_kmh() < kmh; ++i) track.step(kFullThrottle);
  if (track.speed_kmh() < kmh) return -1;
  track.set_forward_speed_kmh(kmh);
  for (int n = 1; n <= 60 * kStepsPerSecond; ++n) {
    // Unlike the stopping distance, the brake goes through the assist here, so the two results
    // need not describe the same braking.
    track.step_assisted({0, 0, 1});
    if (std::fabs(track.speed_kmh()) < 0.01f) return static_cast<float>(n) * kStep;
  }
  return -1;
}

std::pair<float, float> measure_creep_kmh(const BusMaker& make_bus, float throttle) {
  TestTrack track(make_bus);
  // The first six seconds are driven but not recorded, which keeps the pull away from rest out of
  // the mean and the spread.
  for (int i = 0; i < 6 * kStepsPerSecond; ++i) track.step_assisted({throttle, 0, 0});
  float sum = 0, lo = 1e9f, hi = -1e9f;
  const int n = 6 * kStepsPerSecond;
  for (int i = 0; i < n; ++i) {
    track.step_assisted({throttle, 0, 0});
    const float v = track.speed_kmh();
    sum += v, lo = std::min(lo, v), hi = std::max(hi, v);
  }
  return {sum / static_cast<float>(n), hi - lo};
}

std::pair<float, float> measure_reverse_from_roll(const BusMaker& make_bus, float kmh) {
  TestTrack track(make_bus);
  for (int i = 0; i < 60 * kStepsPerSecond && track.speed_kmh() < kmh; ++i) track.step(kFullThrottle);
  track.set_forward_speed_kmh(kmh);
  const Vec3 from = track.position();
  float furthest = 0;
  for (int n = 1; n <= 60 * kStepsPerSecond; ++n) {
    track.step_assisted({-1, 0, 0});
    // Progress is read along z, which relies on the bus facing +z as BusMaker promises. The
    // maximum keeps the turning point once the bus starts backing up.
    furthest = std::max(furthest, track.position().z - from.z);
    if (track.speed_kmh() <= -5) return {furthest, static_cast<float>(n) * kStep};
  }
  return {furthest, -1};
}

LowSpeedFigures measure_low_speed(const BusMaker& make_bus) {
  LowSpeedFigures f;
  f.stopFrom30Seconds = measure_stop_seconds(make_bus, 30);
  std::tie(f.creepKmh, f.creepSpreadKmh) = measure_creep_kmh(make_bus);
  std::tie(f.reverseRollOnM, f.reverseSeconds) = measure_reverse_from_roll(make_bus, 10);
  return f;
}

MeasuredFigures measure_vehicle(const BusMaker& make_bus) {
  MeasuredFigures f;
  f.topSpeedKmh = measure_top_speed_kmh(make_bus);
  f.zeroTo30Seconds = measure_time_to_kmh(make_bus, 30);
  f.turningCircleM = measure_turning_circle_m(make_bus);
  f.stoppingDistance30M = measure_stopping_distance_m(make_bus, 30);
  return f;
}

Object& make_default_bus(World& world, float mass) {
  // Built whole before it goes live, so the body is made with its mass, as a scene would make it.
  auto bus = std::make_unique<Object>("Bus");
  RigidBody& body = bus->add_component<RigidBody>();
  body.mass = mass;
  body.linearDamping = 0.05f;
  body.angularDamping = 0.5f;
  bus->add_component<BoxCollider>().size = {2.5f, 3, 10};
  bus->add_component<VehicleController>();
  // The world takes ownership here; the returned reference is borrowed from it.
  return world.adopt(std::move(bus));
}

}  // namespace bl
