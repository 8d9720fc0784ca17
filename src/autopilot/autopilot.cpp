#include "autopilot/autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "autopilot/route.h"
#include "level/game_play_controller.h"
#include "level/game_play_ui_manager.h"
#include "level/level_manager.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/physics/rigid_body.h"
#include "platform/tween/path_container.h"
#include "platform/ui/button.h"
#include "platform/ui/hit_test.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_controller.h"
#include "stops/parking_controller.h"
#include "traffic/spline_move.h"
#include "traffic/stands_for_bus.h"

namespace autopilot {

using busline::GamePlayController;
using busline::GamePlayUIManager;
using busline::LevelManager;

using busline::splineMove;
using busline::StandsForBus;

using busline::ParkingController;

namespace {

constexpr float kKmh = 1 / 3.6f;
constexpr float kCruiseKmh = 28;       // a careful town speed
constexpr float kLateralAccel = 1.6f;  // m/s² in a bend
constexpr float kComfortDecel = 1.4f;  // m/s² when stopping for a zone
constexpr float kObstacleDecel = 2.2f;
constexpr float kObstacleGap = 3.0f;      // metres left in front of a car or a waiting passenger
constexpr float kPedestrianGap = 7.0f;    // and in front of a pedestrian
constexpr float kStopTolerance = 0.35f;   // metres either side of the zone's centre
constexpr float kTurnSwing = 2.2f;        // how far the front swings out past the lane coming out of a turn
constexpr float kSwingReach = 14.0f;      // metres past a turn it still swings
constexpr float kPinnedSeconds = 1.5f;    // stuck this long, the bus backs off
constexpr float kBackingSeconds = 5.0f;   // for at most this long
constexpr float kBackingDistance = 2.5f;  // or this far
constexpr float kYieldSeconds = 2.5f;     // then holds still for this long

float wrap(float a) {
  while (a > bl::kPi) a -= 2 * bl::kPi;
  while (a < -bl::kPi) a += 2 * bl::kPi;
  return a;
}

float heading(bl::Vec3 d) {
  return std::atan2(d.x, d.z);
}

// A button a player could press now: shown, interactable and not covered by anything (an ad, a panel).
bool pressable(const bl::World& world, const bl::Button* b) {
  return b && b->is_active_and_enabled() && b->interactable && !bl::is_covered(world, b->object());
}

void press(bl::Button& b) {
  b.press_down();
  b.release();
}

// Riders sit inside the bus: they are not in its way.
bool inside(const bl::Object& o, const bl::Object& bus) {
  for (const bl::Object* p = o.parent(); p; p = p->parent())
    if (p == &bus) return true;
  return false;
}

bl::Button* find_button_calling(bl::Object& root, std::string_view operation) {
  if (auto* b = root.get_component<bl::Button>(); b && b->onClick.calls(operation)) return b;
  for (std::size_t i = 0; i < root.child_count(); ++i)
    if (bl::Button* found = find_button_calling(root.child(i), operation)) return found;
  return nullptr;
}

}  // namespace

struct Autopilot::State {
  bl::World& world;
  bool enabled = false;
  int system = 0;
  Outcome outcome = Outcome::Waiting;
  std::string failure;

  // What belongs to the level being driven; found again whenever the scene changes.
  int scene_seen = -1;
  bool have_level = false;
  Route route;
  float progress = 0;  // distance along the route of the bus
  bl::Handle<bl::Object> bus;
  std::vector<bl::Handle<bl::Object>> movers;               // pedestrians, passengers and traffic
  std::vector<bl::Handle<bl::Object>> passengers, traffic;  // gathered apart, then added to movers
  int movers_age = 0;
  std::uint64_t movers_version = 0;
  int stuck_frames = 0;
  bl::Handle<bl::Object> blocker;  // what the bus last waited for
  float pinned = 0;                // seconds stuck against something that will not move away
  float backing = 0;               // seconds of backing off left
  float yielding = 0;              // then seconds of holding still
  bl::Vec3 backed_from;

