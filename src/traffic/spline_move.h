#pragma once
// The path walker of a walking character or a car: hands the points of a waypoint path to the tween
// engine as one path tween, reacts to each waypoint passed, and at the end of the path loops or counts
// the passenger's arrival at a stop.

#include <random>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/data/event_list.h"
#include "platform/tween/path_container.h"
#include "platform/tween/tween.h"

namespace busline {

enum class TimeValue { time, speed };
enum class LoopType { none, loop, pingPong, random, yoyo };
std::vector<std::string> enum_names(TimeValue);
std::vector<std::string> enum_names(LoopType);

class splineMove : public bl::Component {
 public:
  bl::Handle<bl::PathContainer> pathContainer;
  bool onStart = false;
  bool moveToPath = false;
  bool reverse = false;
  int startPoint = 0;
  int currentPoint = 0;
  bool closeLoop = false;
  bool local = false;
  float lookAhead = 0;
  float sizeToAdd = 0;
  TimeValue timeValue = TimeValue::speed;
  float speed = 5;
  float originSpeed = 0;
  bl::AnimationCurve animEaseType;
  LoopType loopType = LoopType::none;
  std::vector<bl::Vec3> waypoints;
  std::vector<bl::Vec3> wpPos;
  std::vector<bl::EventList> events;  // one per waypoint
  bl::PathType pathType = bl::PathType::CatmullRom;
  bl::PathMode pathMode = bl::PathMode::Full3D;
  bl::Ease easeType = bl::Ease::Linear;
  bl::AxisSet lockPosition = bl::axis::None;
  bl::AxisSet lockRotation = bl::axis::None;
  bl::TweenHandle tween;
  std::mt19937 rand;
  std::vector<int> rndArray;

  void start() override;

  void StartMove();
  void Pause(float seconds = 0);
  void Resume();
  void Stop();
  void SetPath(bl::PathContainer* newPath);
  void ResetToStart();
  void ChangeSpeed(float value);
  void GoToWaypoint(int index);
  void ReachedEnd();

  bool is_moving() const { return tween.is_playing(); }
  bool paused() const { return tween.valid() && !tween.is_playing(); }

 private:
  void build_points(int k);
  void make_tween();
  void on_waypoint(int i);
  void hand_over(int i);
  void randomize_waypoints();
  bl::Routine timed_resume(float seconds);
  bl::RoutineId resume_routine_ = 0;
};

}  // namespace busline
