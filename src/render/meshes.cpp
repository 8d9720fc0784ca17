/*
 * Builds corner lists for a few simple solids and repacks them so that corners are shared between
 * triangles. Private builders append loose triangles, three corners each, and make_mesh picks the
 * builder for a kind. make_indexed_mesh runs over that list and gives each triangle a last corner
 * whose stored normal is the face's own. Both steps rely on winding: the normal is a cross product
 * of the corners in the order the builders wrote them.
 */
#include "render/meshes.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace bl::render {

namespace {

// Corners go round the perimeter; the two triangles share the diagonal a-c and keep that turn.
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
    // a1 uses the same formula as the next segment's a0, so neighbours get equal corners that
    // make_indexed_mesh can match.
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
  // In the first ring both upper corners are the pole, so one triangle of each quad has no area.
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
    // Count is no shape: it gives an empty list, and so an empty indexed mesh.
    case MeshKind::Count:
      break;
  }
  return {};
}

IndexedMesh make_indexed_mesh(MeshKind kind) {
  IndexedMesh m;
  std::vector<bool> claimed;  // the point is some triangle's last corner: its normal is taken
  // Returns the first stored match, adding the point if there is none; points, normals and claimed
  // must grow together.
  auto point_at = [&](Vec3 p) {
    auto it = std::find(m.points.begin(), m.points.end(), p);
    if (it != m.points.end()) return static_cast<std::uint32_t>(it - m.points.begin());
    m.points.push_back(p);
    m.normals.push_back({});
    claimed.push_back(false);
    return static_cast<std::uint32_t>(m.points.size() - 1);
  };
  const std::vector<Vec3> v = make_mesh(kind);
  for (std::size_t t = 0; t + 2 < v.size(); t += 3) {
    const std::array<Vec3, 3> c{v[t], v[t + 1], v[t + 2]};
    Vec3 n = cross(c[1] - c[0], c[2] - c[0]);
    n = n.length() > 1e-9f ? n.normalized() : Vec3{0, 1, 0};  // a sphere's pole: never drawn
    // Which corner goes last, and as which point: one that already carries this normal, else one that
    // carries none yet, else a copy of the last.
    int last = -1;
    std::uint32_t last_point = 0;
    // Searches every stored point, copies included, which point_at would miss. It lets a flat
    // face's second triangle reuse the first one's claimed corner.
    for (int k = 0; k < 3 && last < 0; ++k)
      for (std::uint32_t i = 0; i < m.points.size(); ++i)
        if (m.points[i] == c[k] && claimed[i] && dot(m.normals[i], n) > 0.9999f) {
          last = k, last_point = i;
          break;
        }
    for (int k = 0; k < 3 && last < 0; ++k)
      if (const std::uint32_t i = point_at(c[k]); !claimed[i]) last = k, last_point = i;
    // All three corners carry other normals. The box's bottom face, built last, gets here: its
    // corners were claimed by earlier faces, so {h, -h, h} is stored again as a ninth point.
    if (last < 0) {
      last = 2, last_point = static_cast<std::uint32_t>(m.points.size());
      m.points.push_back(c[2]);
      m.normals.push_back({});
      claimed.push_back(false);
    }
    claimed[last_point] = true;
    m.normals[last_point] = n;
    // Turned round, not mirrored: the corners keep their order about the face.
    m.indices.push_back(point_at(c[static_cast<std::size_t>((last + 1) % 3)]));
    m.indices.push_back(point_at(c[static_cast<std::size_t>((last + 2) % 3)]));
    // Pushed directly, since point_at could return an earlier copy with another face's normal.
    m.indices.push_back(last_point);
  }
  return m;
}

}  // namespace bl::render
