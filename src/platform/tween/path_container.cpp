/*
 * Reads a waypoint path straight from the children of the container's object at each call, so a
 * child added, moved or removed shows in the next result, and registers the tween components under
 * the names that data uses for them.
 */
#include "platform/tween/path_container.h"

#include "platform/core/object.h"
#include "platform/data/type_registry.h"
#include "platform/tween/bezier_move.h"

namespace bl {

int PathContainer::count() const {
  return static_cast<int>(object().child_count());
}

// Borrowed pointers: the parent still owns its children.
std::vector<Object*> PathContainer::waypoints() const {
  std::vector<Object*> out;
  for (const auto& ch : object().children()) out.push_back(ch.get());
  return out;
}

// Entry i belongs to waypoints()[i].
std::vector<Vec3> PathContainer::positions(bool local) const {
  std::vector<Vec3> out;
  for (const auto& ch : object().children())
    out.push_back(local ? ch->transform().local_position() : ch->transform().position());
  return out;
}

void register_tween_types(TypeRegistry& registry) {
  registry.add<PathContainer>("PathContainer");
  registry.add<BezierMove>("BezierMove")
      .field("pathContainer", &BezierMove::pathContainer)
      .field("speed", &BezierMove::speed)
      .field("loop", &BezierMove::loop)
      .field("onStart", &BezierMove::onStart)
      .operation("StartMove", &BezierMove::StartMove)
      .operation("Stop", &BezierMove::Stop);
}

}  // namespace bl
