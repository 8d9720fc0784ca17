#include "render/meshes.h"

#include <algorithm>
#include <cmath>

namespace bl::render {

namespace {

void quad(std::vector<Vec3>& out, Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
  out.insert(out.end(), {a, b, c, a, c, d});
}

std::vector<Vec3> box() {
  std::vector<Vec3> v;
  const float h = 0.5f;
  quad(v, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h});
  quad(v, {h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h});
  quad(v, {h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h});
  quad(v, {-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h});
  quad(v, {-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h});
  quad(v, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h});
  return v;
}

std::vector<Vec3> cylinder(int segments) {
  std::vector<Vec3> v;
  for (int i = 0; i < segments; ++i) {
    float a0 = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
    float a1 = 2 * kPi * static_cast<float>(i + 1) / static_cast<float>(segments);
    Vec3 p0{0.5f * std::cos(a0), 0, 0.5f * std::sin(a0)};
    Vec3 p1{0.5f * std::cos(a1), 0, 0.5f * std::sin(a1)};
    Vec3 up{0, 0.5f, 0};
    quad(v, p0 - up, p0 + up, p1 + up, p1 - up);
    v.insert(v.end(), {up, p1 + up, p0 + up});
    v.insert(v.end(), {-up, p0 - up, p1 - up});
  }
  return v;
}

std::vector<Vec3> sphere(int rings, int segments) {
  std::vector<Vec3> v;
  auto at = [&](int r, int s) {
    float th = kPi * static_cast<float>(r) / static_cast<float>(rings);
    float ph = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
    return Vec3{0.5f * std::sin(th) * std::cos(ph), 0.5f * std::cos(th), 0.5f * std::sin(th) * std::sin(ph)};
  };
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) quad(v, at(r, s), at(r, s + 1), at(r + 1, s + 1), at(r + 1, s));
  return v;
}

std::vector<Vec3> arrow() {
  std::vector<Vec3> v;
  // Shaft from z = -0.4 to 0.05, head from 0.05 to 0.45.
  quad(v, {-0.1f, 0, -0.4f}, {0.1f, 0, -0.4f}, {0.1f, 0, 0.05f}, {-0.1f, 0, 0.05f});
  v.insert(v.end(), {Vec3{-0.3f, 0, 0.05f}, Vec3{0.3f, 0, 0.05f}, Vec3{0, 0, 0.45f}});
  return v;
}

}  // namespace

std::vector<Vec3> make_mesh(MeshKind kind) {
  switch (kind) {
    case MeshKind::Box:
      return box();
    case MeshKind::Cylinder:
      return cylinder(20);
    case MeshKind::Sphere:
      return sphere(8, 12);
    case MeshKind::Plane: {
      std::vector<Vec3> v;
      quad(v, {-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f});
      return v;
    }
    case MeshKind::Arrow:
      return arrow();
    case MeshKind::Count:
      break;
  }
  return {};
}

IndexedMesh make_indexed_mesh(MeshKind kind) {
  IndexedMesh m;
  for (Vec3 p : make_mesh(kind)) {
    auto it = std::find(m.points.begin(), m.points.end(), p);
    if (it == m.points.end()) it = m.points.insert(m.points.end(), p);
    m.indices.push_back(static_cast<std::uint32_t>(it - m.points.begin()));
  }
  return m;
}

}  // namespace bl::render
