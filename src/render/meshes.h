#pragma once
// The solids the world is drawn from, made in code: unit-sized and centred, as triangle lists of
// positions. Faces are flat-shaded in the shader, so no normals are stored.

#include <vector>

#include "platform/core/math.h"

namespace bl::render {

enum class MeshKind { Box, Cylinder, Sphere, Plane, Arrow, Count };

// Box: -0.5..0.5 on each axis. Cylinder: radius 0.5 about y, y from -0.5 to 0.5. Sphere: radius 0.5.
// Plane: -0.5..0.5 on x and z at y = 0. Arrow: a flat arrow on x/z pointing along +z, within the plane's
// square.
std::vector<Vec3> make_mesh(MeshKind kind);

}  // namespace bl::render
