/*
 * Keeps a camera height and a marker for one followed object, and collects the markers to draw
 * from a world. on_create replaces the configured height with the stored one, zoom changes and
 * stores it, and camera_position adds it to the followed object's position. follow moves the
 * player icon from one object to the next, remembering whether it had to create the marker.
 */
#include "platform/minimap/minimap.h"

#include <algorithm>
#include <cmath>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/data/type_registry.h"
#include "platform/store/store.h"

namespace bl {

namespace {

// NaN passes through std::clamp, so it is turned into lo first. The upper bound is raised to at
// least lo because std::clamp requires ordered bounds: with lo 20 and hi 10, every height becomes
// 20.
float clamp_height(float h, float lo, float hi) {
  if (std::isnan(h)) return lo;
  return std::clamp(h, lo, std::max(lo, hi));
}

}  // namespace

void Minimap::on_create() {
  Store* store = shared_store();
  if (heightKey.empty() || !store) return;
  float saved = store->has_key(heightKey) ? store->get_float(heightKey) : cameraHeight;
  cameraHeight = clamp_height(saved, minHeight, maxHeight);
}

// Following the same object again still reapplies the icon and color, so changed settings take
// effect.
void Minimap::follow(Object* target) {
  if (target_.get() == target) {
    if (!target) return;
  } else if (MinimapMarker* old = added_marker_.get()) {
    // The marker we put on the previous bus would otherwise keep showing the player icon there.
    if (old->has_world()) old->world().destroy(*old);
    added_marker_.reset();
  }
  target_ = target ? target->handle() : Handle<Object>();
  if (!target) return;

  MinimapMarker* marker = target->get_component<MinimapMarker>();
  if (!marker) {
    marker = &target->add_component<MinimapMarker>();
    // Set only for a marker created here, so one the object already had is never destroyed on a
    // change of target.
    added_marker_ = marker->handle_as<MinimapMarker>();
    if (Object* t = markerTemplate.get())
      if (const MinimapMarker* seed = t->get_component<MinimapMarker>()) marker->size = seed->size;
  }
  marker->sprite = playerIconSprite;
  marker->color = playerIconColor;
}

void Minimap::zoom(float steps) {
  // With the default settings, one step in takes 60 to 50, and one step out from 145 stops at 150.
  cameraHeight = clamp_height(cameraHeight - steps * zoomStep, minHeight, maxHeight);
  if (Store* store = shared_store(); store && !heightKey.empty()) store->set_float(heightKey, cameraHeight);
}

Vec3 Minimap::camera_position() const {
  const Object* t = target_.get();
  Vec3 p = (t ? *t : object()).transform().position();
  return {p.x, p.y + cameraHeight, p.z};
}

std::vector<const MinimapMarker*> Minimap::visible_markers(const World& world) const {
  std::vector<const MinimapMarker*> out;
  std::vector<const Object*> stack;
  std::vector<Object*> roots = world.roots();
  // Pushed in reverse because the stack pops the last entry first; children are pushed the same
  // way, which gives parents before children and siblings in order.
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back(*it);
  while (!stack.empty()) {
    const Object* o = stack.back();
    stack.pop_back();
    // Skipping an object here also skips its whole subtree, since its children are never pushed.
    // That is why checking active_self alone is enough.
    if (!o->active_self() || o->destroy_pending()) continue;
    for (const auto& c : o->components())
      if (auto* m = dynamic_cast<const MinimapMarker*>(c.get()); m && m->enabled() && !m->destroy_pending())
        out.push_back(m);
    auto ch = o->children();
    for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(it->get());
  }
  return out;
}

void register_minimap_types(TypeRegistry& registry) {
  registry.add<Minimap>("Minimap")
      .field("bus", &Minimap::bus)
      .field("markerTemplate", &Minimap::markerTemplate)
      .field("playerIconSprite", &Minimap::playerIconSprite)
      .field("playerIconColor", &Minimap::playerIconColor)
      .field("cameraHeight", &Minimap::cameraHeight)
      .field("minHeight", &Minimap::minHeight)
      .field("maxHeight", &Minimap::maxHeight)
      .field("zoomStep", &Minimap::zoomStep)
      .field("heightKey", &Minimap::heightKey)
      .operation("ZoomIn", &Minimap::ZoomIn)
      .operation("ZoomOut", &Minimap::ZoomOut);
  registry.add<MinimapMarker>("MinimapMarker")
      .field("sprite", &MinimapMarker::sprite)
      .field("color", &MinimapMarker::color)
      .field("size", &MinimapMarker::size);
}

}  // namespace bl