  explicit State(bl::World& w) : world(w) {}

  void release_controls() { world.input().set_drive({}); }

  bool find_level() {
    have_level = false;
    GamePlayController* controller = GamePlayController::Instance();
    LevelManager* levels = LevelManager::Instance();
    if (!controller || !levels || !controller->currentVehicle) return false;
    bl::Object* level = nullptr;
    for (std::size_t i = 0; i < levels->object().child_count(); ++i)
      if (levels->object().child(i).active_self()) level = &levels->object().child(i);
    if (!level) return false;
    bl::Object* route_object = level->find_child("Route");
    auto* path = route_object ? route_object->get_component<bl::PathContainer>() : nullptr;
    if (!path) {
      bl::log::warning("Autopilot: level \"{}\" has no Route to follow", level->name());
      return false;
    }
    route = Route(path->positions());
    bus = controller->currentVehicle;
    progress = route.project(bus->transform().position(), 0, 30);
    outcome = Outcome::Driving;
    failure.clear();
    pinned = backing = yielding = 0;
    have_level = true;
    return true;
  }

  // Pedestrians and passengers by their tags, in hierarchy order, then traffic (which carries its
  // controller, not a tag) in the order of a walk that takes the last child first; that order decides
  // which of two equally near things the bus waits for. One walk of the tree finds all three: the
  // last-child-first order is the tree's post-order backwards.
  void gather_movers() {
    // Nothing in the tree changed since the last time: the same would be found.
    if (world.tree_version() == movers_version) return;
    movers_version = world.tree_version();
    movers.clear();
    passengers.clear();
    traffic.clear();
    for (bl::Object* root : world.roots()) gather_from(*root);
    movers.insert(movers.end(), passengers.begin(), passengers.end());
    movers.insert(movers.end(), traffic.rbegin(), traffic.rend());
  }

  void gather_from(bl::Object& o) {
    if (!o.active_self()) return;
    if (o.compare_tag("Civilian"))
      movers.push_back(o.handle());
    else if (o.compare_tag("Passangers"))
      passengers.push_back(o.handle());
    for (std::size_t i = 0; i < o.child_count(); ++i) gather_from(o.child(i));
    if (stands_for_bus(o)) traffic.push_back(o.handle());
  }

  // A car hears of its contacts: what does not is no car, and costs no cast to find so.
  static bool stands_for_bus(const bl::Object& o) {
    for (const auto& c : o.components())
      if (c->listens_to_contacts() && !c->destroy_pending() && dynamic_cast<const StandsForBus*>(c.get()))
        return true;
    return false;
  }

