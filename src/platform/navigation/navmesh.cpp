/*
 * Builds a tiled Detour mesh from ground quads with Recast, and answers nearest-point and path
 * queries on it. The quads become one shared triangle list; worker threads each turn the part
 * under a tile into packed Detour data, and the calling thread then joins the tiles into one mesh
 * and sets up its query. Workers only read the shared geometry and write to their own tile's slot,
 * so the build takes no lock. A failure is logged and gives a null mesh, while ground with nothing
 * usable gives null silently.
 */
#include "platform/navigation/navmesh.h"

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/navigation/mesh_data.h"

namespace bl {

namespace {

// Recast area ids: 0 means unwalkable, and where spans merge the larger id wins.
unsigned char recast_area(NavArea a) {
  // Walkable becomes 1 and Drivable 2, so neither is taken for unwalkable ground and Drivable wins
  // an overlap.
  return static_cast<unsigned char>(static_cast<int>(a) + 1);
}
unsigned short poly_flags(unsigned char recast_id) {
  // Undoes the +1 of recast_area: id 1 gives bit 1 and id 2 gives bit 2, the same bits as
  // area_bit(), so an agent's mask and a polygon's flags speak of the same areas.
  return recast_id == 0 ? 0 : static_cast<unsigned short>(1u << (recast_id - 1));
}

// A deleter with Recast's free function as a template argument. It lets build_tile return at any
// stage and still release what it has allocated so far.
template <typename T, void (*Free)(T*)>
struct Freer {
  void operator()(T* p) const { Free(p); }
};
using HeightfieldPtr = std::unique_ptr<rcHeightfield, Freer<rcHeightfield, rcFreeHeightField>>;
using CompactPtr =
    std::unique_ptr<rcCompactHeightfield, Freer<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using ContoursPtr = std::unique_ptr<rcContourSet, Freer<rcContourSet, rcFreeContourSet>>;
using PolyMeshPtr = std::unique_ptr<rcPolyMesh, Freer<rcPolyMesh, rcFreePolyMesh>>;
using DetailPtr = std::unique_ptr<rcPolyMeshDetail, Freer<rcPolyMeshDetail, rcFreePolyMeshDetail>>;

std::shared_ptr<NavMesh> fail(const char* what) {
  log::error("navigation mesh: {}", what);
  return nullptr;
}

// Grids beyond this many cells would take too long to build: the cells are made coarser instead.
constexpr double kMaxCells = 16.0 * 1024 * 1024;
// Cells along a tile's side.
constexpr int kTileCells = 128;

}  // namespace

NavMesh::NavMesh(std::unique_ptr<nav_detail::MeshData> data) : data_(std::move(data)) {}
NavMesh::~NavMesh() = default;

int NavMesh::polygon_count() const {
  return data_->polygons;
}

std::optional<Vec3> NavMesh::nearest_point(Vec3 p, float reach, int area_mask) const {
  const dtQueryFilter filter = nav_detail::filter_for(area_mask);
  const float extents[3] = {reach, kSnapHeight, reach};
  dtPolyRef ref = 0;
  float out[3];
  // Detour reports success with a zero reference when no polygon lies within the extents, so both
  // have to be tested. The extents are half sizes, measured from p to each side.
  if (dtStatusFailed(data_->query->findNearestPoly(&p.x, extents, &filter, &ref, out)) || !ref)
    return std::nullopt;
  return Vec3{out[0], out[1], out[2]};
}

NavPath NavMesh::find_path(Vec3 from, Vec3 to, int area_mask) const {
  NavPath result;
  const dtQueryFilter filter = nav_detail::filter_for(area_mask);
  const float extents[3] = {kSnapReach, kSnapHeight, kSnapReach};
  dtNavMeshQuery& q = *data_->query;
  dtPolyRef start = 0, end = 0;
  float start_pos[3], end_pos[3];
  if (dtStatusFailed(q.findNearestPoly(&from.x, extents, &filter, &start, start_pos)) || !start)
    return result;
  if (dtStatusFailed(q.findNearestPoly(&to.x, extents, &filter, &end, end_pos)) || !end) return result;

  dtPolyRef polys[nav_detail::kMaxPathPolys];
  int npolys = 0;
  dtStatus st =
      q.findPath(start, end, start_pos, end_pos, &filter, polys, &npolys, nav_detail::kMaxPathPolys);
  if (dtStatusFailed(st) || npolys == 0) return result;
  // Detour also succeeds when it cannot reach the end; the polygons then lead to the nearest one
  // it found, and the last is not `end`.
  const bool partial = polys[npolys - 1] != end;
  // The end point has to lie on the last polygon of the corridor, so for a partial path it is
  // pulled there before the corners are worked out.
  if (partial) q.closestPointOnPoly(polys[npolys - 1], end_pos, end_pos, nullptr);

  constexpr int kMaxCorners = 256;
  float corners[kMaxCorners * 3];
  int ncorners = 0;
  st = q.findStraightPath(start_pos, end_pos, polys, npolys, corners, nullptr, nullptr, &ncorners,
                          kMaxCorners);
  if (dtStatusFailed(st) || ncorners == 0) return result;
  result.status = partial ? PathStatus::Partial : PathStatus::Complete;
  for (int i = 0; i < ncorners; ++i)
    result.corners.push_back({corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]});
  return result;
}

