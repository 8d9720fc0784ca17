#include "stops/stops_types.h"

#include "platform/animation/animator.h"
#include "platform/data/type_registry.h"
#include "platform/navigation/nav_agent.h"
#include "platform/tween/bezier_move.h"
#include "platform/tween/ease.h"
#include "stops/city_traffic_controller.h"
#include "stops/drop_parking.h"
#include "stops/off_road_traffic_controller.h"
#include "stops/move_animator.h"
#include "stops/parking_controller.h"
#include "stops/pick_parking.h"
#include "stops/spline_move.h"

namespace {

// A custom ease curve shows as its keys, [[time, value], ...], linear between them.
bl::FieldType curve_keys_type() {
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

bl::Value curve_keys(const bl::AnimationCurve& curve) {
  bl::ValueList keys;
  for (const bl::CurveKey& k : curve.keys()) keys.push_back(bl::ValueList{k.time, k.value});
  return keys;
}

bl::AnimationCurve curve_from_keys(const bl::Value& v) {
  bl::AnimationCurve curve;
  for (const bl::Value& key : v.as<bl::ValueList>()) {
    const bl::ValueList& pair = key.as<bl::ValueList>();
    curve.add_key(pair[0].as<float>(), pair[1].as<float>());
  }
  return curve;
}

}  // namespace

void register_stops_types(bl::TypeRegistry& registry) {
  registry.add<ParkingController>("ParkingController")
      .field("totalParkingPoints", &ParkingController::totalParkingPoints)
      .field("currntParkingPointCounter", &ParkingController::currntParkingPointCounter)
      .field("pickParkingPoints", &ParkingController::pickParkingPoints)
      .field("pickParkingCounter", &ParkingController::pickParkingCounter)
      .field("pickParkingStart", &ParkingController::pickParkingStart)
      .field("noOfPickPassangers", &ParkingController::noOfPickPassangers)
      .field("totalpassangerInBus", &ParkingController::totalpassangerInBus)
      .field("passangerCounter", &ParkingController::passangerCounter)
      .field("doorOpenForPickPassangers", &ParkingController::doorOpenForPickPassangers)
      .field("dooropenForDropPassangers", &ParkingController::dooropenForDropPassangers)
      .field("GameComplete", &ParkingController::GameComplete)
      .operation("parkingPointActive", &ParkingController::parkingPointActive)
      .operation("onclickDoorOpen", &ParkingController::onclickDoorOpen);

  registry.add<PickParking>("PickParking")
      .field("frontleft", &PickParking::frontleft)
      .field("frontRight", &PickParking::frontRight)
      .field("backLeft", &PickParking::backLeft)
      .field("backRight", &PickParking::backRight)
      .field("wheelCounter", &PickParking::wheelCounter)
      .field("tmp", &PickParking::tmp)
      .field("passangers", &PickParking::passangers)
      .field("fillSeats", &PickParking::fillSeats)
      .field("vacantSeats", &PickParking::vacantSeats)
      .operation("passangersStartMoving", &PickParking::passangersStartMoving)
      .operation("wait", &PickParking::wait);

  registry.add<DropParking>("DropParking")
      .field("frontleft", &DropParking::frontleft)
      .field("frontRight", &DropParking::frontRight)
      .field("backLeft", &DropParking::backLeft)
      .field("backRight", &DropParking::backRight)
      .field("dropParkingStart", &DropParking::dropParkingStart)
      .field("wheelCounter", &DropParking::wheelCounter)
      .field("tmp", &DropParking::tmp)
      .field("passangers", &DropParking::passangers)
      .operation("startMoving", &DropParking::startMoving)
      .operation("wait", &DropParking::wait);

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

  registry.add<CityTrafficController>("CityTrafficController");
  registry.add<OffRoadTrafficController>("OffRoadTrafficController")
      .field("pos", &OffRoadTrafficController::pos)
      .field("targetNo", &OffRoadTrafficController::targetNo)
      .field("_agent", &OffRoadTrafficController::_agent);
}
