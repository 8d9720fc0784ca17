#include "render/dashboard.h"

#include <algorithm>
#include <cmath>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/visual/shape.h"

namespace bl::render {

namespace {

const Vec3 kDash{0.24f, 0.25f, 0.28f};
const Vec3 kFace{0.93f, 0.93f, 0.9f};
const Vec3 kRim{0.55f, 0.57f, 0.6f};
const Vec3 kNeedle{1.0f, 0.35f, 0.08f};

}  // namespace

float speedometer_degrees(float kmh) {
  return -120 + 240 * std::clamp(std::fabs(kmh) / kDialTopKmh, 0.0f, 1.0f);
}

void add_dashboard(SceneVisuals& visuals, const World& world) {
  const Object* bus = world.find_with_tag("Player");
  if (!bus) return;
  const Transform& t = bus->transform();
  const Mat4 frame = trs(t.position(), t.rotation(), {1, 1, 1});
  // The driver's seat, his wheel half a metre ahead of him; without a driver, the seat the cockpit
  // camera takes then.
  Vec3 seat{-0.55f, 1.3f, 3.7f - 0.35f};
  if (const Object* driver = child_with_role(*bus, ShapeRole::Driver))
    seat = driver->transform().local_position();
  // The bus's body is left out of this view, so the shelf reaches well past its sides and down to its
  // floor: from the seat, the widest picture (21:9) still ends on the shelf at the bottom corners.
  float width = 2.3f;
  if (const auto* box = bus->get_component<BoxCollider>())
    width = std::max(1.0f, std::fabs(box->size.x) - 0.1f);
  width += 2 * (std::fabs(seat.x) + 2.5f);
  auto add = [&](MeshKind mesh, const Mat4& local, Vec3 color) {
    VisualItem item;
    item.mesh = mesh;
    item.model = frame * local;
    item.color = color;
    item.casts_shadow = false;
    item.role = VisualRole::Bus;
    item.on_map = false;
    visuals.items.push_back(item);
  };
  // The shelf: from just beyond the wheel to the windscreen, its top level with the wheel's hub, low
  // enough that the kerb beside the bus stays in view.
  const float near_z = seat.z + 0.62f, depth = 0.4f, top = seat.y + 0.4f,
              height = std::max(0.35f, top - 0.2f);
  add(MeshKind::Box, translation({0, top - height / 2, near_z + depth / 2}) * scaling({width, height, depth}),
      kDash);
  // The dial on the shelf's face, just right of the wheel as the driver sees it (clear of the horn and
  // pedals at the bottom right), facing him.
  const Vec3 dial{seat.x + 0.34f, top - 0.1f, near_z - 0.012f};
  const Quat facing = Quat::axis_angle({1, 0, 0}, 90);  // the cylinder's axis along the bus
  add(MeshKind::Cylinder, translation(dial) * rotation(facing) * scaling({0.2f, 0.02f, 0.2f}), kRim);
  add(MeshKind::Cylinder,
      translation(dial - Vec3{0, 0, 0.006f}) * rotation(facing) * scaling({0.176f, 0.02f, 0.176f}), kFace);
  const auto* car = bus->get_component<VehicleController>();
  const float turn = speedometer_degrees(car ? car->speed_kmh() : 0);
  // Clockwise from straight up as the driver, looking along +z, sees it.
  const Quat needle = Quat::axis_angle({0, 0, 1}, -turn);
  add(MeshKind::Box,
      translation(dial - Vec3{0, 0, 0.02f}) * rotation(needle) * translation({0, 0.036f, 0}) *
          scaling({0.01f, 0.072f, 0.008f}),
      kNeedle);
}

}  // namespace bl::render
