#include "render/camera.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/ui/rect.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/visual/shape.h"
#include "render/hud.h"

namespace bl::render {

namespace {

// The eye keeps this far off a wall, and comes no nearer the bus's roof than kNearest before it rises.
constexpr float kWallGap = 0.6f, kNearest = 5;
// The top-down view frames the whole next stop zone when its middle is this near the bus, and none of
// it from kTopDownStopFrom on.
constexpr float kTopDownStopReach = 40, kTopDownStopFrom = 55;

// A zone's four corners on the ground as it is drawn: its box collider's grown by a bus's reach beyond
// its wheels (kZoneReach), else a bus stop's size about its middle.
constexpr Vec3 kZoneReach{0.6f, 0, 3};
std::vector<Vec3> zone_corners(const Object& zone) {
  const Transform& t = zone.transform();
  Vec3 half{2.2f, 0, 8}, centre{};
  if (const auto* box = zone.get_component<BoxCollider>()) half = box->size * 0.5f, centre = box->center;
  half = half + kZoneReach;
  std::vector<Vec3> out;
  for (float sx : {-1.0f, 1.0f})
    for (float sz : {-1.0f, 1.0f}) {
      const Vec3 p = t.transform_point(centre + Vec3{sx * half.x, 0, sz * half.z});
      out.push_back({p.x, 0, p.z});
    }
  return out;
}

}  // namespace

std::vector<CameraObstacle> camera_obstacles(const World& world) {
  std::vector<CameraObstacle> out;
  std::function<void(const Object&)> visit = [&](const Object& o) {
    if (!o.active_self()) return;
    for (const auto& c : o.components()) {
      const auto* box = dynamic_cast<const BoxCollider*>(c.get());
      if (!box || !box->enabled() || box->isTrigger || box->attached_body()) continue;
      const Transform& t = o.transform();
      const Vec3 scale = t.lossy_scale();
      const Vec3 f = t.forward();
      CameraObstacle ob;
      ob.centre = t.transform_point(box->center);
      ob.half_x = std::fabs(box->size.x * scale.x) / 2;
      ob.half_z = std::fabs(box->size.z * scale.z) / 2;
      ob.yaw = yaw_of(f);
      ob.top = t.position().y + std::max(std::fabs(box->size.y * scale.y), 1.0f);
      out.push_back(ob);
    }
    for (const auto& ch : o.children()) visit(*ch);
  };
  for (const Object* root : world.roots()) visit(*root);
  return out;
}

float first_obstacle_along(Vec3 from, Vec3 to, const std::vector<CameraObstacle>& obstacles) {
  float first = 1;
  for (const CameraObstacle& ob : obstacles) {
    // Into the box's own frame: x and z along its sides, y up from the ground.
    const float c = std::cos(ob.yaw * kDegToRad), s = std::sin(ob.yaw * kDegToRad);
    auto local = [&](Vec3 p) {
      const float dx = p.x - ob.centre.x, dz = p.z - ob.centre.z;
      return Vec3{dx * c - dz * s, p.y, dx * s + dz * c};
    };
    const Vec3 a = local(from), b = local(to), d = b - a;
    float lo = 0, hi = first;
    auto slab = [&](float start, float step, float min, float max) {
      if (std::fabs(step) < 1e-6f) return start >= min && start <= max;
      float t0 = (min - start) / step, t1 = (max - start) / step;
      if (t0 > t1) std::swap(t0, t1);
      lo = std::max(lo, t0), hi = std::min(hi, t1);
      return lo <= hi;
    };
    if (slab(a.x, d.x, -ob.half_x, ob.half_x) && slab(a.z, d.z, -ob.half_z, ob.half_z) &&
        slab(a.y, d.y, -1e3f, ob.top))
      first = std::min(first, lo);
  }
  return first;
}

Vec3 clear_eye(Vec3 anchor, Vec3 eye, const std::vector<CameraObstacle>& obstacles) {
  const float t = first_obstacle_along(anchor, eye, obstacles);
  if (t >= 1) return eye;
  const Vec3 way = eye - anchor;
  const float length = way.length();
  const float keep = t * length - kWallGap;
  if (keep >= kNearest) return anchor + way * (keep / length);
  // Too close to the bus to see it: stand at the nearest distance, over the roofs in the way.
  Vec3 up = anchor + way * (std::min(kNearest, length) / length);
  for (int i = 0; i < 8; ++i, up.y += 3)
    if (first_obstacle_along(anchor, up, obstacles) >= 1) return up;
  // Hemmed in close by: from nearly straight above the bus.
  const Vec3 back = Vec3{way.x, 0, way.z}.normalized();
  return anchor + back * 1.5f + Vec3{0, 14, 0};
}

float stop_nearness(Vec3 bus, std::optional<Vec3> stop) {
  if (!stop) return 0;
  const float d = distance(stop->ground(), bus.ground());
  return std::clamp((40 - d) / 25, 0.0f, 1.0f);
}

View chase_view(Vec3 pos, Vec3 fwd, std::optional<Vec3> stop) {
  const float n = stop_nearness(pos, stop);
  View v;
  v.eye = pos - fwd * (13 + n) + Vec3{0, 5.5f + 6.5f * n, 0};
  const Vec3 ahead = pos + fwd * 3 + Vec3{0, 1.5f, 0};
  if (stop) {
    // Down at the zone, a little short of its middle, so its near end shows over the bus's roof.
    const Vec3 zone = Vec3{stop->x, 0, stop->z} - fwd * 2.5f;
    v.target = ahead + (zone - ahead) * n;
  } else {
    v.target = ahead;
  }
  return v;
}

View top_down_view(Vec3 pos, Vec3 fwd, std::span<const Vec3> zone) {
  View v;
  v.fov_y = 58;
  v.up = fwd;
  // On the ground, along the bus (ahead positive) and across it (right positive), from the bus. The
  // bus's tail and 30 m of road ahead are framed the same way as a zone, so a stop coming near (eased
  // in from the bus) moves the view smoothly.
  const Vec3 right{fwd.z, 0, -fwd.x};
  float a0 = -6.5f, a1 = 30, c0 = -1.3f, c1 = 1.3f;
  for (Vec3 p : zone) {
    const Vec3 d = Vec3{p.x - pos.x, 0, p.z - pos.z};
    a0 = std::min(a0, dot(d, fwd)), a1 = std::max(a1, dot(d, fwd));
    c0 = std::min(c0, dot(d, right)), c1 = std::max(c1, dot(d, right));
  }
  const float t = std::tan(v.fov_y * kDegToRad / 2);  // ground half height per metre of height
  const float height = std::max({40.0f, (a1 - a0) / ((kTopDownClearTop - kTopDownClearBottom) * t),
                                 (c1 - c0) / (2 * kTopDownClearSide * t)});
  // As near the usual middle (12 m ahead, on the bus's line) as keeps every point in the clear frame.
  const float half = height * t;
  const float ahead =
      std::min(std::max(12.0f, a1 - kTopDownClearTop * half), a0 - kTopDownClearBottom * half);
  const float across = std::min(std::max(0.0f, c1 - kTopDownClearSide * half), c0 + kTopDownClearSide * half);
  const Vec3 middle = pos + fwd * ahead + right * across;
  v.eye = middle + Vec3{0, height, 0};
  v.target = middle;
  return v;
}

Vec3 shake_offset(float strength, float age) {
  if (age < 0 || age > 0.6f || strength <= 0) return {};
  const float a = std::min(kMaxShake, strength * 0.05f) * std::exp(-age * 8);
  return {a * std::sin(age * 110), a * 0.7f * std::sin(age * 83 + 1), a * 0.5f * std::sin(age * 97 + 2)};
}

const std::vector<CameraObstacle>& CameraRig::obstacles(const World& world) {
  // The buildings stand still: gathered once a scene.
  if (world.scenes_loaded() != obstacles_scene_ || world.scene_index() < 0) {
    obstacles_ = camera_obstacles(world);
    obstacles_scene_ = world.scenes_loaded();
  }
  return obstacles_;
}

void CameraRig::follow_hits(Object& bus, float dt) {
  shake_age_ += dt;
  const auto* car = bus.get_component<VehicleController>();
  if (!car) return;
  const VehicleController::Hit& hit = car->last_hit();
  if (!(hit_bus_ == &bus)) {
    // Another bus (a restart): its earlier hits are not news.
    hit_bus_ = bus.handle();
    hits_seen_ = hit.count;
    return;
  }
  if (hit.count != hits_seen_) {
    hits_seen_ = hit.count;
    shake_strength_ = hit.speed, shake_age_ = 0;
  }
}

Mat4 view_matrix(const View& v) {
  auto flip = [](Vec3 p) { return Vec3{p.x, p.y, -p.z}; };
  return look_at(flip(v.eye), flip(v.target), flip(v.up)) * scaling({1, 1, -1});
}

Mat4 view_projection(const View& v, float aspect, float far_z) {
  const float widen = v.fit_aspect > 0 && aspect > 0 && aspect < v.fit_aspect ? v.fit_aspect / aspect : 1;
  if (v.ortho_half > 0) {
    const float h = v.ortho_half * widen, w = h * aspect;
    return orthographic(-w, w, -h, h, 0.5f, far_z) * view_matrix(v);
  }
  const float fov =
      widen == 1 ? v.fov_y : 2 * std::atan(std::tan(v.fov_y * kDegToRad / 2) * widen) * kRadToDeg;
  return perspective(fov, aspect, 0.2f, far_z) * view_matrix(v);
}

View CameraRig::update(const World& world, std::optional<Vec3> showroom, Vec3 showroom_forward, float dt,
                       float showroom_length) {
  View view;
  Object* bus = world.find_with_tag("Player");
  if (!bus) {
    snap_ = true;
    orbit_ += dt;
    if (showroom) {
      // The showroom's bus turns slowly on the spot (the eye goes round it), starting from a
      // three-quarter view of its front. The menu frames it right of the middle, between its arrows and
      // clear of the stats on the left: the camera looks past it on the left, by a shift that puts the
      // bus kShowroomRight layout pixels (of 720 lines) right of the middle. The eye stands back far
      // enough that the bus seen from any side, its whole length across, fills at most 80 % of the
      // arrows' gap. On a screen narrower than 16:9 the menu shrinks to keep its width, and the lens
      // widens to match, so the bus stays between the arrows.
      const float yaw = 35 + kShowroomTurn * orbit_;
      const Vec3 side = Quat::axis_angle({0, 1, 0}, yaw)
                            .rotate(Vec3{showroom_forward.x, 0, showroom_forward.z}.normalized());
      view.fov_y = 40;
      view.fit_aspect = kDefaultScreenWidth / kDefaultScreenHeight;
      const float across = std::hypot(showroom_length, 2.6f);  // the bus end to end, seen from a corner
      const float pixels_a_metre_at_1m = kDefaultScreenHeight / 2 / std::tan(view.fov_y * kDegToRad / 2);
      const float dist = std::max(16.0f, across * pixels_a_metre_at_1m / (0.8f * kShowroomGap));
      const Vec3 centre = *showroom + Vec3{0, 1.5f, 0};
      view.eye = centre + side * dist + Vec3{0, dist * 0.2f, 0};
      const Vec3 look = (centre - view.eye).normalized();
      const Vec3 screen_left = cross(look, Vec3{0, 1, 0}).normalized();
      const float shift = kShowroomRight / (kDefaultScreenHeight / 2) * std::tan(view.fov_y * kDegToRad / 2) *
                          (centre - view.eye).length();
      view.target = centre + screen_left * shift;
      return view;
    }
    view.eye = Vec3{std::sin(orbit_ * 0.2f) * 45, 22, std::cos(orbit_ * 0.2f) * 45};
    view.target = {0, 0, 0};
    return view;
  }
  follow_hits(*bus, dt);
  const Vec3 shake = shake_offset(shake_strength_, shake_age_);
  const Transform& t = bus->transform();
  Vec3 fwd = t.forward();
  fwd.y = 0;
  fwd = fwd.normalized();
  if (fwd.length() == 0) fwd = {0, 0, 1};
  const Vec3 pos = t.position();
  switch (mode_) {
    case CameraMode::Cockpit: {
      // From the driver's eyes when the bus has a driver, with his hands on the wheel in the view.
      Vec3 eye{-0.55f, 2.3f, 3.7f};
      float dip = 1.2f;
      if (const Object* driver = child_with_role(*bus, ShapeRole::Driver))
        eye = driver->transform().local_position() + Vec3{0, 1.0f, -0.35f}, dip = 2.4f;
      view.eye = t.transform_point(eye);
      view.target = view.eye + fwd * 10 + Vec3{0, -dip, 0};
      view.fov_y = 65;
      view.cockpit = true;
      snap_ = true;
      // Inside the cab a hit jolts less.
      const Vec3 jolt = shake * 0.4f;
      view.eye += jolt, view.target += jolt;
      return view;
    }
    case CameraMode::TopDown: {
      // A stop close by is framed with the bus; one far off would shrink the bus to a dot.
      std::vector<Vec3> corners;
      if (std::optional<StopZone> zone = next_stop_zone(world); zone && zone->object) {
        // Eased in from kTopDownStopFrom metres (nothing) to kTopDownStopReach (all of it), so the
        // view does not jump when a stop comes near.
        const Vec3 at = zone->object->transform().position();
        const float w = std::clamp((kTopDownStopFrom - std::hypot(at.x - pos.x, at.z - pos.z)) /
                                       (kTopDownStopFrom - kTopDownStopReach),
                                   0.0f, 1.0f);
        if (w > 0)
          for (Vec3 c : zone_corners(*zone->object)) corners.push_back(pos + (c - pos) * w);
      }
      View top = top_down_view(pos, fwd, corners);
      top.eye += shake, top.target += shake;
      snap_ = true;
      return top;
    }
    case CameraMode::Chase:
      break;
  }
  std::optional<Vec3> stop;
  if (std::optional<StopZone> zone = next_stop_zone(world); zone && zone->object)
    stop = zone->object->transform().position();
  const View wanted = chase_view(pos, fwd, stop);
  const Vec3 want_eye = wanted.eye;
  const Vec3 want_target = wanted.target;
  // Eases after the bus so turns feel like a following car; a jump (a restart) snaps.
  if (snap_ || distance(want_eye, eye_) > 40) {
    eye_ = want_eye, target_ = want_target, snap_ = false;
  } else {
    const float k = 1 - std::exp(-dt * 5);
    eye_ += (want_eye - eye_) * k;
    target_ += (want_target - target_) * std::min(1.0f, k * 1.6f);
  }
  // Never inside a building, nor with one between the eye and the bus: pulled in, or up over it.
  view.eye = clear_eye(pos + Vec3{0, 3, 0}, eye_, obstacles(world)) + shake;
  view.target = target_ + shake;
  return view;
}

}  // namespace bl::render
