// The navigation of a browser build made without Recast/Detour (scripts/web.sh builds them from Debian's
// source package; where that cannot be fetched, this stands in): areas are read as usual, but no mesh is
// built, so agents find no path and stand where the level put them.

#include <cmath>

#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/navigation/nav_agent.h"
#include "platform/navigation/navmesh.h"

namespace bl {

namespace nav_detail {
struct MeshData {
  int polygons = 0;
};
struct AgentState {};
}  // namespace nav_detail

std::vector<std::string> enum_names(NavArea) {
  return {"Walkable", "Drivable"};
}

namespace {

void collect_under(const Object& o, std::vector<NavBox>& out) {
  if (!o.active_self()) return;
  for (auto* a : o.get_components<NavigationArea>()) {
    if (!a->enabled()) continue;
    NavBox box;
    box.area = a->area;
    const Transform& t = o.transform();
    const float hx = a->size.x * 0.5f, hz = a->size.z * 0.5f;
    const Vec3 c = a->center;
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
  for (std::size_t i = 1; i < corners.size(); ++i) sum += distance(corners[i - 1], corners[i]);
  return sum;
}

NavMesh::NavMesh(std::unique_ptr<nav_detail::MeshData> data) : data_(std::move(data)) {}
NavMesh::~NavMesh() = default;

int NavMesh::polygon_count() const {
  return data_->polygons;
}

std::optional<Vec3> NavMesh::nearest_point(Vec3, float, int) const {
  return std::nullopt;
}

NavPath NavMesh::find_path(Vec3, Vec3, int) const {
  return {};
}

std::shared_ptr<NavMesh> build_navmesh(std::span<const NavBox> areas, const NavBuildSettings&) {
  static bool told = false;
  if (!areas.empty() && !told) {
    told = true;
    log::warning("This build has no navigation meshes (made without Recast/Detour): agents stand still");
  }
  return nullptr;
}

std::shared_ptr<NavMesh> build_navmesh(World& world, const NavBuildSettings& settings) {
  const auto areas = collect_areas(world);
  return build_navmesh(areas, settings);
}

void NavigationMesh::rebuild() {
  const auto areas = collect_areas(object().root());
  mesh_ = build_navmesh(areas, {});
  built_ = true;
}

NavigationMesh* find_navigation_mesh(const Object& object) {
  Object& root = const_cast<Object&>(object).root();
  if (auto* m = root.get_component_in_children<NavigationMesh>()) return m;
  if (World* w = object.world()) return w->find_component<NavigationMesh>();
  return nullptr;
}

NavMeshAgent::NavMeshAgent() : state_(std::make_unique<nav_detail::AgentState>()) {}
NavMeshAgent::~NavMeshAgent() = default;

bool NavMeshAgent::hasPath() const {
  return false;
}

PathStatus NavMeshAgent::pathStatus() const {
  return PathStatus::Invalid;
}

void NavMeshAgent::clear_path() {
  velocity_ = desired_ = {};
}

void NavMeshAgent::ResetPath() {
  pending_ = false;
  clear_path();
}

void NavMeshAgent::set_is_stopped(bool stopped) {
  isStopped = stopped;
  if (stopped) velocity_ = desired_ = {};
}

bool NavMeshAgent::SetDestination(Vec3 target) {
  requested_ = target;
  clear_path();
  return false;
}

bool NavMeshAgent::plan(Vec3) {
  return false;
}

float NavMeshAgent::remainingDistance() const {
  return 0;
}

Vec3 NavMeshAgent::steeringTarget() const {
  return object().transform().position();
}

void NavMeshAgent::update() {}

}  // namespace bl
