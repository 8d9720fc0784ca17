/*
 * Makes the car stand by pausing its path walker and drive on by resuming it; without a walker,
 * neither does anything.
 */
#include "traffic/city_traffic_controller.h"

#include "platform/core/object.h"
#include "traffic/spline_move.h"

namespace busline {

void CityTrafficController::stand(bool on) {
  auto* walker = object().get_component<splineMove>();
  if (!walker) return;
  if (on)
    walker->Pause(0);
  else
    walker->Resume();
}

}  // namespace busline
