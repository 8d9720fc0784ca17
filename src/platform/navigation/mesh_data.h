#pragma once
// The Detour side of a NavMesh, for the navigation sources only.

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include "platform/core/math.h"

namespace bl::nav_detail {

struct MeshData {
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  int polygons = 0;

  MeshData() = default;
  MeshData(const MeshData&) = delete;
  MeshData& operator=(const MeshData&) = delete;
  ~MeshData() {
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
  }
};

// Polygons carry their area's bit as their flags, so an area mask is the filter's include flags.
inline dtQueryFilter filter_for(int area_mask) {
  dtQueryFilter f;
  f.setIncludeFlags(static_cast<unsigned short>(area_mask & 0xffff));
  f.setExcludeFlags(0);
  return f;
}

// Enough polygons for a path across a whole level.
constexpr int kMaxPathPolys = 1024;

}  // namespace bl::nav_detail
