/*
 * Turns the enabled area components of an object tree into ground quads in world space, and
 * measures finished paths. Both collect_areas overloads feed their roots to one recursive walk
 * that appends to a single vector, a parent's areas before its children's. NavBox::flat makes the
 * same kind of quad without an object and in the same corner order, so a mesh can be built from
 * either source.
 */
#include <vector>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/navigation/navmesh.h"

// What navigation reads from the scene and measures on a path, the same with or without Recast/Detour.

namespace bl {

std::vector<std::string> enum_names(NavArea) {
  return {"Walkable", "Drivable"};
}

namespace {

void collect_under(const Object& o, std::vector<NavBox>& out) {
  // An inactive object ends the walk here, so its whole subtree is left out, even children that
  // are active themselves.
  if (!o.active_self()) return;
  for (auto* a : o.get_components<NavigationArea>()) {
    if (!a->enabled()) continue;
    NavBox box;
    box.area = a->area;
    const Transform& t = o.transform();
    const float hx = a->size.x * 0.5f, hz = a->size.z * 0.5f;
    const Vec3 c = a->center;
    // Going round from (-x, -z) by way of (-x, +z) gives the first three corners an upward normal
    // unless the transform turns the quad over.
    box.corners[0] = t.transform_point(c + Vec3{-hx, 0, -hz});
    box.corners[1] = t.transform_point(c + Vec3{-hx, 0, hz});
    box.corners[2] = t.transform_point(c + Vec3{hx, 0, hz});
    box.corners[3] = t.transform_point(c + Vec3{hx, 0, -hz});
    out.push_back(box);
  }
  for (const auto& ch : o.children()) collect_under(*ch, out);
}

}  // namespace

NavBox NavBox::flat(Vec3 c, float size_x, float size_z, float yaw_degrees, NavArea area) {
  NavBox box;
  box.area = area;
  const Quat r = Quat::euler({0, yaw_degrees, 0});
  const float hx = size_x * 0.5f, hz = size_z * 0.5f;
  box.corners[0] = c + r.rotate({-hx, 0, -hz});
  box.corners[1] = c + r.rotate({-hx, 0, hz});
  box.corners[2] = c + r.rotate({hx, 0, hz});
  box.corners[3] = c + r.rotate({hx, 0, -hz});
  return box;
}

std::vector<NavBox> collect_areas(const Object& root) {
  std::vector<NavBox> out;
  collect_under(root, out);
  return out;
}

std::vector<NavBox> collect_areas(const World& world) {
  std::vector<NavBox> out;
  for (Object* root : world.roots()) collect_under(*root, out);
  return out;
}

float NavPath::length() const {
  float sum = 0;
  // Starting at 1 makes a path with no corner or a single one 0 long.
  for (std::size_t i = 1; i < corners.size(); ++i) sum += distance(corners[i - 1], corners[i]);
  return sum;
}

}  // namespace bl
