/*
 * Turns pointer events into a drive: throttle, brake and steering. press, move and release keep a
 * table of pointers, each either holding one control or free to tilt. update, meant to run once a
 * frame because it springs the wheel back by dt, reads that table, lets go of controls that have
 * disappeared, and adds up buttons, wheel, stick and tilt. The wheel's turn, the stick's offset
 * and the last tilt stay in TouchDrive between calls, where drawing code can read the first two.
 * DriveMix then picks the stronger of this drive and the devices' on each axis and hands the
 * result to Input when it has changed.
 */
#include "render/touch_drive.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/physics/rigid_body.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/hit_test.h"
#include "platform/ui/image.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_controls.h"

namespace bl::render {

namespace {

constexpr float kStickDeadZone = 0.15f;
constexpr float kTiltDeadZone = 0.06f;  // of the half screen either side of the middle
constexpr float kTiltFullAt = 0.8f;     // the pointer this far towards an edge is full lock
// From full lock, 135 degrees, the wheel is back in the middle after a quarter of a second.
constexpr float kWheelReturnDegreesPerSecond = 540;

// What is left beyond the zone is stretched to the full range, so the value leaves the zone at 0
// instead of jumping. With zone 0.15, 0.1 gives 0 and -0.5 gives -(0.35 / 0.85), about -0.41.
float dead(float v, float zone) {
  const float a = std::fabs(v);
  if (a <= zone) return 0;
  return std::copysign(std::min(1.0f, (a - zone) / (1 - zone)), v);
}

// Clockwise from straight up, in degrees, with y growing down the screen.
float angle_about(float cx, float cy, float x, float y) {
  // The arguments are swapped from the usual atan2(y, x) to measure from straight up: a point to
  // the right gives 90, one to the left -90, and straight down is where 180 meets -180.
  return std::atan2(x - cx, cy - y) * kRadToDeg;
}

// An object that is not in this frame's draw list has no box, and press then refuses to hold it.
std::optional<Rect> shown_box(const World& world, const Object& o, float w, float h) {
  for (const DrawEntry& e : draw_list(world, w, h))
    if (e.object == &o) return e.screen_rect();
  return std::nullopt;
}

// The control the pointer landed on: the hit widget or the control it belongs to.
Object* control_at(Object* hit) {
  // Climbs from the hit widget, so a press on a label or icon inside a pedal counts for the pedal.
  // The climb ends at the object carrying VehicleControls.
  for (Object* o = hit; o; o = o->parent()) {
    if (drive_control_of(*o) != DriveControl::None) return o;
    if (o->get_component<VehicleControls>()) return nullptr;
  }
  return nullptr;
}

// Depth first, a child before its own descendants. update takes this one control as a sample of
// whether the whole panel is covered.
const Object* first_control_in(const Object& panel) {
  for (const auto& ch : panel.children()) {
    if (drive_control_of(*ch) != DriveControl::None) return ch.get();
    if (const Object* deeper = first_control_in(*ch)) return deeper;
  }
  return nullptr;
}

}  // namespace

DriveControl drive_control_of(const Object& o) {
  bool inside = false;
  // The search starts at the parent, so the object carrying VehicleControls is not itself a
  // control.
  for (const Object* p = o.parent(); p && !inside; p = p->parent())
    inside = p->get_component<VehicleControls>();
  if (!inside) return DriveControl::None;
  const std::string_view name = o.name();
  std::string_view sprite;
  if (const Image* im = o.get_component<Image>()) sprite = im->sprite;
  // Either the name or the sprite is enough, and the first match wins: an object named "Left" with
  // the sprite "arrow_right" steers left.
  if (name == "Left" || sprite == "arrow_left") return DriveControl::Left;
  if (name == "Right" || sprite == "arrow_right") return DriveControl::Right;
  if (name == "Brake" || sprite == "pedal_brake") return DriveControl::Brake;
  if (name == "Accelerate" || sprite == "pedal_gas") return DriveControl::Accelerate;
  if (name == "SteeringWheel" || sprite == "steering_wheel") return DriveControl::Wheel;
  if (name == "Stick" || sprite == "joystick") return DriveControl::Stick;
  return DriveControl::None;
}

bool TouchDrive::press(const World& world, PointerId id, float x, float y, float screen_w, float screen_h) {
  Pointer& p = pointers_[id];
  p.x = x, p.y = y;
  p.down = true;
  p.order = next_order_++;
  // Cleared before the lookups below, so a press that returns false leaves an entry without a
  // control, which may still tilt.
  p.control = DriveControl::None;
  p.object = {};
  Object* hit = hit_test(world, x, y, screen_w, screen_h);
  // A finger on the open view tilts; one on another widget is the widget's. The mouse always tilts.
  p.tilts = id == kMousePointer || !hit;
  Object* control = control_at(hit);
  if (!control) return false;
  std::optional<Rect> box = shown_box(world, *control, screen_w, screen_h);
  if (!box) return false;
  p.control = drive_control_of(*control);
  p.object = control->handle();
  // The box is measured once, at the press. Wheel, stick and pedal heel are worked out from these
  // numbers until the pointer lifts, even if the layout changes meanwhile.
  p.cx = box->center_x(), p.cy = box->center_y();
  // At least 1, because update divides the stick's offset by it.
  p.radius = std::max(1.0f, std::min(box->w, box->h) / 2);
  p.bottom = box->y + box->h, p.height = std::max(1.0f, box->h);
  // The first drag is measured from here, so taking hold of the rim anywhere does not turn the
  // wheel.
  p.last_angle = angle_about(p.cx, p.cy, x, y);
  return true;
}

void TouchDrive::move(PointerId id, float x, float y) {
  auto it = pointers_.find(id);
  if (it == pointers_.end()) {
    // The mouse may hover without a press, so its first move creates the entry that lets it tilt.
    if (id != kMousePointer) return;  // a finger we never saw go down
    it = pointers_.emplace(id, Pointer{}).first;
    it->second.tilts = true;
    it->second.order = next_order_++;
  }
  Pointer& p = it->second;
  p.x = x, p.y = y;
  if (p.control == DriveControl::Wheel) drag_wheel(p);
}

void TouchDrive::drag_wheel(Pointer& p) {
  // Near the hub the angle jumps about: follow the pointer's angle only from a little way out.
  const float a = angle_about(p.cx, p.cy, p.x, p.y);
  // The turn is added up step by step rather than read from the angle. Crossing the bottom from
  // 170 to -170 degrees is a raw difference of -340, which wrap180 has to bring back to 20.
  if (std::hypot(p.x - p.cx, p.y - p.cy) >= p.radius * 0.15f)
    wheel_ = std::clamp(wheel_ + wrap180(a - p.last_angle), -kWheelLockDegrees, kWheelLockDegrees);
  // Updated near the hub too, so the angle swept there is not added in one jump when the pointer
  // moves out again.
  p.last_angle = a;
}

bool TouchDrive::release(PointerId id) {
  auto it = pointers_.find(id);
  if (it == pointers_.end()) return false;
  const bool had = it->second.control != DriveControl::None;
  // The mouse still hovers after its button lifts, so its entry stays and can tilt; a lifted
  // finger is gone.
  if (id == kMousePointer) {
    it->second.down = false;
    it->second.control = DriveControl::None;
    it->second.object = {};
  } else {
    pointers_.erase(it);
  }
  return had;
}

void TouchDrive::mouse_left() {
  auto it = pointers_.find(kMousePointer);
  // A mouse holding a control keeps it outside the window, until release.
  if (it != pointers_.end() && it->second.control == DriveControl::None) pointers_.erase(it);
}

bool TouchDrive::holds(const Object* o) const {
  if (!o) return false;
  for (const auto& [id, p] : pointers_)
    if (p.control != DriveControl::None && p.object.get() == o) return true;
  return false;
}

std::optional<float> TouchDrive::pointer_tilt(float screen_w) const {
  const Pointer* newest = nullptr;
  bool working = false;
  for (const auto& [id, p] : pointers_) {
    if (p.control != DriveControl::None) {
      working = true;
      continue;
    }
    if (p.tilts && (!newest || p.order > newest->order)) newest = &p;
  }
  if (newest) {
    // From -1 at the left edge to 1 at the right. On a screen 1000 pixels wide, x = 750 gives 0.5;
    // the dead zone makes that 0.47, and dividing by 0.8 gives a tilt of about 0.59.
    const float across = (newest->x / std::max(1.0f, screen_w) - 0.5f) * 2;
    return std::clamp(dead(across, kTiltDeadZone) / kTiltFullAt, -1.0f, 1.0f);
  }
  // The mouse alone, working a pedal: the bus keeps the tilt it had, rather than swinging to the pedal.
  if (working) return held_tilt_;
  return std::nullopt;
}

Input::Drive TouchDrive::update(const World& world, float dt, float screen_w, float screen_h) {
  bool left = false, right = false, brake = false, gas = false;
  // A pedal's strength: full, or light while every pointer on it is on its heel.
  float brake_by = 0, gas_by = 0;
  auto pedal = [](const Pointer& p) {
    // With the pedal's bottom at 600 and a height of 100, a pointer below y = 565 is on the heel.
    // The maximum taken below lets one pointer higher up give the full pedal.
    return p.y > p.bottom - kPedalHeel * p.height ? kCreepThrottle : 1.0f;
  };
  const Pointer* wheel = nullptr;
  const Pointer* stick = nullptr;
  for (auto& [id, p] : pointers_) {
    if (p.control == DriveControl::None) continue;
    const Object* o = p.object.get();
    if (!o || !o->active_in_hierarchy()) {
      // Its panel went away (another mode, the level ended): the pointer lets go, and no longer tilts.
      p.control = DriveControl::None;
      p.object = {};
      // The mouse goes on tilting; a finger does not start steering just because its pedal
      // vanished.
      if (id != kMousePointer) p.tilts = false;
      continue;
    }
    switch (p.control) {
      case DriveControl::Left:
        left = true;
        break;
      case DriveControl::Right:
        right = true;
        break;
      case DriveControl::Brake:
        brake = true;
        brake_by = std::max(brake_by, pedal(p));
        break;
      case DriveControl::Accelerate:
        gas = true;
        gas_by = std::max(gas_by, pedal(p));
        break;
      case DriveControl::Wheel:
        wheel = &p;
        break;
      case DriveControl::Stick:
        stick = &p;
        break;
      case DriveControl::None:
        break;
    }
  }

  if (!wheel) {
    const float back = kWheelReturnDegreesPerSecond * std::max(0.0f, dt);
    // The last step lands on 0 exactly, so the wheel does not swing past the middle and back.
    wheel_ = std::fabs(wheel_) <= back ? 0 : wheel_ - std::copysign(back, wheel_);
  }
  stick_x_ = stick_y_ = 0;
  if (stick) {
    float sx = (stick->x - stick->cx) / stick->radius, sy = (stick->y - stick->cy) / stick->radius;
    const float len = std::hypot(sx, sy);
    // Pulled back onto the unit circle with its direction kept: (1.2, 1.6) has length 2 and
    // becomes (0.6, 0.8).
    if (len > 1) sx /= len, sy /= len;
    stick_x_ = sx, stick_y_ = sy;
  }

  Input::Drive d;
  // The sources add up and are clamped only at the end, so a full right wheel and the left button
  // cancel out.
  d.steer = (right ? 1.0f : 0.0f) - (left ? 1.0f : 0.0f) + wheel_ / kWheelLockDegrees +
            dead(stick_x_, kStickDeadZone);
  // The brake pedal brakes, and once the bus stands it reverses; both pedals at once just brake.
  if (gas && brake)
    d.brake = 1;
  else
    d.throttle = gas_by - brake_by;
  // The stick's y grows downwards, so pushing it up drives forward.
  d.throttle += -dead(stick_y_, kStickDeadZone);

  if (mobile_control_mode() == kTiltMode) {
    const VehicleControls* controls = world.find_component<VehicleControls>();
    const Object* panel = controls ? controls->tiltPanel.get() : nullptr;
    const Object* probe = panel && panel->active_in_hierarchy() ? first_control_in(*panel) : nullptr;
    // Tilting steers only while the tilt panel is up and nothing (a pause, an ad) covers it.
    if (probe && !is_covered(world, *probe, screen_w, screen_h)) {
      // A sensor reading replaces the pointer's tilt and leaves held_tilt_ alone.
      if (sensor_) {
        d.steer += std::clamp(*sensor_, -1.0f, 1.0f);
      } else if (std::optional<float> t = pointer_tilt(screen_w)) {
        // pointer_tilt gives this back while the only pointers left are working controls.
        held_tilt_ = *t;
        d.steer += *t;
      } else {
        held_tilt_ = 0;
      }
    }
  }
  d.throttle = std::clamp(d.throttle, -1.0f, 1.0f);
  d.steer = std::clamp(d.steer, -1.0f, 1.0f);
  return d;
}

void DriveMix::apply(Input& input, Input::Drive devices, Input::Drive touch) {
  auto stronger = [](float a, float b) { return std::fabs(b) > std::fabs(a) ? b : a; };
  const Input::Drive d{stronger(devices.throttle, touch.throttle), stronger(devices.steer, touch.steer),
                       std::max(devices.brake, touch.brake)};
  // Compared with what was last passed on, not with what Input holds now, so a drive set elsewhere
  // stays until the mix itself changes. The first call always goes through.
  if (set_ && d.throttle == last_.throttle && d.steer == last_.steer && d.brake == last_.brake) return;
  set_ = true;
  last_ = d;
  input.set_drive(d);
}

void DriveMix::apply(World& world, Input::Drive devices, Input::Drive touch, float dt) {
  auto stronger = [](float a, float b) { return std::fabs(b) > std::fabs(a) ? b : a; };
  Input::Drive d{stronger(devices.throttle, touch.throttle), stronger(devices.steer, touch.steer),
                 std::max(devices.brake, touch.brake)};
  const Object* bus = world.find_with_tag("Player");
  const VehicleController* controller = bus ? bus->get_component<VehicleController>() : nullptr;
  if (controller) {
    const RigidBody* body = bus->get_component<RigidBody>();
    // The speed goes in as metres per second: 36 km/h becomes 10. Without a RigidBody the mass is
    // given as 0.
    d = assist_.shape(d, {controller->tuning(), body ? body->mass : 0, controller->speed_kmh() / 3.6f}, dt);
  }
  // The drive is already mixed, so it goes in as the devices' side beside an empty touch drive,
  // for the check for changes above.
  apply(world.input(), d, {});
}

}  // namespace bl::render
