#pragma once
// The 3D view's eye: behind the player's bus (chase), in its driver's seat (cockpit) or above it for
// parking (top-down); with no player bus, a slow turn around the showroom's bus.

#include <optional>

#include "platform/core/math.h"
#include "render/mat4.h"

namespace bl {
class World;
}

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
  CameraMode mode_ = CameraMode::Chase;
  bool snap_ = true;
  Vec3 eye_{};
  Vec3 target_{};
  float orbit_ = 0;
};

}  // namespace bl::render
