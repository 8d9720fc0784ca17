/*
 * Keeps a list of enabled surfaces and a kerb switch in each world's state. Surfaces join and
 * leave the list as they are enabled and disabled, and drag_surfaces filters it afresh on each
 * call, so a changed switch counts from the next call.
 */
#include "platform/vehicle/drag_surface.h"

#include <algorithm>
#include <cmath>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/core/world_state.h"

namespace bl {

namespace {

struct Surfaces : WorldState {
  std::vector<Handle<Component>> list;
};

struct KerbDrag : WorldState {
  bool on = kKerbDragByDefault;
};

}  // namespace

bool DragSurface::contains(Vec3 p) const {
  // Offset and half size are both scaled, with fabs covering negative scales: at size 3 and scale
  // 2, local x 1.4 gives 2.8 against 3, inside. Height is not tested.
  const Vec3 local = object().transform().inverse_transform_point(p);
  const Vec3 scale = object().transform().lossy_scale();
  return std::fabs(local.x * scale.x) <= std::fabs(size.x * scale.x) / 2 &&
         std::fabs(local.z * scale.z) <= std::fabs(size.z * scale.z) / 2;
}

void DragSurface::on_enable() {
  world().state<Surfaces>().list.push_back(handle());
}

void DragSurface::on_disable() {
  auto& list = world().state<Surfaces>().list;
  std::erase_if(list, [&](const Handle<Component>& h) { return h.empty() || h == this; });
}

std::vector<const DragSurface*> drag_surfaces(const World& world) {
  std::vector<const DragSurface*> out;
  const bool kerbs = kerb_drag(world);
  if (const Surfaces* s = world.find_state<Surfaces>())
    for (const Handle<Component>& h : s->list)
      if (const auto* d = dynamic_cast<const DragSurface*>(h.get()); d && (kerbs || !d->kerb))
        out.push_back(d);
  return out;
}

void set_kerb_drag(World& world, bool on) {
  world.state<KerbDrag>().on = on;
}

bool kerb_drag(const World& world) {
  // The state exists only once set_kerb_drag has run; until then the default answers.
  const KerbDrag* k = world.find_state<KerbDrag>();
  return k ? k->on : kKerbDragByDefault;
}

}  // namespace bl
