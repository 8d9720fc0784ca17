#pragma once
// Tweens: movements that run by themselves on game time, in the world's tween phase (after delayed calls
// and routines). A path tween moves an object from where it is through a list of points. Tweens are
// owned by their world's tween engine; game code keeps a TweenHandle, which reads as invalid once the
// tween has completed, been killed, or lost its target.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/tween/ease.h"
#include "platform/tween/path.h"

namespace bl {

class Object;
class World;

enum class PathMode { Ignore, Full3D, TopDown2D, Sidescroller2D };
std::vector<std::string> enum_names(PathMode);

enum class LoopKind { Once, Yoyo };
std::vector<std::string> enum_names(LoopKind);

// Axes as a bitmask, so a data field can hold them as an int: X = 1, Y = 2, Z = 4.
using AxisSet = int;
namespace axis {
inline constexpr AxisSet None = 0, X = 1, Y = 2, Z = 4, All = 7;
}

struct PathTweenSettings {
  std::vector<Vec3> points{};
  bool local = false;  // points, position and rotation in the parent's space
  float speed_or_duration = 1.0f;
  bool speed_based = false;  // units per second along the path, else seconds for the whole path
  PathType type = PathType::Linear;
  PathMode mode = PathMode::Ignore;
  int resolution = 10;  // samples per Catmull-Rom segment
  bool close_loop = false;
  AxisSet lock_position = axis::None;  // axes the tween leaves alone
  AxisSet lock_rotation = axis::None;
  float look_ahead = 0.0f;  // part of the path (0..1) ahead to look at; 0 faces the direction of travel
  Ease ease = Ease::Linear;
  AnimationCurve custom_curve{};  // with Ease::Custom, over progress 0..1
  LoopKind loops = LoopKind::Once;

  std::function<void(int)> on_waypoint{};  // index into `points`
  std::function<void()> on_complete{};
  std::function<void()> on_step_complete{};
};

class Tween;

class TweenHandle {
 public:
  TweenHandle() = default;
  explicit TweenHandle(const std::shared_ptr<Tween>& tween) : tween_(tween), raw_(tween.get()) {}

  // Still running or paused: not completed, killed, or without its target.
  bool valid() const;
  void pause();
  void play();
  // Ends the tween at once, where it is, without its completion callback.
  void kill();
  // Lays out the path now, from where the target is now, instead of at the tween's first step.
  void force_init();
  // Jumps to points[index] (clamped to the list) and plays from there, or waits there paused. The
  // waypoint counts as passed: on_waypoint(index) comes at the next step.
  void goto_waypoint(int index, bool play = true);
  // This tween's own speed factor, on top of game time. Negative or non-finite values are refused.
  void set_time_scale(float scale);
  float time_scale() const;
  bool is_playing() const;

 private:
  // The tween while its engine still holds it. Everything runs on the main thread, so a tween not yet
  // expired cannot go while it is used: no shared_ptr need be made (an atomic count up and down) to read it.
  Tween* get() const { return tween_.expired() ? nullptr : raw_; }

  std::weak_ptr<Tween> tween_;
  Tween* raw_ = nullptr;
};

// Adds the tween engine to the world's tween phase; once per world, later calls do nothing.
void install_tweens(World& world);

// Starts a path tween on `target` (installing the engine if need be). The path begins where the target
// is at the tween's first step (or at force_init); when that is on points[0], points[0] is the start
// and counts as passed at once. on_waypoint(i) comes when points[i] is reached, going either way.
TweenHandle path_tween(World& world, Object& target, PathTweenSettings settings);

// Tweens the world's engine holds (running or paused); for tests and tools.
int tween_count(World& world);

}  // namespace bl
