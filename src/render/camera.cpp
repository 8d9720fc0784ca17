#include "render/camera.h"

#include <cmath>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/ui/rect.h"

namespace bl::render {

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
      if (const Object* driver = bus->find_child("Driver"))
        eye = driver->transform().local_position() + Vec3{0, 1.0f, -0.35f}, dip = 2.4f;
      view.eye = t.transform_point(eye);
      view.target = view.eye + fwd * 10 + Vec3{0, -dip, 0};
      view.fov_y = 65;
      view.cockpit = true;
      snap_ = true;
      return view;
    }
    case CameraMode::TopDown:
      view.eye = pos + Vec3{0, 36, 0};
      view.target = pos;
      view.up = fwd;
      view.fov_y = 50;
      snap_ = true;
      return view;
    case CameraMode::Chase:
      break;
  }
  const Vec3 want_eye = pos - fwd * 13 + Vec3{0, 5.5f, 0};
  const Vec3 want_target = pos + fwd * 3 + Vec3{0, 1.5f, 0};
  // Eases after the bus so turns feel like a following car; a jump (a restart) snaps.
  if (snap_ || distance(want_eye, eye_) > 40) {
    eye_ = want_eye, target_ = want_target, snap_ = false;
  } else {
    const float k = 1 - std::exp(-dt * 5);
    eye_ += (want_eye - eye_) * k;
    target_ += (want_target - target_) * std::min(1.0f, k * 1.6f);
  }
  view.eye = eye_;
  view.target = target_;
  return view;
}

}  // namespace bl::render