  // Metres of free road ahead of the bus's nose along the route: what stands on the bus's path, or will by
  // the time the bus gets there (a pedestrian stepping onto a crossing, a car coming out of a junction).
  // Measured along the route, so a bend is looked into rather than past.
  float free_road_ahead(const bl::Object& b, float half_length, float half_width, float look, float speed) {
    float nearest = look;
    const float nose = progress + half_length;
    for (const auto& h : movers) {
      const bl::Object* o = h.get();
      if (!o || !o->active_in_hierarchy() || inside(*o, b)) continue;
      const bl::Vec3 p = o->transform().position();
      if (bl::distance(p, b.transform().position()) > look + half_length + 10) continue;
      const float s = route.project(p, std::max(0.0f, nose - 1.0f), look + 1.0f);
      if (s < nose - 1.0f || s > nose + look) continue;
      const bl::Vec3 on_route = route.point_at(s);
      bl::Vec3 offset = p - on_route;
      offset.y = 0;
      // Well off along the route from its nearest point: it is behind the nose (or beyond the look), not
      // beside the road ahead, however near it is in a bend.
      if (std::fabs(bl::dot(offset, route.direction_at(s))) > 3.0f) continue;
      float lateral = offset.length();
      const auto* body = o->get_component<bl::RigidBody>();
      const bool standing = !body || body->velocity().length() < 0.1f;
      // Coming out of a turn the bus's front swings wide, into the other lane: what stands or drives
      // there just past a turn is in the way too.
      const float swing =
          route.turn_between(std::max(0.0f, s - kSwingReach), kSwingReach) > 0.6f ? kTurnSwing : 0;
      // Someone standing at the kerb (a passenger waiting at the stop) is passed close by; someone moving
      // gets room, and is watched for stepping into the way.
      if (standing && lateral > half_width + 0.6f + swing) continue;
      if (!standing && lateral > half_width + 1.6f + swing) {
        const bl::Vec3 dir = route.direction_at(s);
        const bl::Vec3 side{dir.z, 0, -dir.x};
        const float across = bl::dot(offset, side);
        const float moving = bl::dot(body->velocity(), side);
        const float reach_in = (s - nose) / std::max(speed, 1.0f) + 1.0f;
        lateral = std::fabs(across + moving * reach_in);
        if (lateral > half_width + 1.6f + swing) continue;
      }
      // People get more room than cars: a pedestrian is stopped by the bus's trigger when it comes too
      // near, and would stand there in the way.
      const float gap = o->compare_tag("Civilian") ? kPedestrianGap : kObstacleGap;
      if (s - nose - gap < nearest) {
        nearest = s - nose - gap;
        blocker = h;
      }
    }
    return nearest;
  }

  void drive(bl::VehicleController& vc, bl::Object& b, ParkingController& stops) {
    const bl::Transform& t = b.transform();
    const bl::Vec3 pos = t.position();
    const float speed = vc.speed_kmh() * kKmh;
    progress = route.project(pos, std::max(0.0f, progress - 5), 40);

    // Where to stop: the centre of the zone that is switched on now.
    float stop_at = -1;
    const int next = stops.currntParkingPointCounter;
    if (next >= 0 && static_cast<std::size_t>(next) < stops.object().child_count()) {
      const bl::Object& zone = stops.object().child(static_cast<std::size_t>(next));
      if (zone.active_self())
        stop_at = route.project(zone.transform().position(), std::max(0.0f, progress - 20), 400);
    }
    const bool serving = stops.doorOpenForPickPassangers || stops.dooropenForDropPassangers;

    // Steering: pure pursuit from the rear axle towards a point ahead on the route.
    const float lookahead = std::clamp(4.0f + speed * 1.1f, 5.0f, 14.0f);
    const bl::Vec3 rear = pos - t.forward() * (vc.wheelBase / 2);
    const float rear_s = route.project(rear, std::max(0.0f, progress - 15), 30);
    const bl::Vec3 target = route.point_at(rear_s + lookahead);
    const float alpha = wrap(heading(target - rear) - heading(t.forward()));
    const float wheel = std::atan(2 * vc.wheelBase * std::sin(alpha) / lookahead) * bl::kRadToDeg;
    const float top = std::max(1.0f, vc.topSpeedKmh);
    const float lock = std::max(1.0f, vc.maxSteerAngle + (vc.steerAngleAtTopSpeed - vc.maxSteerAngle) *
                                                             std::clamp(vc.speed_kmh() / top, 0.0f, 1.0f));
    float steer = std::clamp(wheel / lock, -1.0f, 1.0f);

    // Speed: the lowest of cruising, the bend ahead, the zone ahead and whatever is in the way.
    float want = std::min(kCruiseKmh, vc.topSpeedKmh * 0.85f) * kKmh;
    const float curvature = route.sharpest_curvature(progress, 8 + speed * 2.5f);
    if (curvature > 0.005f) {
      const float radius = 1 / curvature;
      want = std::min(want, std::sqrt(kLateralAccel * radius));
      // The wheels lock less the faster the bus goes: slow down until they can still turn it that tight.
      const float needed = std::atan(vc.wheelBase / radius) * bl::kRadToDeg * 1.15f;
      const float span = vc.maxSteerAngle - vc.steerAngleAtTopSpeed;
      if (span > 0.1f) {
        const float ok_kmh = top * std::clamp((vc.maxSteerAngle - needed) / span, 0.0f, 1.0f);
        want = std::min(want, std::max(ok_kmh * kKmh, 1.5f));
      }
    }
    bool hold = serving || (stops.GameComplete && stop_at < 0);
    if (stop_at >= 0) {
      const float left = stop_at - progress;
      if (std::fabs(left) <= kStopTolerance && speed < 0.6f) {
        hold = true;
      } else if (left > 0) {
        // Come in slowly for the last metres, so the bus stops on the mark.
        const float v = std::sqrt(2 * kComfortDecel * std::max(0.0f, left - kStopTolerance * 0.5f));
        want = std::min(want, std::max(v, left > 1.5f ? 1.2f : 0.5f));
      } else if (left < -kStopTolerance) {
        want = 0;  // overshot: stop, then creep back
      }
    }
    const float half_length = 0.5f * bus_length(b);
    blocker.reset();
    const float room = free_road_ahead(b, half_length, 1.4f, 25, speed);
    if (room < 25) want = std::min(want, std::sqrt(2 * kObstacleDecel * std::max(0.0f, room)));
    // A long wait is worth a line in the log: it names what the bus waits for.
    if (speed < 0.3f && !hold) {
      if (++stuck_frames == 600) {
        const std::string what = room < 25 && blocker ? "for " + blocker->path() : "with the road clear";
        bl::log::warning("Autopilot: standing 10 s {} at ({:f}, {:f})", what, pos.x, pos.z);
      }
    } else {
      stuck_frames = 0;
    }

    bl::Input::Drive d;
    d.steer = steer;
    if (hold) {
      d.brake = 1;
    } else if (stop_at >= 0 && stop_at - progress < -kStopTolerance && speed < 0.3f) {
      d.throttle = -0.35f;  // back onto the mark
      d.steer = 0;
    } else {
      const float error = want - speed;
      if (error > 0.15f) {
        d.throttle = std::clamp(error * 0.6f, 0.15f, 1.0f);
      } else if (error < -0.3f) {
        d.brake = std::clamp(-error * 0.35f, 0.1f, 1.0f);
      }
      if (want < 0.05f) d.brake = 1;
    }
    back_off_if_stuck(d, b, half_length, speed);
    world.input().set_drive(d);
  }

