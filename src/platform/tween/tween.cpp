#include "platform/tween/tween.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

namespace bl {

std::vector<std::string> enum_names(PathMode) {
  return {"Ignore", "Full3D", "TopDown2D", "Sidescroller2D"};
}
std::vector<std::string> enum_names(LoopKind) {
  return {"Once", "Yoyo"};
}

namespace {
// An object this close to points[0] starts on it rather than a short first stretch away.
constexpr float kOnPoint = 1e-3f;
// Slack on the end of a turn, so time summed from frames that add up to the duration ends it.
constexpr double kTimeSlack = 1e-9;

Vec3 keep_locked(Vec3 wanted, Vec3 current, AxisSet locked) {
  if (locked & axis::X) wanted.x = current.x;
  if (locked & axis::Y) wanted.y = current.y;
  if (locked & axis::Z) wanted.z = current.z;
  return wanted;
}
}  // namespace

class Tween {
 public:
  Tween(Object& target, PathTweenSettings settings) : target_(target.handle()), s_(std::move(settings)) {}

  bool target_alive() const {
    const Object* o = target_.get();
    return o && !o->destroy_pending();
  }
  bool live() const { return !killed_ && target_alive(); }

  void init();
  void step(double dt);
  void goto_waypoint(int index, bool play);

  Handle<Object> target_;
  PathTweenSettings s_;
  bool killed_ = false;
  bool playing_ = true;
  bool inited_ = false;
  float time_scale_ = 1.0f;

 private:
  float distance_now() const;
  double invert_ease(float fraction) const;
  void apply(float d);
  Vec3 look_direction(float d, Vec3 here) const;  // here: the path's point at d
  // Fires on_waypoint for the points met going from `from` to `to`; false when a callback killed or
  // jumped the tween or doomed its target, so the step must not go on. A pause still hears of the points
  // the object has already gone past.
  bool fire_crossings(float from, float to, unsigned generation);
  bool disturbed(unsigned generation) const { return !live() || generation_ != generation; }

