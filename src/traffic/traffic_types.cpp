/*
 * Describes the walker, its animation driver and the two traffic car classes to the type registry,
 * name by name, through pointers to members. A field other than animEaseType needs only its
 * pointer; animEaseType also gets a described shape and two converters, and these three must
 * agree. The names are strings of their own, so renaming a C++ member does not rename what is
 * registered.
 */
#include "traffic/traffic_types.h"

#include <memory>

#include "platform/animation/animator.h"
#include "platform/data/type_registry.h"
#include "platform/navigation/nav_agent.h"
#include "platform/tween/bezier_move.h"
#include "platform/tween/ease.h"
#include "traffic/city_traffic_controller.h"
#include "traffic/move_animator.h"
#include "traffic/off_road_traffic_controller.h"
#include "traffic/spline_move.h"

namespace busline {

namespace {

// A custom ease curve shows as its keys, [[time, value], ...], linear between them.
bl::FieldType curve_keys_type() {
  // Built from the inside out, because make_shared copies each description: a change to number or
  // key after its copy would not reach the list. A key is fixed at two numbers, while the outer
  // list sets no size.
  bl::FieldType number;
  number.kind = bl::FieldKind::Float;
  bl::FieldType key;
  key.kind = bl::FieldKind::List;
  key.element = std::make_shared<const bl::FieldType>(number);
  key.list_size = 2;
  bl::FieldType keys;
  keys.kind = bl::FieldKind::List;
  keys.element = std::make_shared<const bl::FieldType>(key);
  return keys;
}

// Only the time and value of a key are kept, so keys at 0 and 1 with those same values come out as
// [[0, 0], [1, 1]].
bl::Value curve_keys(const bl::AnimationCurve& curve) {
  bl::ValueList keys;
  for (const bl::CurveKey& k : curve.keys()) keys.push_back(bl::ValueList{k.time, k.value});
  return keys;
}

// The inverse of curve_keys, adding the keys in list order. It needs the two numbers per key that
// curve_keys_type declares; an empty list adds no keys.
bl::AnimationCurve curve_from_keys(const bl::Value& v) {
  bl::AnimationCurve curve;
  for (const bl::Value& key : v.as<bl::ValueList>()) {
    const bl::ValueList& pair = key.as<bl::ValueList>();
    curve.add_key(pair[0].as<float>(), pair[1].as<float>());
  }
  return curve;
}

}  // namespace

void register_traffic_types(bl::TypeRegistry& registry) {
  // The conformance test compares the registered names of game classes with its table, so a field
  // or operation added here needs an entry there. events, tween and rand are not registered.
  registry.add<splineMove>("splineMove")
      .field("pathContainer", &splineMove::pathContainer)
      .field("onStart", &splineMove::onStart)
      .field("moveToPath", &splineMove::moveToPath)
      .field("reverse", &splineMove::reverse)
      .field("startPoint", &splineMove::startPoint)
      .field("currentPoint", &splineMove::currentPoint)
      .field("closeLoop", &splineMove::closeLoop)
      .field("local", &splineMove::local)
      .field("lookAhead", &splineMove::lookAhead)
      .field("sizeToAdd", &splineMove::sizeToAdd)
      .field("timeValue", &splineMove::timeValue)
      .field("speed", &splineMove::speed)
      .field("originSpeed", &splineMove::originSpeed)
      .field("animEaseType", &splineMove::animEaseType, curve_keys_type(), curve_keys, curve_from_keys)
      .field("loopType", &splineMove::loopType)
      .field("waypoints", &splineMove::waypoints)
      .field("wpPos", &splineMove::wpPos)
      .field("pathType", &splineMove::pathType)
      .field("pathMode", &splineMove::pathMode)
      .field("easeType", &splineMove::easeType)
      .field("lockPosition", &splineMove::lockPosition)
      .field("lockRotation", &splineMove::lockRotation)
      .field("rndArray", &splineMove::rndArray)
      .operation("StartMove", &splineMove::StartMove)
      .operation("Pause", &splineMove::Pause)
      .operation("Resume", &splineMove::Resume)
      .operation("Stop", &splineMove::Stop)
      .operation("SetPath", &splineMove::SetPath)
      .operation("ResetToStart", &splineMove::ResetToStart)
      .operation("ChangeSpeed", &splineMove::ChangeSpeed)
      .operation("GoToWaypoint", &splineMove::GoToWaypoint)
      .operation("ReachedEnd", &splineMove::ReachedEnd);

  registry.add<MoveAnimator>("MoveAnimator")
      .field("speed", &MoveAnimator::speed)
      .field("angle", &MoveAnimator::angle)
      .field("inBus", &MoveAnimator::inBus)
      .field("mType", &MoveAnimator::mType)
      .field("hMove", &MoveAnimator::hMove)
      .field("bMove", &MoveAnimator::bMove)
      .field("nAgent", &MoveAnimator::nAgent)
      .field("animator", &MoveAnimator::animator)
      .field("lastRotY", &MoveAnimator::lastRotY);

  // Registered without members, which still makes the class known to the registry by name.
  registry.add<CityTrafficController>("CityTrafficController");
  registry.add<OffRoadTrafficController>("OffRoadTrafficController")
      .field("pos", &OffRoadTrafficController::pos)
      .field("targetNo", &OffRoadTrafficController::targetNo)
      .field("_agent", &OffRoadTrafficController::_agent);
}

}  // namespace busline