  // The bus can end up pressed against something that will not move away: its front swinging out in a
  // turn against a car that stands because it sees the bus, or a pedestrian stopped by the bus's own
  // trigger. Waiting would last for ever; backing off a metre and holding still lets the other one go.
  void back_off_if_stuck(bl::Input::Drive& d, const bl::Object& b, float half_length, float speed) {
    const float dt = world.clock().delta_time();
    const bl::Vec3 pos = b.transform().position();
    if (backing > 0) {
      backing -= dt;
      if (backing > 0 && bl::distance(pos, backed_from) < kBackingDistance &&
          !someone_behind(b, half_length)) {
        d = {};
        d.throttle = -0.5f;
        return;
      }
      backing = 0;
      yielding = kYieldSeconds;
    }
    if (yielding > 0) {
      yielding -= dt;
      d = {};
      d.brake = 1;
      return;
    }
    const bool pushing = d.throttle > 0.3f && speed < 0.3f;
    const bool blocker_held = blocker && speed < 0.3f && held_by_the_bus(*blocker);
    if (pushing || blocker_held) {
      pinned += dt;
      if (pinned >= kPinnedSeconds) {
        pinned = 0;
        backing = kBackingSeconds;
        backed_from = pos;
        bl::log::info(
            "Autopilot: backing off {} at ({:f}, {:f})",
            (pushing ? std::string("from what the bus is pressed against") : "for " + blocker->path()), pos.x,
            pos.z);
      }
    } else {
      pinned = 0;
    }
  }