  SampledPath path_;
  std::vector<int> node_point_;  // index into points of each node; -1 for the start and the closing node
  double duration_ = 0;
  double elapsed_ = 0;     // within the current turn
  bool backward_ = false;  // this turn of a yoyo plays back
  float dist_ = 0;         // where along the path the target was put last
  int announce_ = -1;      // a waypoint counted as passed without moving past it
  unsigned generation_ = 0;
};

void Tween::init() {
  if (inited_) return;
  inited_ = true;
  Object* o = target_.get();
  if (!o) {
    killed_ = true;
    return;
  }
  Vec3 start = s_.local ? o->transform().local_position() : o->transform().position();
  std::vector<Vec3> nodes;
  if (!s_.points.empty() && distance(start, s_.points.front()) <= kOnPoint) {
    announce_ = 0;
  } else {
    nodes.push_back(start);
    node_point_.push_back(-1);
  }
  for (std::size_t i = 0; i < s_.points.size(); ++i) {
    nodes.push_back(s_.points[i]);
    node_point_.push_back(static_cast<int>(i));
  }
  path_ = SampledPath(std::move(nodes), s_.type, s_.close_loop, s_.resolution);
  if (path_.closed()) node_point_.push_back(-1);

  if (!s_.speed_based) {
    duration_ = std::max(0.0f, s_.speed_or_duration);
  } else if (s_.speed_or_duration > 0) {
    duration_ = path_.length() / s_.speed_or_duration;
  } else {
    log::warning("A path tween on \"{}\" has no speed; it stays where it is", o->path());
    duration_ = std::numeric_limits<double>::infinity();
  }
}

float Tween::distance_now() const {
  double t = duration_ > 0 ? elapsed_ / duration_ : 1.0;
  if (backward_) t = 1.0 - t;
  float f = evaluate_ease(s_.ease, static_cast<float>(t), &s_.custom_curve);
  return std::clamp(f, 0.0f, 1.0f) * path_.length();
}

// Progress at which the ease first reaches `fraction`; exact for eases that only go up.
double Tween::invert_ease(float fraction) const {
  if (s_.ease == Ease::Linear) return fraction;
  double lo = 0, hi = 1;
  for (int i = 0; i < 40; ++i) {
    double mid = (lo + hi) / 2;
    (evaluate_ease(s_.ease, static_cast<float>(mid), &s_.custom_curve) < fraction ? lo : hi) = mid;
  }
  return hi;
}

Vec3 Tween::look_direction(float d, Vec3 here) const {
  float length = path_.length();
  if (length <= 0) return {};
  float sign = backward_ ? -1.0f : 1.0f;
  if (s_.look_ahead > 0) {
    float ahead = d + sign * std::min(s_.look_ahead, 1.0f) * length;
    ahead = path_.closed() ? ahead - std::floor(ahead / length) * length : std::clamp(ahead, 0.0f, length);
    Vec3 v = path_.at(ahead) - here;
    if (v.length() > 1e-4f) return v;
    // Too near the end to look ahead: face along the path instead.
  }
  float step = std::min(0.01f, length * 0.01f);
  float next = d + sign * step;
  if (next >= 0 && next <= length) return path_.at(next) - here;
  if (path_.closed()) return path_.at(next < 0 ? next + length : next - length) - here;
  return here - path_.at(d - sign * step);
}

void Tween::apply(float d) {
  Object* o = target_.get();
  if (!o) return;
  Transform& tf = o->transform();
  const Vec3 here = path_.at(d);
  Vec3 p = here;
  if (s_.lock_position != axis::None)
    p = keep_locked(here, s_.local ? tf.local_position() : tf.position(), s_.lock_position);
  s_.local ? tf.set_local_position(p) : tf.set_position(p);

  if (s_.mode == PathMode::Ignore) return;
  Vec3 dir = look_direction(d, here);
  Vec3 euler;
  switch (s_.mode) {
    case PathMode::Ignore:
      return;
    case PathMode::Full3D: {
      Vec3 n = dir.normalized();
      if (n.length() == 0) return;
      euler = {-std::asin(std::clamp(n.y, -1.0f, 1.0f)) * kRadToDeg, yaw_of(n), 0};
      break;
    }
    case PathMode::TopDown2D:
      if (std::hypot(dir.x, dir.z) < 1e-6f) return;
      if (s_.lock_rotation == axis::None) {
        // A yaw alone, with its zeros in sight of the inlined euler: two of its three turns fold away.
        const Quat q = Quat::euler({0, yaw_of(dir), 0});
        s_.local ? tf.set_local_rotation(q) : tf.set_rotation(q);
        return;
      }
      euler = {0, yaw_of(dir), 0};
      break;
    case PathMode::Sidescroller2D:
      if (std::hypot(dir.x, dir.y) < 1e-6f) return;
      euler = {0, 0, std::atan2(dir.y, dir.x) * kRadToDeg};
      break;
  }
  if (s_.lock_rotation != axis::None) {
    Quat wanted = Quat::euler(euler);
    euler = keep_locked(wanted.to_euler(), s_.local ? tf.local_euler_angles() : tf.euler_angles(),
                        s_.lock_rotation);
  }
  Quat q = Quat::euler(euler);
  s_.local ? tf.set_local_rotation(q) : tf.set_rotation(q);
}

bool Tween::fire_crossings(float from, float to, unsigned generation) {
  if (from == to || !s_.on_waypoint) return true;
  // Node distances only grow along the path, so the nodes met lie in one run of them, found by halving:
  // going forward those in (from, to], going back those in [to, from).
  const bool forward = to > from;
  auto first_past = [this, forward](float d) {
    std::size_t lo = 0, hi = node_point_.size();
    while (lo < hi) {
      std::size_t mid = lo + (hi - lo) / 2;
      float at = path_.node_distance(mid);
      (forward ? at <= d : at < d) ? lo = mid + 1 : hi = mid;
    }
    return lo;
  };
  const std::size_t begin = first_past(forward ? from : to), end = first_past(forward ? to : from);
  for (std::size_t i = begin; i < end; ++i) {
    std::size_t k = forward ? i : end - 1 - (i - begin);
    int point = node_point_[k];
    if (point < 0) continue;
    s_.on_waypoint(point);
    if (disturbed(generation)) return false;
  }
  return true;
}

void Tween::step(double dt) {
  if (killed_) return;
  if (!target_alive()) {
    killed_ = true;
    return;
  }
  init();
  if (killed_) return;
  unsigned generation = generation_;
  if (announce_ >= 0) {
    int point = std::exchange(announce_, -1);
    if (s_.on_waypoint) s_.on_waypoint(point);
    if (disturbed(generation)) return;
  }
  double remaining = dt * time_scale_;
  if (!playing_ || remaining <= 0) return;
  for (;;) {
    double next = elapsed_ + remaining;
    bool turn_ends = next >= duration_ - kTimeSlack;
    elapsed_ = turn_ends ? duration_ : next;
    remaining = turn_ends ? std::max(0.0, next - duration_) : 0.0;
    float from = std::exchange(dist_, distance_now());
    apply(dist_);
    // Paused by a callback at the last point: the end waits for play().
    if (!fire_crossings(from, dist_, generation) || !turn_ends || !playing_) return;
    if (s_.loops == LoopKind::Once) {
      killed_ = true;
      if (s_.on_complete) s_.on_complete();
      return;
    }
    if (s_.on_step_complete) s_.on_step_complete();
    if (disturbed(generation) || !playing_) return;
    backward_ = !backward_;
    elapsed_ = 0;
    // A path of no length would turn for ever within one frame.
    if (remaining <= 0 || duration_ <= kTimeSlack) return;
  }
}

void Tween::goto_waypoint(int index, bool play) {
  if (!live()) return;
  init();
  if (killed_ || s_.points.empty()) return;
  int count = static_cast<int>(s_.points.size());
  if (index < 0 || index >= count) {
    log::warning("goto_waypoint({}) is outside a path of {} points", index, count);
    index = std::clamp(index, 0, count - 1);
  }
  auto it = std::find(node_point_.begin(), node_point_.end(), index);
  std::size_t k = static_cast<std::size_t>(it - node_point_.begin());
  float d = path_.node_distance(k);
  float length = path_.length();
  double t = invert_ease(length > 0 ? d / length : 0.0f);
  if (std::isfinite(duration_)) elapsed_ = (backward_ ? 1.0 - t : t) * duration_;
  dist_ = d;
  apply(d);
  announce_ = index;
  ++generation_;
  playing_ = play;
}

// --- the engine ----------------------------------------------------------------------------------------

namespace {

// The world's tweens, run in its tween phase.
class TweenEngine : public WorldState {
 public:
  explicit TweenEngine(World& world)
      : world_(world), system_(world.add_system(SystemPhase::Tweens, [this] { update(); })) {}
  ~TweenEngine() override { world_.remove_system(system_); }