namespace {

// The areas as ground triangles facing up, with the bounds of each triangle for picking them per tile.
struct Geometry {
  // Flat arrays in Recast's layout: three floats per vertex, three vertex indices per triangle,
  // one area id per triangle.
  std::vector<float> verts;
  std::vector<int> tris;
  std::vector<unsigned char> areas;
  std::vector<float> tri_bounds;  // min x, min z, max x, max z per triangle
  float bmin[3], bmax[3];
};

Geometry triangulate(std::span<const NavBox> boxes) {
  Geometry g;
  // The bounds start inside out so that the first corner sets both ends. Without boxes they would
  // stay that way, which is why build_navmesh returns early on an empty list.
  for (int k = 0; k < 3; ++k) {
    g.bmin[k] = std::numeric_limits<float>::max();
    g.bmax[k] = std::numeric_limits<float>::lowest();
  }
  for (const NavBox& box : boxes) {
    const int base = static_cast<int>(g.verts.size() / 3);
    for (const Vec3& c : box.corners) {
      const float v[3] = {c.x, c.y, c.z};
      for (int k = 0; k < 3; ++k) {
        g.verts.push_back(v[k]);
        g.bmin[k] = std::min(g.bmin[k], v[k]);
        g.bmax[k] = std::max(g.bmax[k], v[k]);
      }
    }
    // A mirroring scale turns the quad over; Recast takes a downward face as a ceiling.
    const bool flipped = cross(box.corners[1] - box.corners[0], box.corners[2] - box.corners[0]).y < 0;
    // The second row is the first with each triangle's winding reversed, which turns both faces up
    // again.
    const int order[2][6] = {{0, 1, 2, 0, 2, 3}, {0, 2, 1, 0, 3, 2}};
    for (int t : order[flipped ? 1 : 0]) g.tris.push_back(base + t);
    for (int t = 0; t < 2; ++t) {
      g.areas.push_back(recast_area(box.area));
      float b[4] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                    std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
      for (int i = 0; i < 3; ++i) {
        // The six indices just added are the last in tris: for t = 1 and i = 0 this reads entry
        // size - 3, the first corner of the second triangle.
        const float* v = &g.verts[static_cast<std::size_t>(g.tris[g.tris.size() - 6 + t * 3 + i]) * 3];
        b[0] = std::min(b[0], v[0]);
        b[1] = std::min(b[1], v[2]);
        b[2] = std::max(b[2], v[0]);
        b[3] = std::max(b[3], v[2]);
      }
      g.tri_bounds.insert(g.tri_bounds.end(), b, b + 4);
    }
  }
  return g;
}

struct TileData {
  unsigned char* data = nullptr;  // Detour's packed tile, owned until the mesh takes it
  int size = 0;
  int polys = 0;
  const char* error = nullptr;
  TileData() = default;
  // Not copyable, since two owners of the same data would free it twice.
  TileData(const TileData&) = delete;
  TileData& operator=(const TileData&) = delete;
  ~TileData() { dtFree(data); }
};

// Runs on several threads at once, so it changes nothing but its locals and `out`. A tile without
// ground returns with neither data nor error, and build_navmesh skips it.
void build_tile(const Geometry& g, const rcConfig& base, const NavBuildSettings& s, int tx, int tz,
                TileData& out) {
  rcConfig cfg = base;
  // The border reaches into the neighbouring tiles. With 0.4 m cells and a border of 6 a tile is
  // 51.2 m wide and the pad 2.4 m, so tile 1 covers 48.8 m to 104.8 m from the level's minimum.
  const float tile_w = static_cast<float>(cfg.tileSize) * cfg.cs;
  const float pad = static_cast<float>(cfg.borderSize) * cfg.cs;
  cfg.bmin[0] = g.bmin[0] + static_cast<float>(tx) * tile_w - pad;
  cfg.bmin[2] = g.bmin[2] + static_cast<float>(tz) * tile_w - pad;
  cfg.bmax[0] = g.bmin[0] + static_cast<float>(tx + 1) * tile_w + pad;
  cfg.bmax[2] = g.bmin[2] + static_cast<float>(tz + 1) * tile_w + pad;

  std::vector<int> tris;
  std::vector<unsigned char> areas;
  const std::size_t ntris = g.areas.size();
  for (std::size_t t = 0; t < ntris; ++t) {
    const float* b = &g.tri_bounds[t * 4];
    // Only triangles wholly outside the padded tile are skipped. Those that reach just into the
    // border are kept, or the tile would take its own edge for the edge of the ground and erode
    // it.
    if (b[2] < cfg.bmin[0] || b[0] > cfg.bmax[0] || b[3] < cfg.bmin[2] || b[1] > cfg.bmax[2]) continue;
    tris.insert(tris.end(), &g.tris[t * 3], &g.tris[t * 3] + 3);
    areas.push_back(g.areas[t]);
  }
  if (areas.empty()) return;

  rcContext ctx(false);
  const int nverts = static_cast<int>(g.verts.size() / 3);
  const int nt = static_cast<int>(areas.size());
  HeightfieldPtr hf(rcAllocHeightfield());
  if (!hf || !rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
    out.error = "out of memory for the height field";
    return;
  }
  // Sets the area of triangles steeper than the slope limit to 0. It writes to this tile's own
  // copy of the areas, not to the shared geometry.
  rcClearUnwalkableTriangles(&ctx, cfg.walkableSlopeAngle, g.verts.data(), nverts, tris.data(), nt,
                             areas.data());
  if (!rcRasterizeTriangles(&ctx, g.verts.data(), nverts, tris.data(), areas.data(), nt, *hf,
                            cfg.walkableClimb)) {
    out.error = "could not rasterise the areas";
    return;
  }
  // Areas stacked too closely leave no head room on the lower one.
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);

