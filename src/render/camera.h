#pragma once
// The 3D view's eye: behind the player's bus (chase), in its driver's seat (cockpit) or above it for
// parking (top-down); with no player bus, a slow turn around the showroom's bus.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/mat4.h"
#include "platform/core/math.h"

namespace bl {
class Object;
class World;
}  // namespace bl

namespace bl::render {

enum class CameraMode { Chase, Cockpit, TopDown };

// The showroom's frame, in layout pixels of 720 lines: the bus's middle this far right of the screen's,
// the gap between the menu's arrows this wide; it turns this many degrees a second.
inline constexpr float kShowroomRight = 360, kShowroomGap = 280, kShowroomTurn = 10;

struct View {
  Vec3 eye{0, 20, -30};
  Vec3 target{0, 0, 0};
  Vec3 up{0, 1, 0};
  float fov_y = 55;
  float ortho_half = 0;  // above 0: an orthographic lens this many metres from the middle to the top
  bool cockpit = false;  // the player's own bus body is left out
  // Above 0: on a picture narrower than this aspect the lens widens to keep this aspect's width in view,
  // as a canvas that keeps its whole reference box on the screen does.
  float fit_aspect = 0;
};

// The world is left-handed (x right when looking along +z, y up); GL is right-handed. The view mirrors z
// so that the screen shows x to the right, as the game's data means it.
Mat4 view_matrix(const View& view);
// The view's lens times its placement, for a picture of the given aspect (width / height).
Mat4 view_projection(const View& view, float aspect, float far_z);

// A solid the eye keeps out of: a static box collider's footprint (centre, half sizes along its own x and
// z, turned by `yaw` degrees), standing from the ground to `top`.
struct CameraObstacle {
  Vec3 centre;
  float half_x = 0, half_z = 0, yaw = 0, top = 0;
};
// The static, solid box colliders of the world (the buildings, walls), as the eye keeps out of them.
std::vector<CameraObstacle> camera_obstacles(const World& world);
// The share (0..1) of the way from `from` to `to` at which it first enters an obstacle; 1 for none.
float first_obstacle_along(Vec3 from, Vec3 to, const std::vector<CameraObstacle>& obstacles);
// Where an eye wanted at `eye` may stand, looking at a bus whose roof is at `anchor`: pulled in along
// the way to just short of the first obstacle between them, and where that would bring it too close,
// raised above that obstacle instead.
Vec3 clear_eye(Vec3 anchor, Vec3 eye, const std::vector<CameraObstacle>& obstacles);

// How near the next stop draws the chase camera up and towards the zone: 0 far off, 1 close by.
float stop_nearness(Vec3 bus, std::optional<Vec3> stop);
// The chase camera's wanted eye and target behind a bus at `pos` heading `fwd` (on the ground), with
// the next stop zone's middle when there is one: near a stop it rises and looks down at the zone, so the
// whole zone stays in view up to the bus standing in it.
View chase_view(Vec3 pos, Vec3 fwd, std::optional<Vec3> stop);
// The view from above, with the bus low in the picture: at least 30 m of road ahead of it in view.
// Given the corners of the next stop zone (on the ground) it rises and slides as far as it takes to
// keep them and the bus in the picture's middle column, clear of the HUD's top bar (the clock) and of
// the widgets down the sides, at any aspect from 4:3.
View top_down_view(Vec3 pos, Vec3 fwd, std::span<const Vec3> zone = {});
// What the top-down view keeps clear, in the picture's coordinates (-1..1, y up; x in units of the
// picture's half height, so it holds at every aspect).
inline constexpr float kTopDownClearTop = 0.72f, kTopDownClearBottom = -0.82f, kTopDownClearSide = 0.53f;
// The shake after a hit, `age` seconds ago, of a hit `strength` m/s into the surface: a small wobble
// (a few centimetres, at most kMaxShake metres) that dies away within half a second.
inline constexpr float kMaxShake = 0.3f;
Vec3 shake_offset(float strength, float age);

class CameraRig {
 public:
  CameraMode mode() const { return mode_; }
  void set_mode(CameraMode mode) { mode_ = mode, snap_ = true; }
  void cycle() { set_mode(static_cast<CameraMode>((static_cast<int>(mode_) + 1) % 3)); }

  // Follows the active object tagged "Player"; `showroom` is where to look when there is none, at a bus
  // `showroom_length` metres long. `dt` is the time since the last drawn frame, for smoothing.
  View update(const World& world, std::optional<Vec3> showroom, Vec3 showroom_forward, float dt,
              float showroom_length = 9);

 private:
  void follow_hits(Object& bus, float dt);
  const std::vector<CameraObstacle>& obstacles(const World& world);

  CameraMode mode_ = CameraMode::Chase;
  bool snap_ = true;
  std::vector<CameraObstacle> obstacles_;
  int obstacles_scene_ = -1;
  std::uint32_t hits_seen_ = 0;
  Handle<Object> hit_bus_;  // whose hits hits_seen_ counts
  float shake_strength_ = 0, shake_age_ = 10;
  Vec3 eye_{};
  Vec3 target_{};
  float orbit_ = 0;
};

}  // namespace bl::render
