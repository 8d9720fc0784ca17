#pragma once
// Navigation meshes for walkers and traffic: areas of the level marked as walkable or drivable, the mesh
// built from them, and the component that builds it when a level starts.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace bl {

class Object;
class TypeRegistry;
class World;

enum class NavArea { Walkable, Drivable };
std::vector<std::string> enum_names(NavArea);

// Bit of an area in an agent's areaMask.
constexpr int area_bit(NavArea a) {
  return 1 << static_cast<int>(a);
}
constexpr int kAllAreas = -1;

// A box on the ground that agents may use, turned and scaled with its object. Areas may overlap; where a
// Walkable and a Drivable area overlap at the same height, the ground counts as Drivable.
class NavigationArea : public Component {
 public:
  Vec3 size{10, 0, 10};  // x and z used
  Vec3 center{0, 0, 0};  // local offset
  NavArea area = NavArea::Walkable;
};

// An area in world space: four corners of its ground quad.
struct NavBox {
  Vec3 corners[4];
  NavArea area = NavArea::Walkable;

  // An axis-aligned box turned by `yaw_degrees` about its centre, for tools and benchmarks.
  static NavBox flat(Vec3 world_center, float size_x, float size_z, float yaw_degrees = 0,
                     NavArea area = NavArea::Walkable);
};

// The areas of enabled NavigationArea components on active objects: under `root`, or in the whole world.
std::vector<NavBox> collect_areas(const Object& root);
std::vector<NavBox> collect_areas(const World& world);

struct NavBuildSettings {
  float cell_size = 0.4f;  // metres; the finer, the slower the build
  float cell_height = 0.2f;
  float agent_radius = 1.0f;  // the mesh keeps this far from its edges (a car's half width)
  float agent_height = 2.0f;
  float max_climb = 0.4f;   // steps up to this height join areas at different heights
  float max_slope = 45.0f;  // degrees
  int threads = 0;          // tiles built side by side on this many threads; 0: one per core
};

enum class PathStatus { Complete, Partial, Invalid };

struct NavPath {
  PathStatus status = PathStatus::Invalid;
  std::vector<Vec3> corners;  // start, the turns, end
  float length() const;
};

namespace nav_detail {
struct MeshData;
}

// How far from the mesh a point may be and still snap onto it: horizontally, and up or down.
constexpr float kSnapReach = 5.0f;
constexpr float kSnapHeight = 4.0f;

// A built mesh. Queries are for the main thread only (they share one search state).
class NavMesh {
 public:
  explicit NavMesh(std::unique_ptr<nav_detail::MeshData> data);
  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  int polygon_count() const;
  // The nearest point of the mesh within `reach` metres across (and kSnapHeight up or down).
  std::optional<Vec3> nearest_point(Vec3 p, float reach = kSnapReach, int area_mask = kAllAreas) const;
  // From the mesh point nearest `from` to the one nearest `to` (each within kSnapReach). Invalid when
  // either is off the mesh; Partial, ending at the closest reachable point, when `to` cannot be reached.
  NavPath find_path(Vec3 from, Vec3 to, int area_mask = kAllAreas) const;

  nav_detail::MeshData& data() const { return *data_; }

 private:
  std::unique_ptr<nav_detail::MeshData> data_;
};

// Built in tiles, in parallel, before it returns. nullptr when there are no areas or nothing of them is
// left after keeping agent_radius from the edges.
std::shared_ptr<NavMesh> build_navmesh(std::span<const NavBox> areas, const NavBuildSettings& settings = {});
// From every active area of the world.
std::shared_ptr<NavMesh> build_navmesh(World& world, const NavBuildSettings& settings = {});

// Builds the mesh of the areas under its object's root in its start step, once every object of the level
// has been created; later changes to the areas need rebuild().
class NavigationMesh : public Component {
 public:
  float cellSize = 0.4f;
  float agentRadius = 1.0f;

  // The mesh, or nullptr before the build and when the level has no usable areas.
  std::shared_ptr<NavMesh> mesh() const { return mesh_; }
  bool built() const { return built_; }
  void ensure_built() {
    if (!built_) rebuild();
  }
  void rebuild();
  void Rebuild() { rebuild(); }

  void start() override { ensure_built(); }

 private:
  std::shared_ptr<NavMesh> mesh_;
  bool built_ = false;
};

// The mesh component an object's agents use: the first under its root, else the first in its world.
NavigationMesh* find_navigation_mesh(const Object& object);

// "NavigationArea", "NavigationMesh" (operation Rebuild) and "NavMeshAgent".
void register_navigation_types(TypeRegistry& registry);

}  // namespace bl
