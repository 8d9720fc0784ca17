#include "render/still_city.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/core/world.h"
#include "platform/physics/rigid_body.h"
#include "platform/visual/shape.h"
#include "render/meshes.h"

namespace bl::render {
namespace {

bool holds(const std::vector<const VisualItem*>& items, const Object* o) {
  return std::any_of(items.begin(), items.end(), [&](const VisualItem* i) { return i->source == o; });
}

// What the merged meshes hold must follow the scene: the city is merged once, and an object switched
// off, destroyed, moved or recoloured is remade into them (or, once it keeps moving, drawn on its own).
TEST(StillCity, TheMergedMeshesFollowTheScene) {
  World world;
  auto shaped = [&](const char* name, Object* parent = nullptr) -> Object& {
    Object& o = world.create_object(name, parent);
    o.add_component<Shape>().size = {4, 6, 4};
    return o;
  };
  Object& wall = shaped("Wall");
  Object& kerb = shaped("Kerb");
  Object& car = world.create_object("Car");
  car.add_component<RigidBody>();
  Object& roof = shaped("Roof", &car);  // rides on a moving body

  auto move = [&](float x) { wall.transform().set_local_position({x, 0, 0}); };

  struct Step {
    const char* what;
    std::function<void()> act;
    bool changed;
    bool wall_merged, wall_loose, kerb_merged;
  };
  const Step steps[] = {
      {"the first frame builds", [] {}, true, true, false, true},
      {"an unchanged frame builds nothing", [] {}, false, true, false, true},
      {"switched off", [&] { wall.set_active(false); }, true, false, false, true},
      {"switched on again", [&] { wall.set_active(true); }, true, true, false, true},
      {"moved once: still merged", [&] { move(5); }, true, true, false, true},
      {"moved again: drawn on its own", [&] { move(6); }, true, false, true, true},
      {"moving on remakes nothing", [&] { move(7); }, false, false, true, true},
      {"recoloured",
       [&] {
         kerb.get_component<Shape>()->color = {1, 0, 0};
       },
       true, false, true, true},
      {"destroyed", [&] { world.destroy(kerb), world.step(); }, true, false, true, false},
  };
  StillCity city;
  Motions spin;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    const SceneVisuals v = collect_scene_visuals(world, spin, 0);
    StillCity::Split split = city.split(v);
    EXPECT_EQ(split.changed, s.changed);
    if (split.changed) {
      EXPECT_TRUE(holds(split.merged, nullptr));  // the ground
      EXPECT_EQ(holds(split.merged, &wall), s.wall_merged);
      EXPECT_EQ(holds(split.merged, &kerb), s.kerb_merged);
      EXPECT_FALSE(holds(split.merged, &roof));
      EXPECT_EQ(split.merged.size() + split.loose.size(), v.items.size());
    }
    EXPECT_EQ(holds(split.loose, &wall), s.wall_loose);
    EXPECT_TRUE(holds(split.loose, &roof));
  }
  EXPECT_EQ(city.moving(), 1u);
}

// Planes first and then closed solids (whose far sides may be culled), the shadow casters one run in the
// middle: a plane culled would vanish seen from below, a solid that casts none would cast one.
TEST(StillCity, AChunkKeepsItsRunsApart) {
  World world;
  auto shaped = [&](ShapeKind kind, bool shadow) {
    Shape& s = world.create_object("S").add_component<Shape>();
    s.kind = kind;
    s.castsShadow = shadow;
  };
  shaped(ShapeKind::Box, false);
  shaped(ShapeKind::Plane, true);
  shaped(ShapeKind::Box, true);
  shaped(ShapeKind::Plane, false);
  Motions spin;
  const SceneVisuals v = collect_scene_visuals(world, spin, 0);
  std::vector<const VisualItem*> items;
  for (const VisualItem& i : v.items)
    if (i.source) items.push_back(&i);  // not the ground, which is a chunk of its own
  const StillGeometry g = build_still_geometry(items);
  ASSERT_EQ(g.chunks.size(), 1u);
  const StillChunk& c = g.chunks[0];
  const std::uint32_t plane = 6, box = 36;
  EXPECT_EQ(c.count, 2 * plane + 2 * box);
  EXPECT_EQ(c.shadow_begin, plane);
  EXPECT_EQ(c.closed, 2 * plane);
  EXPECT_EQ(c.shadow_end, 2 * plane + box);
}

// Culling leaves out the faces turned away from the eye: every face of a closed solid must turn its
// corners counter-clockwise seen from outside.
TEST(StillCity, ClosedSolidsFaceOutwards) {
  for (MeshKind kind : {MeshKind::Box, MeshKind::Cylinder, MeshKind::Sphere}) {
    SCOPED_TRACE(static_cast<int>(kind));
    const std::vector<Vec3> v = make_mesh(kind);
    for (std::size_t i = 0; i + 2 < v.size(); i += 3) {
      const Vec3 n = cross(v[i + 1] - v[i], v[i + 2] - v[i]);
      if (n.length() < 1e-6f) continue;  // a sphere's pole
      EXPECT_GT(dot(n, v[i] + v[i + 1] + v[i + 2]), 0) << "triangle " << i / 3;
    }
  }
}

// The light is worked out once a face, at the corner a flat varying is read from (a triangle's last): that
// corner must carry the face's outward normal, in the unit meshes and after a solid's placing, which may
// turn, stretch and mirror it; a turned corner order must still face out.
TEST(StillCity, EachTrianglesLastCornerCarriesItsFacesNormal) {
  auto face_normal = [](Vec3 a, Vec3 b, Vec3 c) { return cross(b - a, c - a); };
  for (MeshKind kind :
       {MeshKind::Box, MeshKind::Cylinder, MeshKind::Sphere, MeshKind::Plane, MeshKind::Arrow}) {
    SCOPED_TRACE(static_cast<int>(kind));
    const IndexedMesh m = make_indexed_mesh(kind);
    ASSERT_EQ(m.normals.size(), m.points.size());
    EXPECT_EQ(m.indices.size(), make_mesh(kind).size());
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
      const Vec3 n =
          face_normal(m.points[m.indices[t]], m.points[m.indices[t + 1]], m.points[m.indices[t + 2]]);
      if (n.length() < 1e-6f) continue;  // a sphere's pole
      EXPECT_GT(dot(n.normalized(), m.normals[m.indices[t + 2]]), 0.9999f) << "triangle " << t / 3;
    }
  }
  struct Placing {
    const char* what;
    Mat4 model;
  };
  const Placing placings[] = {
      {"stretched", scaling({3, 0.5f, 8})},
      {"turned and stretched", rotation(Quat::euler({20, 35, 10})) * scaling({2, 5, 0.3f})},
      {"mirrored", translation({4, 0, -2}) * scaling({-2, 1, 3})},
  };
  for (const Placing& p : placings) {
    SCOPED_TRACE(p.what);
    VisualItem item;
    item.mesh = MeshKind::Box;
    item.model = p.model;
    const StillGeometry g = build_still_geometry({&item});
    const Vec3 middle = p.model.transform_point({0, 0, 0});
    for (std::size_t t = 0; t + 2 < g.indices.size(); t += 3) {
      const Vec3 a = g.vertices[g.indices[t]].position, b = g.vertices[g.indices[t + 1]].position,
                 c = g.vertices[g.indices[t + 2]].position;
      const Vec3 n = face_normal(a, b, c).normalized();
      EXPECT_GT(dot(n, (a + b + c) / 3 - middle), 0) << "triangle " << t / 3 << " faces in";
      EXPECT_GT(dot(n, g.vertices[g.indices[t + 2]].normal), 0.999f) << "triangle " << t / 3;
    }
  }
}

}  // namespace
}  // namespace bl::render
