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
// The mesh type still needs a complete definition here, because NavMesh's destructor deletes it
// through a unique_ptr.
struct MeshData {
  int polygons = 0;
};
// Empty, but complete, so that the agent's constructor can make one and its destructor can delete
// it.
struct AgentState {};
}  // namespace nav_detail

NavMesh::NavMesh(std::unique_ptr<nav_detail::MeshData> data) : data_(std::move(data)) {}
NavMesh::~NavMesh() = default;

int NavMesh::polygon_count() const {
  return data_->polygons;
}

std::optional<Vec3> NavMesh::nearest_point(Vec3, float, int) const {
  return std::nullopt;
}

NavPath NavMesh::find_path(Vec3, Vec3, int) const {
  // A default NavPath has status Invalid and no corners, the same answer as a failed search on a
  // real mesh.
  return {};
}

std::shared_ptr<NavMesh> build_navmesh(std::span<const NavBox> areas, const NavBuildSettings&) {
  // Static, so the warning comes once per run however many levels are loaded; a level without
  // areas does not trigger it.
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
  // The areas are collected only so that build_navmesh can tell whether to warn; cellSize and
  // agentRadius play no part.
  const auto areas = collect_areas(object().root());
  mesh_ = build_navmesh(areas, {});
  // Marks the attempt as done, so ensure_built() does not walk the tree again.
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
  // The target is noted but pending_ is not set, so pathPending() stays false and a caller polling
  // it does not wait for a plan.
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

bool NavMeshAgent::remaining_within(float limit) const {
  // The distance is 0 here, so this is true for a limit of 0 or more although nothing has arrived;
  // hasPath() tells the difference.
  return remainingDistance() <= limit;
}

Vec3 NavMeshAgent::steeringTarget() const {
  // Without a path the steering target is the object's own position, which gives a caller no
  // direction to turn to.
  return object().transform().position();
}

// Leaves the transform alone, so other code may place the object freely.
void NavMeshAgent::update() {}

}  // namespace bl