  void update() {
    double dt = to_seconds(world_.clock().scaled_delta_flicks());
    // Tweens started by callbacks in this pass wait for the next frame. Only this pass frees tweens, so
    // a callback that kills its tween or starts others frees nothing under the step: a new tween may
    // move the pointers, not the tweens they own.
    const std::size_t n = tweens_.size();
    for (std::size_t i = 0; i < n; ++i) tweens_[i]->step(dt);
    std::erase_if(tweens_, [](const std::shared_ptr<Tween>& t) { return !t->live(); });
  }

  std::vector<std::shared_ptr<Tween>> tweens_;

 private:
  World& world_;
  int system_;
};

}  // namespace

void install_tweens(World& world) {
  world.state<TweenEngine>();
}

TweenHandle path_tween(World& world, Object& target, PathTweenSettings settings) {
  auto tween = std::make_shared<Tween>(target, std::move(settings));
  world.state<TweenEngine>().tweens_.push_back(tween);
  return TweenHandle(tween);
}

int tween_count(World& world) {
  const TweenEngine& engine = world.state<TweenEngine>();
  return static_cast<int>(std::count_if(engine.tweens_.begin(), engine.tweens_.end(),
                                        [](const std::shared_ptr<Tween>& t) { return t->live(); }));
}

// --- handles -------------------------------------------------------------------------------------------

bool TweenHandle::valid() const {
  Tween* t = get();
  return t && t->live();
}

void TweenHandle::pause() {
  if (Tween* t = get(); t && t->live()) t->playing_ = false;
}

void TweenHandle::play() {
  if (Tween* t = get(); t && t->live()) t->playing_ = true;
}

void TweenHandle::kill() {
  if (Tween* t = get()) t->killed_ = true;
}

void TweenHandle::force_init() {
  if (Tween* t = get(); t && t->live()) t->init();
}

void TweenHandle::goto_waypoint(int index, bool play) {
  if (Tween* t = get()) t->goto_waypoint(index, play);
}

void TweenHandle::set_time_scale(float scale) {
  if (!std::isfinite(scale) || scale < 0) {
    log::warning("A tween's time scale must be 0 or more; kept the old one");
    return;
  }
  if (Tween* t = get()) t->time_scale_ = scale;
}

float TweenHandle::time_scale() const {
  const Tween* t = get();
  return t ? t->time_scale_ : 1.0f;
}

bool TweenHandle::is_playing() const {
  const Tween* t = get();
  return t && t->live() && t->playing_;
}

}  // namespace bl
