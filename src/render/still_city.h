#pragma once
// The still city: the solids that neither move nor change (roads, pavements, buildings, water, trees,
// the route's band) merged into a few large meshes, so a frame draws them with a few dozen calls instead
// of one call each. No GL here: what goes into the meshes, and when they must be made again, can be
// checked without a display.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "render/scene_visuals.h"

namespace bl::render {

// Which fragment shader draws a solid.
enum class Look { Lit, Ground, Water, Unlit };
Look look_of(VisualRole role);
inline bool drawn_last(Look look) {
  return look == Look::Ground || look == Look::Water;
}

struct StillVertex {
  Vec3 position;  // world
  Vec3 color;
  Vec3 normal;  // world, outward; read from a triangle's last corner (meshes.h)
};

// Opaque triangles of one look whose solids lie in one cell of the ground (or one large solid): a draw
// call or two, skipped when out of sight.
struct StillChunk {
  Look look = Look::Lit;
  Vec3 lo, hi;                         // bounds
  std::uint32_t first = 0, count = 0;  // a range of the indices
  // Offsets into the range: open solids (planes) come first, then the closed ones, whose far sides may
  // be culled; the shadow casters are the run in between [shadow_begin, shadow_end).
  std::uint32_t closed = 0;
  std::uint32_t shadow_begin = 0, shadow_end = 0;
};

// A see-through solid keeps a range of its own: it is sorted by distance with the others every frame.
struct StillPiece {
  Look look = Look::Lit;
  float opacity = 1;
  Vec3 center;  // what the sorting goes by, as for any other solid
  float radius = 0;
  std::uint32_t first = 0, count = 0;
};

struct StillGeometry {
  std::vector<StillVertex> vertices;
  std::vector<std::uint32_t> indices;
  std::vector<StillChunk> chunks;  // opaque
  std::vector<StillPiece> pieces;  // see-through, in the scene's order, their ranges one after another
};

// Cells this many metres wide hold a chunk each.
constexpr float kStillCell = 20;

StillGeometry build_still_geometry(const std::vector<const VisualItem*>& items);

// Splits each frame's solids between the merged meshes and those drawn one at a time. Checking costs a
// hash of the still solids a frame; the meshes are made again only when that hash moves (an object
// switched on or off, destroyed, moved, recoloured). An object whose solids change a second time is taken
// as moving and drawn on its own from then on, so something animated does not remake the city every frame.
class StillCity {
 public:
  struct Split {
    std::vector<const VisualItem*> loose;   // drawn one at a time this frame
    bool changed = false;                   // the merged set differs from the last one: remake the meshes
    std::vector<const VisualItem*> merged;  // the new merged set, when changed
  };
  Split split(const SceneVisuals& visuals);

  std::size_t moving() const { return moving_.size(); }

 private:
  struct Source {
    Handle<Object> handle;  // tells a live object from a new one at the same address
    std::uint64_t hash = 0;
    int changes = 0;
  };
  bool is_moving(const Object* o) const;
  void sort_out(const SceneVisuals& visuals, Split& out, std::uint64_t& signature) const;

  std::unordered_map<const Object*, Source> sources_;
  std::vector<Handle<Object>> moving_;
  std::uint64_t signature_ = 0;
  bool built_ = false;
};

}  // namespace bl::render
