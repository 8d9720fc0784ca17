#pragma once
// The solids the world is drawn from, made in code: unit-sized and centred, as triangle lists of
// positions; indexed, each triangle's last corner carries its face's normal, so the light is worked out
// once a face (a flat varying) instead of once a pixel.

#include <cstdint>
#include <vector>

#include "platform/core/math.h"

namespace bl::render {

enum class MeshKind { Box, Cylinder, Sphere, Plane, Arrow, Count };

// Box: -0.5..0.5 on each axis. Cylinder: radius 0.5 about y, y from -0.5 to 0.5. Sphere: radius 0.5.
// Plane: -0.5..0.5 on x and z at y = 0. Arrow: a flat arrow on x/z pointing along +z, within the plane's
// square. The closed ones (box, cylinder, sphere) turn each triangle's corners counter-clockwise seen from
// outside, so their far sides can be left out.
std::vector<Vec3> make_mesh(MeshKind kind);
inline bool is_closed(MeshKind kind) {
  return kind == MeshKind::Box || kind == MeshKind::Cylinder || kind == MeshKind::Sphere;
}

// The same triangles with each corner stored once where it can be (a box's 36 corners are 8 points): the
// software renderer shades each stored corner, so fewer of them is less work. A triangle's corners may
// come in another order, the same way round: its last one, the one a flat varying is read from, has the
// triangle's outward normal in `normals`; a point is stored twice only where two faces need it last.
struct IndexedMesh {
  std::vector<Vec3> points;
  std::vector<Vec3> normals;  // one a point
  std::vector<std::uint32_t> indices;
};
IndexedMesh make_indexed_mesh(MeshKind kind);

}  // namespace bl::render
