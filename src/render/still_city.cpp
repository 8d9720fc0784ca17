/*
 * Separates the solids that stay put from those that move, and packs the still ones into one
 * vertex and index list that can be drawn in ranges. StillCity::split() hashes the still solids
 * each time and hands them out for merging only when the hash differs from the last build's. An
 * object whose solids keep changing is put among the loose ones, so that it stops causing
 * rebuilds. build_still_geometry() then groups opaque solids into chunks and gives each
 * see-through one a piece of its own. The lists hold pointers into the SceneVisuals, which must
 * outlive their use.
 */
#include "render/still_city.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <tuple>

#include "platform/core/object.h"

namespace bl::render {

namespace {

constexpr std::uint64_t kSeed = 0xcbf29ce484222325ull;

// The result depends on the order of the words, so the same solids listed in another order count
// as a change.
std::uint64_t mix(std::uint64_t h, std::uint32_t word) {
  h = (h ^ word) * 0x9e3779b97f4a7c15ull;
  return h ^ (h >> 29);
}
// Hashes the bits, not the value: 0 and -0 differ.
std::uint64_t mix(std::uint64_t h, float f) {
  return mix(h, std::bit_cast<std::uint32_t>(f));
}
std::uint64_t mix64(std::uint64_t h, std::uint64_t w) {
  return mix(mix(h, static_cast<std::uint32_t>(w)), static_cast<std::uint32_t>(w >> 32));
}

// Everything about a solid that shows.
std::uint64_t item_hash(const VisualItem& item) {
  // Mesh, role and shadow get bits 0-7, 8-15 and 16 of one word, so the mesh and role numbers must
  // stay below 256 to keep apart.
  std::uint64_t h =
      mix(kSeed, static_cast<std::uint32_t>(item.mesh) | static_cast<std::uint32_t>(item.role) << 8 |
                     static_cast<std::uint32_t>(item.casts_shadow) << 16);
  for (float f : item.model.m) h = mix(h, f);
  h = mix(h, item.color.x);
  h = mix(h, item.color.y);
  h = mix(h, item.color.z);
  return mix(h, item.opacity);
}

// All kinds are made on the first call and kept, so the returned reference stays valid.
const IndexedMesh& unit_mesh(MeshKind kind) {
  static const auto meshes = [] {
    std::array<IndexedMesh, static_cast<std::size_t>(MeshKind::Count)> m;
    for (std::size_t k = 0; k < m.size(); ++k) m[k] = make_indexed_mesh(static_cast<MeshKind>(k));
    return m;
  }();
  return meshes[static_cast<std::size_t>(kind)];
}

// Transforms every point rather than the corners of a box, so the bounds stay tight for turned
// solids. The mesh must have at least one point.
void bounds_of(const VisualItem& item, Vec3& lo, Vec3& hi) {
  const IndexedMesh& m = unit_mesh(item.mesh);
  lo = hi = item.model.transform_point(m.points.front());
  for (Vec3 p : m.points) {
    p = item.model.transform_point(p);
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
}

// Of the upper 3x3 part only, as moving a solid does not matter here. Below zero means the matrix
// mirrors.
float determinant(const Mat4& m) {
  return m.at(0, 0) * (m.at(1, 1) * m.at(2, 2) - m.at(1, 2) * m.at(2, 1)) -
         m.at(0, 1) * (m.at(1, 0) * m.at(2, 2) - m.at(1, 2) * m.at(2, 0)) +
         m.at(0, 2) * (m.at(1, 0) * m.at(2, 1) - m.at(1, 1) * m.at(2, 0));
}

void append(StillGeometry& g, const VisualItem& item) {
  const IndexedMesh& m = unit_mesh(item.mesh);
  // Mesh indices count from 0, so they are shifted past the vertices already there: after 24
  // vertices, index 3 becomes 27.
  const auto base = static_cast<std::uint32_t>(g.vertices.size());
  const Mat4& t = item.model;
  // Normals go through the inverse transpose: its columns are the cross products of the matrix's.
  const Vec3 a{t.at(0, 0), t.at(1, 0), t.at(2, 0)}, b{t.at(0, 1), t.at(1, 1), t.at(2, 1)},
      c{t.at(0, 2), t.at(1, 2), t.at(2, 2)};
  const float det = determinant(t);
  const Vec3 na = cross(b, c), nb = cross(c, a), nc = cross(a, b);
  for (std::size_t i = 0; i < m.points.size(); ++i) {
    const Vec3 n = m.normals[i];
    // The cross products are the inverse transpose times the determinant, which avoids a division
    // by zero for flattened solids but flips the sign when mirrored. With x scaled by -1, the
    // normal (0, 1, 0) comes out as (0, -1, 0) and is turned back here.
    Vec3 world = (na * n.x + nb * n.y + nc * n.z) * (det < 0 ? -1.0f : 1.0f);
    // A solid squashed along two axes can leave no direction to normalize, so it gets straight up.
    world = world.length() > 1e-12f ? world.normalized() : Vec3{0, 1, 0};
    g.vertices.push_back({t.transform_point(m.points[i]), item.color, world});
  }
  // A mirroring scale turns the corners the other way round: turned back, so the outside stays the front,
  // and the last corner, which carries the face's normal, stays last.
  const bool mirrored = det < 0;
  for (std::size_t k = 0; k + 2 < m.indices.size(); k += 3) {
    g.indices.push_back(base + m.indices[mirrored ? k + 1 : k]);
    g.indices.push_back(base + m.indices[mirrored ? k : k + 1]);
    g.indices.push_back(base + m.indices[k + 2]);
  }
}

}  // namespace

Look look_of(VisualRole role) {
  switch (role) {
    case VisualRole::Ground:
      return Look::Ground;
    case VisualRole::Water:
      return Look::Water;
    case VisualRole::Route:
      return Look::Unlit;  // a hint, not a thing
    default:
      return Look::Lit;
  }
}

StillGeometry build_still_geometry(const std::vector<const VisualItem*>& items) {
  StillGeometry g;
  struct Placed {
    const VisualItem* item;
    Vec3 lo, hi;
    std::tuple<int, std::size_t, int, int> chunk;  // look, large solid, cell x, cell z
    int run;                                       // within the chunk
  };
  std::vector<Placed> opaque;
  std::vector<const VisualItem*> clear;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const VisualItem* item = items[i];
    if (item->opacity < 1) {
      clear.push_back(item);
      continue;
    }
    Placed p{item, {}, {}, {}, 0};
    bounds_of(*item, p.lo, p.hi);
    // A solid wider than a cell would stretch its cell's bounds over its neighbours: it is a chunk of its
    // own.
    const bool large = p.hi.x - p.lo.x > kStillCell || p.hi.z - p.lo.z > kStillCell;
    // Takes the middle of the bounds. floor, not a plain cast, keeps the cells on either side of 0
    // apart: -0.5 gives cell -1 and 0.5 gives cell 0.
    const auto cell = [](float a, float b) { return static_cast<int>(std::floor((a + b) / 2 / kStillCell)); };
    // The chunk's runs: open without shadow, open casting, closed casting, closed without shadow.
    const bool closed = is_closed(item->mesh);
    // This order puts the casters (1, 2) side by side and the closed solids (2, 3) side by side,
    // so either group is one unbroken index range.
    p.run = closed ? (item->casts_shadow ? 2 : 3) : (item->casts_shadow ? 1 : 0);
    // i + 1 is unique and never 0, so a large solid shares its chunk with no other.
    p.chunk = {static_cast<int>(look_of(item->role)), large ? i + 1 : 0, cell(p.lo.x, p.hi.x),
               cell(p.lo.z, p.hi.z)};
    opaque.push_back(p);
  }
  // Chunks and runs must lie together for the loop below; a stable sort also keeps the input order
  // within a run.
  std::stable_sort(opaque.begin(), opaque.end(), [](const Placed& a, const Placed& b) {
    return std::tie(a.chunk, a.run) < std::tie(b.chunk, b.run);
  });
  for (std::size_t i = 0; i < opaque.size();) {
    const auto chunk = opaque[i].chunk;
    StillChunk c;
    c.look = static_cast<Look>(std::get<0>(chunk));
    c.lo = opaque[i].lo, c.hi = opaque[i].hi;
    c.first = static_cast<std::uint32_t>(g.indices.size());
    std::array<std::uint32_t, 5> run_at{};  // where each run starts, as an offset
    int last_run = -1;
    for (; i < opaque.size(); ++i) {
      const Placed& p = opaque[i];
      if (p.chunk != chunk) break;
      const auto at = static_cast<std::uint32_t>(g.indices.size()) - c.first;
      // Runs with no solids are given the start of the next one, which makes them empty.
      for (int r = last_run + 1; r <= p.run; ++r) run_at[static_cast<std::size_t>(r)] = at;
      last_run = p.run;
      append(g, *p.item);
      c.lo = {std::min(c.lo.x, p.lo.x), std::min(c.lo.y, p.lo.y), std::min(c.lo.z, p.lo.z)};
      c.hi = {std::max(c.hi.x, p.hi.x), std::max(c.hi.y, p.hi.y), std::max(c.hi.z, p.hi.z)};
    }
    c.count = static_cast<std::uint32_t>(g.indices.size()) - c.first;
    // Closes the runs after the last one used. With 36 indices in run 0 and 60 in run 2, the
    // starts are 0, 36, 36, 96, 96: shadows span 36 to 96 and closed solids begin at 36.
    for (int r = last_run + 1; r <= 4; ++r) run_at[static_cast<std::size_t>(r)] = c.count;
    c.shadow_begin = run_at[1];
    c.closed = run_at[2];
    c.shadow_end = run_at[3];
    g.chunks.push_back(c);
  }
  for (const VisualItem* item : clear) {
    StillPiece p;
    p.look = look_of(item->role);
    p.opacity = item->opacity;
    // The place of the mesh's own origin, taken from the translation column, not the middle of the
    // bounds.
    p.center = {item->model.at(0, 3), item->model.at(1, 3), item->model.at(2, 3)};
    Vec3 lo, hi;
    bounds_of(*item, lo, hi);
    p.radius = std::max(distance(p.center, lo), distance(p.center, hi));
    p.first = static_cast<std::uint32_t>(g.indices.size());
    append(g, *item);
    p.count = static_cast<std::uint32_t>(g.indices.size()) - p.first;
    g.pieces.push_back(p);
  }
  return g;
}

bool StillCity::is_moving(const Object* o) const {
  if (!o) return false;
  return std::any_of(moving_.begin(), moving_.end(), [&](const Handle<Object>& h) { return h.get() == o; });
}

// Moving objects are left out of the signature, so their motion does not ask for a rebuild. Both
// lists are emptied first because split() may call this twice.
void StillCity::sort_out(const SceneVisuals& visuals, Split& out, std::uint64_t& signature) const {
  out.loose.clear();
  out.merged.clear();
  signature = kSeed;
  for (const VisualItem& item : visuals.items) {
    if (item.still && !is_moving(item.source)) {
      out.merged.push_back(&item);
      signature = mix64(signature, item_hash(item));
    } else {
      out.loose.push_back(&item);
    }
  }
}

StillCity::Split StillCity::split(const SceneVisuals& visuals) {
  std::erase_if(moving_, [](const Handle<Object>& h) { return h.empty(); });
  Split out;
  std::uint64_t signature = 0;
  sort_out(visuals, out, signature);
  // Nothing to rebuild: the caller goes on with the geometry it has, and merged comes back empty.
  if (built_ && signature == signature_) {
    out.merged.clear();
    return out;
  }
  // Something shown changed: find whose solids did, against the last build.
  std::unordered_map<Object*, std::uint64_t> now;
  for (const VisualItem* item : out.merged) {
    // Solids without an object, such as the ground, count in the signature but cannot be marked as
    // moving.
    if (!item->source) continue;
    std::uint64_t& h = now.try_emplace(item->source, kSeed).first->second;
    h = mix64(h, item_hash(*item));
  }
  std::unordered_map<const Object*, Source> next;
  bool more_moving = false;
  for (const auto& [o, hash] : now) {
    Source s{o->handle(), hash, 0};
    // A new object may sit at a destroyed one's address, so the handle must match too before the
    // old count is taken over.
    if (auto it = sources_.find(o); it != sources_.end() && it->second.handle.get() == o) {
      s.changes = it->second.changes + (it->second.hash != hash ? 1 : 0);
      // One change is allowed, the second makes the object moving: hashes A, B, C on three
      // rebuilds give counts 0, 1, 2. Rebuilds that leave it unchanged do not reset the count.
      if (s.changes >= 2) {
        moving_.push_back(s.handle);
        more_moving = true;
        continue;
      }
    }
    next.emplace(o, std::move(s));
  }
  sources_ = std::move(next);
  // Sorted again so the newly moving objects become loose and leave the signature; with the old
  // signature, the next call would see a difference and rebuild for nothing.
  if (more_moving) sort_out(visuals, out, signature);
  signature_ = signature;
  built_ = true;
  out.changed = true;
  return out;
}

}  // namespace bl::render