  CompactPtr chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf)) {
    out.error = "could not build the compact height field";
    return;
  }
  // The compact field holds what the later stages need, so this memory goes back early; several
  // tiles may be in work at once.
  hf.reset();
  // Monotone regions: no distance field to build, and (unlike the packaged layer partition) they keep
  // Walkable and Drivable ground apart.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) ||
      !rcBuildRegionsMonotone(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) {
    out.error = "could not build the regions";
    return;
  }
  ContoursPtr cset(rcAllocContourSet());
  if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) {
    out.error = "could not build the contours";
    return;
  }
  PolyMeshPtr pmesh(rcAllocPolyMesh());
  if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) {
    out.error = "could not build the polygons";
    return;
  }
  if (pmesh->npolys == 0) return;  // everything here is narrower than the agent
  DetailPtr dmesh(rcAllocPolyMeshDetail());
  if (!dmesh ||
      !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh)) {
    out.error = "could not build the detail mesh";
    return;
  }
  // The flags have to be set before packing: Detour's filter passes a polygon only if its flags
  // share a bit with the mask, so one left at 0 could never be used.
  for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = poly_flags(pmesh->areas[i]);

  dtNavMeshCreateParams params{};
  params.verts = pmesh->verts;
  params.vertCount = pmesh->nverts;
  params.polys = pmesh->polys;
  params.polyAreas = pmesh->areas;
  params.polyFlags = pmesh->flags;
  params.polyCount = pmesh->npolys;
  params.nvp = pmesh->nvp;
  params.detailMeshes = dmesh->meshes;
  params.detailVerts = dmesh->verts;
  params.detailVertsCount = dmesh->nverts;
  params.detailTris = dmesh->tris;
  params.detailTriCount = dmesh->ntris;
  // These three are in metres, unlike the values of the same names in cfg, which count cells.
  params.walkableHeight = s.agent_height;
  params.walkableRadius = s.agent_radius;
  params.walkableClimb = s.max_climb;
  // Detour's second tile axis is called y but runs along the world's z.
  params.tileX = tx;
  params.tileY = tz;
  params.tileLayer = 0;
  // The polygon mesh's bounds, not cfg's: Recast has already taken the border off them, so
  // neighbouring tiles meet edge to edge.
  rcVcopy(params.bmin, pmesh->bmin);
  rcVcopy(params.bmax, pmesh->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  if (!dtCreateNavMeshData(&params, &out.data, &out.size)) {
    out.error = "could not pack a tile";
    return;
  }
  out.polys = pmesh->npolys;
}

}  // namespace