  // A pedestrian whose walker the bus's trigger has stopped, or a car that stands because it sees the
  // bus: either goes on only once the bus is away.
  static bool held_by_the_bus(const bl::Object& o) {
    if (const auto* car = o.get_component<StandsForBus>()) return car->stands_for_bus();
    if (!o.compare_tag("Civilian")) return false;
    const auto* walker = o.get_component_in_parent<splineMove>();
    return walker && walker->paused();
  }

  // Whether anyone is on foot just behind the bus, where backing would run them over.
  bool someone_behind(const bl::Object& b, float half_length) const {
    const bl::Transform& t = b.transform();
    for (const auto& h : movers) {
      const bl::Object* o = h.get();
      if (!o || !o->active_in_hierarchy() || inside(*o, b)) continue;
      if (!o->compare_tag("Civilian") && !o->compare_tag("Passangers")) continue;
      const bl::Vec3 rel = o->transform().position() - t.position();
      const float along = bl::dot(rel, t.forward());
      const float across = std::fabs(bl::dot(rel, t.right()));
      if (along < -half_length + 1 && along > -half_length - 5 && across < 3.5f) return true;
    }
    return false;
  }

  static float bus_length(const bl::Object& b) {
    if (const auto* vc = b.get_component<bl::VehicleController>()) return vc->wheelBase * 1.6f;
    return 10;
  }

  void press_what_is_due(GamePlayUIManager& ui) {
    if (bl::Object* objective = ui.objectivePenal.get(); objective && objective->active_in_hierarchy()) {
      if (bl::Button* ok = find_button_calling(*objective, "OnClickOkObjectiveBtn"); pressable(world, ok))
        press(*ok);
    }
    if (pressable(world, ui.doorBtn.get())) press(*ui.doorBtn);
  }

  void frame() {
    if (!enabled) return;
    if (world.scenes_loaded() != scene_seen) {
      scene_seen = world.scenes_loaded();
      have_level = false;
      outcome = Outcome::Waiting;
    }
    if (!have_level && !find_level()) return;
    GamePlayUIManager* ui = GamePlayUIManager::Instance();
    ParkingController* stops = ParkingController::Instance();
    bl::Object* b = bus.get();
    if (!ui || !stops || !b) return;

    if (is_shown(ui->gameFailedPenal)) {
      if (outcome != Outcome::Failed) {
        outcome = Outcome::Failed;
        const bl::Text* text = ui->gameFailedText.get();
        failure = text ? text->text : "failed";
      }
      release_controls();
      return;
    }
    if (is_shown(ui->gameCompletePenal)) {
      outcome = Outcome::Completed;
      release_controls();
      return;
    }
    press_what_is_due(*ui);
    if (--movers_age <= 0) {
      gather_movers();
      movers_age = 30;
    }
    auto* vc = b->get_component<bl::VehicleController>();
    if (!vc) return;
    drive(*vc, *b, *stops);
  }
};

Autopilot::Autopilot(bl::World& world) : state_(std::make_unique<State>(world)) {
  state_->system = world.add_system(bl::SystemPhase::PlatformEvents, [s = state_.get()] { s->frame(); });
}

Autopilot::~Autopilot() {
  state_->world.remove_system(state_->system);
}

void Autopilot::set_enabled(bool on) {
  if (state_->enabled == on) return;
  state_->enabled = on;
  state_->scene_seen = -1;
  if (!on) state_->release_controls();
}

bool Autopilot::enabled() const {
  return state_->enabled;
}

void Autopilot::begin_level() {
  state_->have_level = false;
  state_->outcome = Outcome::Waiting;
  state_->failure.clear();
  state_->scene_seen = state_->world.scenes_loaded();
}
Outcome Autopilot::outcome() const {
  return state_->outcome;
}
const std::string& Autopilot::failure_text() const {
  return state_->failure;
}

namespace {
Autopilot* g_current = nullptr;
}

Autopilot* current() {
  return g_current;
}
void set_current(Autopilot* autopilot) {
  g_current = autopilot;
}

}  // namespace autopilot
