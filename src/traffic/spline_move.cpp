/*
 * Moves an object along the points of a path container with one path tween at a time. StartMove
 * takes the points and the speed, build_points makes the list for the tween, and make_tween starts
 * it with callbacks to on_waypoint, hand_over and ReachedEnd. ReachedEnd begins the next leg, or
 * calls the arrival handler when loopType is none. waypoints, reverse and rndArray belong
 * together, since on_waypoint uses them to turn a tween index into the path's own numbering.
 */
#include "traffic/spline_move.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/data/value.h"
#include "traffic/walker_arrival.h"

namespace busline {

namespace {
WalkerArrivalHandler g_arrival_handler = nullptr;
}

void set_walker_arrival_handler(WalkerArrivalHandler handler) {
  g_arrival_handler = handler;
}
WalkerArrivalHandler walker_arrival_handler() {
  return g_arrival_handler;
}

std::vector<std::string> enum_names(TimeValue) {
  return {"time", "speed"};
}
std::vector<std::string> enum_names(LoopType) {
  return {"none", "loop", "pingPong", "random", "yoyo"};
}

void splineMove::start() {
  if (onStart) StartMove();
}

void splineMove::StartMove() {
  bl::PathContainer* path = pathContainer.get();
  if (!path) {
    bl::log::warning("{} has no path! Please set Path Container.", object().name());
    return;
  }
  waypoints = path->positions(local);
  // ChangeSpeed scales the tween against this value, so it keeps the speed of the start while
  // speed itself may change.
  originSpeed = speed;
  const int n = static_cast<int>(waypoints.size());
  if (n == 0) return;
  startPoint = std::clamp(startPoint, 0, n - 1);
  int k = startPoint;
  // startPoint counts in the path's own order: in a reversed list of 5 points, start point 1 lies
  // at index 3.
  if (reverse) {
    std::reverse(waypoints.begin(), waypoints.end());
    k = n - 1 - startPoint;
  }
  build_points(k);
  Stop();
  make_tween();
}

void splineMove::build_points(int k) {
  // Only a walk towards the path may start its list midway. Otherwise the list stays whole and
  // make_tween jumps to startPoint.
  if (!moveToPath) k = 0;
  wpPos.clear();
  for (std::size_t i = static_cast<std::size_t>(std::max(k, 0)); i < waypoints.size(); ++i)
    wpPos.push_back(waypoints[i] + bl::Vec3{0, sizeToAdd, 0});
  if (bl::PathContainer* path = pathContainer.get())
    while (events.size() < static_cast<std::size_t>(path->count())) events.emplace_back();
}

void splineMove::make_tween() {
  if (wpPos.empty()) return;
  bl::PathTweenSettings s;
  s.speed_based = timeValue == TimeValue::speed;
  s.loops = loopType == LoopType::yoyo ? bl::LoopKind::Yoyo : bl::LoopKind::Once;
  s.ease = easeType;
  s.custom_curve = animEaseType;
  // The callbacks hold a handle and not this, so one that comes after the component is gone does
  // nothing.
  bl::Handle<splineMove> self = handle_as<splineMove>();
  if (moveToPath) {
    s.on_waypoint = [self](int i) {
      if (splineMove* m = self.get()) m->hand_over(i);
    };
  } else {
    if (loopType == LoopType::yoyo) {
      // The tween itself runs back and forth here, so the end of a step only flips reverse, and no
      // on_complete is set.
      s.on_step_complete = [self] {
        if (splineMove* m = self.get()) m->ReachedEnd();
      };
    } else if (loopType == LoopType::random) {
      randomize_waypoints();
    }
    bl::Vec3 first = wpPos[0];
    if (local) {
      if (bl::PathContainer* path = pathContainer.get())
        first = path->object().transform().transform_point(first);
    }
    object().transform().set_position(first);
    s.on_waypoint = [self](int i) {
      if (splineMove* m = self.get()) m->on_waypoint(i);
    };
    if (loopType != LoopType::yoyo)
      s.on_complete = [self] {
        if (splineMove* m = self.get()) m->ReachedEnd();
      };
  }
  s.points = wpPos;
  s.local = local;
  s.speed_or_duration = originSpeed;
  s.type = pathType;
  s.mode = pathMode;
  s.resolution = 10;
  s.close_loop = closeLoop;
  s.lock_position = lockPosition;
  s.lock_rotation = lockRotation;
  s.look_ahead = lookAhead;
  tween = bl::path_tween(world(), object(), std::move(s));
  if (!moveToPath && startPoint > 0) {
    GoToWaypoint(startPoint);
    // Used once: later legs from ReachedEnd begin at their first point.
    startPoint = 0;
  }
  // A new leg is built at originSpeed, so a speed changed earlier is applied again: by speed, 8
  // over an original 5 gives time scale 1.6.
  if (speed != originSpeed) ChangeSpeed(speed);
}

// The tween numbers the path's own points from 0 and not the spot the walk began at, so point 0 is the
// path's first point: reached, the walker goes on along the path from there.
void splineMove::hand_over(int i) {
  if (i < 0) return;
  Stop();
  moveToPath = false;
  build_points(0);
  make_tween();
}

void splineMove::on_waypoint(int i) {
  const int n = static_cast<int>(waypoints.size());
  // With a reversed list of 4 points, index 0 is path point 3. ReachedEnd does not turn the list
  // round for a yoyo, so its indexes are taken as they are.
  if (loopType != LoopType::yoyo) {
    if (reverse) i = n - 1 - i;
    if (loopType == LoopType::random && i >= 0 && static_cast<std::size_t>(i) < rndArray.size())
      i = rndArray[static_cast<std::size_t>(i)];
  }
  currentPoint = i;
  if (i < 0 || static_cast<std::size_t>(i) >= events.size()) return;
  // ReachedEnd draws a new order that opens with currentPoint, this same last point, so its event
  // is not invoked at the end of the old order.
  if (loopType == LoopType::random && !rndArray.empty() && i == rndArray.back()) return;
  events[static_cast<std::size_t>(i)].invoke();
}

void splineMove::ReachedEnd() {
  switch (loopType) {
    case LoopType::loop:
      currentPoint = 0;
      make_tween();
      return;
    case LoopType::pingPong:
      // The flag and the list flip together, or on_waypoint would report mirrored numbers.
      reverse = !reverse;
      std::reverse(waypoints.begin(), waypoints.end());
      build_points(0);
      make_tween();
      return;
    case LoopType::random:
      make_tween();  // draws a new order
      return;
    case LoopType::yoyo:
      reverse = !reverse;
      return;
    case LoopType::none:
      if (WalkerArrivalHandler arrived = walker_arrival_handler()) arrived(*this);
      return;
  }
}

void splineMove::randomize_waypoints() {
  // Back to list order first, so the numbers 0 to n - 1 match wpPos before both are shuffled with
  // the same swaps.
  build_points(0);
  const int n = static_cast<int>(wpPos.size());
  rndArray.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) rndArray[static_cast<std::size_t>(i)] = i;
  for (int m = n; m >= 2; --m) {
    std::uniform_int_distribution<int> pick(0, m - 1);
    int r = pick(rand);
    std::swap(wpPos[static_cast<std::size_t>(m - 1)], wpPos[static_cast<std::size_t>(r)]);
    std::swap(rndArray[static_cast<std::size_t>(m - 1)], rndArray[static_cast<std::size_t>(r)]);
  }
  // Moves the point the walker is at to the front. With currentPoint 0, the order 2, 0, 1 becomes
  // 0, 2, 1.
  for (int p = 0; p < n; ++p)
    if (rndArray[static_cast<std::size_t>(p)] == currentPoint) {
      std::swap(wpPos[static_cast<std::size_t>(p)], wpPos[0]);
      std::swap(rndArray[static_cast<std::size_t>(p)], rndArray[0]);
      break;
    }
}