std::shared_ptr<NavMesh> build_navmesh(std::span<const NavBox> boxes, const NavBuildSettings& s) {
  if (boxes.empty()) return nullptr;
  const Geometry g = triangulate(boxes);

  rcConfig cfg{};
  // The lower limits keep the divisions by cs and ch below from meeting zero or a negative size.
  cfg.cs = std::max(s.cell_size, 0.05f);
  cfg.ch = std::max(s.cell_height, 0.05f);
  const double cells =
      double(g.bmax[0] - g.bmin[0]) * double(g.bmax[2] - g.bmin[2]) / (double(cfg.cs) * cfg.cs);
  if (cells > kMaxCells) {
    // The cell count falls with the square of the cell size, hence the root. A level of 3276.8 m
    // by 3276.8 m at 0.4 m has four times the limit, so its cells become 0.8 m.
    cfg.cs = static_cast<float>(cfg.cs * std::sqrt(cells / kMaxCells));
    log::warning("navigation mesh: level too large for the cell size; using cells of {:f} m", cfg.cs);
  }
  cfg.walkableSlopeAngle = s.max_slope;
  // Height and radius round up and climb rounds down, so the grid never grants an agent more than
  // its settings do. A radius of 1 m at 0.4 m cells becomes 3 cells, or 1.2 m.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agent_height / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.max_climb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agent_radius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  // Region sizes count cells, so the ground they stand for grows with the cell size: 64 cells of
  // 0.4 m are about 10 square metres.
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = 6 * cfg.cs;  // 0 (no sampling) crashes the packaged Recast
  cfg.detailSampleMaxError = 1;
  // Tiles, each with a border wide enough that erosion and regions match across tile edges.
  cfg.tileSize = kTileCells;
  cfg.borderSize = cfg.walkableRadius + 3;
  // With a walkable radius of 3 cells the border is 6, and each tile's grid is 128 + 12 = 140
  // cells a side.
  cfg.width = cfg.height = cfg.tileSize + 2 * cfg.borderSize;
  // Height bounds are the same for all tiles; build_tile replaces only x and z. The room above
  // leaves space for an agent standing on the highest ground.
  cfg.bmin[1] = g.bmin[1] - cfg.ch;
  cfg.bmax[1] = g.bmax[1] + s.agent_height + cfg.ch;

  const float tile_w = static_cast<float>(cfg.tileSize) * cfg.cs;
  const int tiles_x = std::max(1, static_cast<int>(std::ceil((g.bmax[0] - g.bmin[0]) / tile_w)));
  const int tiles_z = std::max(1, static_cast<int>(std::ceil((g.bmax[2] - g.bmin[2]) / tile_w)));
  const int ntiles = tiles_x * tiles_z;

  // Tiles are independent: built side by side, so a level's load does not wait on one core.
  std::vector<TileData> tiles(static_cast<std::size_t>(ntiles));
  // Each thread draws the next tile number from this counter until none is left, so slow tiles do
  // not hold up the others. In a level 3 tiles wide, number 4 is tile x 1, z 1.
  std::atomic<int> next{0};
  auto work = [&] {
    for (int i = next++; i < ntiles; i = next++)
      build_tile(g, cfg, s, i % tiles_x, i / tiles_x, tiles[static_cast<std::size_t>(i)]);
  };
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  const int wanted = 1;  // the browser build without threads: every tile on the calling thread
#else
  // hardware_concurrency() may return 0 when the count is unknown; the clamp below makes that 1.
  const int wanted = s.threads > 0 ? s.threads : static_cast<int>(std::thread::hardware_concurrency());
#endif
  const int workers = std::clamp(wanted, 1, std::min(ntiles, 16));
  {
    // The calling thread works too, so one thread fewer is started. Leaving this block joins the
    // pool, and only then may the tiles be read.
    std::vector<std::jthread> pool;
    for (int i = 1; i < workers; ++i) pool.emplace_back(work);
    work();
  }

  int total_polys = 0, max_polys = 0, used_tiles = 0;
  for (const TileData& t : tiles) {
    // One failed tile fails the whole mesh; the tiles already packed are freed with the vector.
    if (t.error) return fail(t.error);
    if (!t.data) continue;
    total_polys += t.polys;
    max_polys = std::max(max_polys, t.polys);
    ++used_tiles;
  }
  if (used_tiles == 0) return nullptr;

  auto data = std::make_unique<nav_detail::MeshData>();
  data->polygons = total_polys;
  data->mesh = dtAllocNavMesh();
  if (!data->mesh) return fail("out of memory for the mesh");
  dtNavMeshParams params{};
  // The origin is the level's minimum without any border, matching the tile positions in
  // build_tile, so that Detour finds a point's tile by dividing by the tile width.
  params.orig[0] = g.bmin[0];
  params.orig[1] = cfg.bmin[1];
  params.orig[2] = g.bmin[2];
  params.tileWidth = tile_w;
  params.tileHeight = tile_w;
  params.maxTiles = ntiles;
  // This limit is per tile, hence the largest count and not the sum. Detour fits tile and polygon
  // numbers into one reference, and init can fail when they need too many bits.
  params.maxPolys = max_polys;
  if (dtStatusFailed(data->mesh->init(&params))) return fail("level too large for one mesh");
  for (TileData& t : tiles) {
    if (!t.data) continue;
    if (dtStatusFailed(data->mesh->addTile(t.data, t.size, DT_TILE_FREE_DATA, 0, nullptr)))
      return fail("could not add a tile");
    // Had addTile failed, the pointer would still be set and TileData would free it; after
    // success, keeping it would free the tile twice.
    t.data = nullptr;  // the mesh frees it now
  }
  data->query = dtAllocNavMeshQuery();
  // Nodes enough to search the whole mesh, so long paths do not come back partial.
  const int nodes = std::clamp(total_polys * 2, 2048, 65535);
  // Small meshes still get 2048 nodes, and 65535 is the most Detour accepts: 500 polygons give
  // 2048, 40000 give 65535.
  if (!data->query || dtStatusFailed(data->query->init(data->mesh, nodes)))
    return fail("could not set up the path search");
  return std::make_shared<NavMesh>(std::move(data));
}

std::shared_ptr<NavMesh> build_navmesh(World& world, const NavBuildSettings& settings) {
  const auto areas = collect_areas(world);
  return build_navmesh(areas, settings);
}

void NavigationMesh::rebuild() {
  NavBuildSettings s;
  s.cell_size = cellSize;
  s.agent_radius = agentRadius;
  // Reads only the tree this component is in, not the other roots of the world.
  const auto areas = collect_areas(object().root());
  mesh_ = build_navmesh(areas, s);
  // Set even when the result is null, so ensure_built() does not repeat a build that found no
  // ground or failed.
  built_ = true;
}

NavigationMesh* find_navigation_mesh(const Object& object) {
  Object& root = const_cast<Object&>(object).root();
  // The object's own tree comes first, so with several meshes in a world an agent prefers the one
  // of its own level.
  if (auto* m = root.get_component_in_children<NavigationMesh>()) return m;
  if (World* w = object.world()) return w->find_component<NavigationMesh>();
  return nullptr;
}

}  // namespace bl