bl::Routine splineMove::timed_resume(float seconds) {
  co_await bl::wait_seconds(seconds);
  Resume();
}

void splineMove::Pause(float seconds) {
  // An earlier timed pause must not end this one early.
  if (resume_routine_) {
    stop_routine(resume_routine_);
    resume_routine_ = 0;
  }
  if (tween.valid()) tween.pause();
  // With seconds at 0 or below, or the component inactive, the pause lasts until Resume is called.
  if (seconds > 0 && is_active_and_enabled()) resume_routine_ = start_routine(timed_resume(seconds));
}

void splineMove::Resume() {
  if (tween.valid()) tween.play();
}

void splineMove::Stop() {
  stop_all_routines();
  resume_routine_ = 0;
  if (tween.valid()) tween.kill();
  tween = bl::TweenHandle();
}

void splineMove::SetPath(bl::PathContainer* newPath) {
  // Stopped first, because StartMove returns before its own Stop when the path is null or has no
  // points.
  Stop();
  pathContainer = newPath ? newPath->handle_as<bl::PathContainer>() : bl::Handle<bl::PathContainer>();
  StartMove();
}

void splineMove::ResetToStart() {
  Stop();
  currentPoint = 0;
  if (bl::PathContainer* path = pathContainer.get()) {
    auto points = path->positions(false);
    if (!points.empty()) object().transform().set_position(points[0] + bl::Vec3{0, sizeToAdd, 0});
  }
}

void splineMove::ChangeSpeed(float value) {
  // By speed, 10 over an original 5 gives scale 2; by time, 5 seconds over an original 10 gives 2
  // as well. The divisor is originSpeed or value, and a zero there is refused with speed left as
  // it was.
  const bool by_speed = timeValue == TimeValue::speed;
  // The tween's time scale is value / originSpeed for a speed and originSpeed / value for a duration.
  if (tween.valid() && (by_speed ? originSpeed : value) == 0) {
    bl::log::warning("{}: ChangeSpeed({}) refused: {}", object().name(), bl::format_float(value),
                     (by_speed ? "its path was started at speed 0" : "a path cannot take 0 seconds"));
    return;
  }
  speed = value;
  if (tween.valid()) tween.set_time_scale(by_speed ? value / originSpeed : originSpeed / value);
}

void splineMove::GoToWaypoint(int index) {
  if (!tween.valid()) return;
  if (reverse) index = static_cast<int>(waypoints.size()) - 1 - index;
  tween.force_init();
  tween.goto_waypoint(index, true);
}

}  // namespace busline
