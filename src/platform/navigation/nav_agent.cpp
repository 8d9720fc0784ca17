#include "platform/navigation/nav_agent.h"

#include <DetourCommon.h>
#include <DetourPathCorridor.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/core/game_clock.h"
#include "platform/core/object.h"
#include "platform/navigation/mesh_data.h"

namespace bl {

namespace nav_detail {

struct AgentState {
  dtPathCorridor corridor;
  bool has_path = false;
  Vec3 last_written{};  // where the agent last put its object, to notice when something else moved it
  // Bumped by every change of the corridor: what was read off it since stays true until then. The car
  // that drives an agent asks for the remaining distance after the agent's own step has asked for it.
  std::uint64_t version = 1;
  struct Cached {
    std::uint64_t version = 0;
    int area_mask = 0;
  };
  Cached corners_key;   // remaining and steering, from the whole path
  Cached steering_key;  // steering alone, from its first few corners
  float remaining = 0;
  Vec3 steering{};
  bool has_steering = false;

  AgentState() { corridor.init(kMaxPathPolys); }
  void changed() { ++version; }
  bool fresh(const Cached& key, int area_mask) const {
    return key.version == version && key.area_mask == area_mask;
  }
};

}  // namespace nav_detail

namespace {

constexpr int kMaxCorners = 128;
// The next corner is the first of this many that the agent does not already stand on.
constexpr int kSteeringCorners = 4;
constexpr float kOnCorner = 0.01f;       // m
constexpr float kArrived = 1e-3f;        // m: closer than this to the stop point counts as there
constexpr float kReplanDistance = 2.0f;  // m: a move by someone else this large plans the path anew

struct Corners {
  float verts[kMaxCorners * 3];
  unsigned char flags[kMaxCorners];
  dtPolyRef refs[kMaxCorners];
  int count = 0;
  Vec3 at(int i) const { return {verts[i * 3], verts[i * 3 + 1], verts[i * 3 + 2]}; }
};

}  // namespace

NavMeshAgent::NavMeshAgent() : state_(std::make_unique<nav_detail::AgentState>()) {}
NavMeshAgent::~NavMeshAgent() = default;

bool NavMeshAgent::hasPath() const {
  return state_->has_path;
}

PathStatus NavMeshAgent::pathStatus() const {
  if (!state_->has_path) return PathStatus::Invalid;
  return partial_ ? PathStatus::Partial : PathStatus::Complete;
}

void NavMeshAgent::clear_path() {
  state_->has_path = false;
  state_->changed();
  partial_ = false;
  velocity_ = desired_ = {};
}

void NavMeshAgent::ResetPath() {
  pending_ = false;
  clear_path();
}

void NavMeshAgent::set_is_stopped(bool stopped) {
  isStopped = stopped;
  if (stopped) velocity_ = desired_ = {};
}

bool NavMeshAgent::SetDestination(Vec3 target) {
  requested_ = target;
  NavigationMesh* nm = find_navigation_mesh(object());
  if (nm && !nm->built()) {
    // The level is still coming up; its areas may not all be there yet.
    clear_path();
    pending_ = true;
    return true;
  }
  pending_ = false;
  return plan(target);
}

bool NavMeshAgent::plan(Vec3 target) {
  clear_path();
  NavigationMesh* nm = find_navigation_mesh(object());
  if (!nm) return false;
  nm->ensure_built();
  source_ = nm->handle_as<NavigationMesh>();
  mesh_ = nm->mesh();
  if (!mesh_) return false;

  dtNavMeshQuery& q = *mesh_->data().query;
  const dtQueryFilter filter = nav_detail::filter_for(areaMask);
  const float extents[3] = {kSnapReach, kSnapHeight, kSnapReach};
  const Vec3 pos = object().transform().position();
  dtPolyRef start = 0, end = 0;
  float start_pos[3], end_pos[3];
  if (dtStatusFailed(q.findNearestPoly(&pos.x, extents, &filter, &start, start_pos)) || !start) return false;
  if (dtStatusFailed(q.findNearestPoly(&target.x, extents, &filter, &end, end_pos)) || !end) return false;

  dtPolyRef polys[nav_detail::kMaxPathPolys];
  int npolys = 0;
  const dtStatus st =
      q.findPath(start, end, start_pos, end_pos, &filter, polys, &npolys, nav_detail::kMaxPathPolys);
  if (dtStatusFailed(st) || npolys == 0) return false;
  partial_ = polys[npolys - 1] != end;
  if (partial_) q.closestPointOnPoly(polys[npolys - 1], end_pos, end_pos, nullptr);

  state_->corridor.reset(start, start_pos);
  state_->corridor.setCorridor(end_pos, polys, npolys);
  state_->changed();
  state_->has_path = true;
  state_->last_written = pos;
  destination_ = {end_pos[0], end_pos[1], end_pos[2]};
  return true;
}

namespace {

// The first `max` corners of the path from where the corridor stands; the funnel lays them down one by
// one, so the first few are the same whatever the room for more.
void find_corners(const dtNavMeshQuery& q, const dtPathCorridor& corridor, Corners& c, int max) {
  q.findStraightPath(corridor.getPos(), corridor.getTarget(), corridor.getPath(), corridor.getPathCount(),
                     c.verts, c.flags, c.refs, &c.count, max);
}

// Corners pruned as dtPathCorridor::findCorners does: the ones the agent already stands on (within 1 cm)
// are dropped from the front, but never an off-mesh link.
int first_kept(const Corners& c, const float* pos) {
  auto dropped = [&](int i) {
    return !(c.flags[i] & DT_STRAIGHTPATH_OFFMESH_CONNECTION) &&
           !(dtVdist2DSqr(&c.verts[i * 3], pos) > dtSqr(kOnCorner));
  };
  int first = 0;
  while (first < c.count && dropped(first)) ++first;
  return first;
}

}  // namespace

// One search of the whole path's corners gives the distance left and the next corner. Nothing follows
// an off-mesh link. The next corner is the one that findCorners gives asked for only a few: the first of
// the search's first few corners that is not dropped.
void NavMeshAgent::read_corners() const {
  nav_detail::AgentState& st = *state_;
  const dtPathCorridor& corridor = st.corridor;
  const float* pos = corridor.getPos();
  Corners c;
  find_corners(*mesh_->data().query, corridor, c, kMaxCorners);
  const int first = first_kept(c, pos);
  int last = c.count;  // one past
  for (int i = first; i < c.count; ++i)
    if (c.flags[i] & DT_STRAIGHTPATH_OFFMESH_CONNECTION) {
      last = i + 1;
      break;
    }

  Vec3 prev{pos[0], pos[1], pos[2]};
  float sum = 0;
  for (int i = first; i < last; ++i) {
    sum += distance(prev.ground(), c.at(i).ground());
    prev = c.at(i);
  }
  // More corners than were asked for: the rest of the way counts as straight.
  if (last - first == kMaxCorners && !(c.flags[last - 1] & DT_STRAIGHTPATH_END))
    sum += distance(prev.ground(), destination_.ground());
  st.remaining = sum;
  st.has_steering = first < std::min(c.count, kSteeringCorners);
  if (st.has_steering) st.steering = c.at(first);
  st.corners_key = st.steering_key = {st.version, areaMask};
}

// The next corner alone needs only the path's first few corners, not a search to its end.
void NavMeshAgent::read_steering() const {
  nav_detail::AgentState& st = *state_;
  Corners c;
  find_corners(*mesh_->data().query, st.corridor, c, kSteeringCorners);
  const int first = first_kept(c, st.corridor.getPos());
  st.has_steering = first < c.count;
  if (st.has_steering) st.steering = c.at(first);
  st.steering_key = {st.version, areaMask};
}

float NavMeshAgent::remainingDistance() const {
  if (!state_->has_path) return 0;
  if (!state_->fresh(state_->corners_key, areaMask)) read_corners();
  return state_->remaining;
}

float NavMeshAgent::remaining_at_least() const {
  const nav_detail::AgentState& st = *state_;
  if (!st.has_path) return 0;
  if (st.fresh(st.corners_key, areaMask)) return st.remaining;
  // The way left runs from the corridor's position through its corners to the destination, so it is no
  // shorter than the straight line there; our meshes have no off-mesh links to cut it short. The margin
  // covers the rounding of a sum of up to kMaxCorners + 1 lengths.
  const float* pos = st.corridor.getPos();
  const float straight = distance(Vec2{pos[0], pos[2]}, destination_.ground());
  return std::max(0.0f, straight * 0.999f - 1e-3f);
}

bool NavMeshAgent::remaining_within(float limit) const {
  // Only a straight line short enough may turn out within it; NaN is within nothing.
  if (remaining_at_least() > limit) return false;
  return remainingDistance() <= limit;
}

Vec3 NavMeshAgent::steeringTarget() const {
  if (state_->has_path) {
    if (!state_->fresh(state_->steering_key, areaMask)) read_steering();
    if (state_->has_steering) return state_->steering;
  }
  return object().transform().position();
}

void NavMeshAgent::update() {
  if (pending_) {
    pending_ = false;
    plan(requested_);
  }
  if (!state_->has_path) return;
  // A rebuilt mesh has new polygons: the corridor's refer to the old one.
  if (NavigationMesh* nm = source_.get(); nm && nm->mesh() != mesh_)
    if (!plan(destination_)) return;

  const float dt = time().delta_time();
  if (dt <= 0) return;
  if (isStopped) {
    velocity_ = desired_ = {};
    return;
  }

  Transform& tr = object().transform();
  dtPathCorridor& corridor = state_->corridor;
  dtNavMeshQuery* q = mesh_->data().query;
  const dtQueryFilter filter = nav_detail::filter_for(areaMask);

  Vec3 pos = tr.position();
  const float moved_by_others = distance(pos.ground(), state_->last_written.ground());
  if (moved_by_others > kReplanDistance) {
    if (!plan(destination_)) return;
  } else if (moved_by_others > 1e-4f) {
    const float* cp = corridor.getPos();
    const float p[3] = {pos.x, cp[1], pos.z};
    const bool moved = corridor.movePosition(p, q, &filter);
    state_->changed();
    if (!moved && !plan(destination_)) return;
  }

  // Far from the stop point the distance left decides nothing: a bound from below passes every test it
  // meets as the exact distance would (the tests only grow with it), and the path need not be searched
  // to its end.
  const bool instant = acceleration <= 0;
  const float top_speed = std::max(speed, 0.0f);
  float to_stop = remaining_at_least() - stoppingDistance;
  const bool far = to_stop > kArrived && (instant || std::sqrt(2 * acceleration * to_stop) >= top_speed);
  if (!far) to_stop = remainingDistance() - stoppingDistance;
  if (to_stop <= kArrived) {
    velocity_ = desired_ = {};
    return;
  }
  const float* cp = corridor.getPos();
  const Vec3 from{cp[0], pos.y, cp[2]};
  Vec3 next = steeringTarget();
  Vec3 dir{next.x - from.x, 0, next.z - from.z};
  dir = dir.normalized();

  // Slow down in time to stop at the stop point.
  float wanted = top_speed;
  if (!instant) wanted = std::min(wanted, std::sqrt(2 * acceleration * to_stop));
  desired_ = dir * wanted;

  Vec3 v = desired_;
  if (!instant) {
    const Vec3 dv = desired_ - velocity_;
    const float max_dv = acceleration * dt;
    v = velocity_ + (dv.length() > max_dv ? dv.normalized() * max_dv : dv);
  }
  Vec3 step = v * dt;
  if (step.length() > to_stop && far) to_stop = remainingDistance() - stoppingDistance;
  if (step.length() > to_stop) step = step.normalized() * to_stop;

  const float target[3] = {from.x + step.x, cp[1], from.z + step.z};
  const bool moved = corridor.movePosition(target, q, &filter);
  state_->changed();
  if (!moved) {
    plan(destination_);
    return;
  }
  const float* np = corridor.getPos();
  const Vec3 now{np[0], pos.y, np[2]};
  velocity_ = Vec3{now.x - from.x, 0, now.z - from.z} / dt;
  tr.set_position(now);
  state_->last_written = now;

  // Face where it goes, turning no faster than angularSpeed.
  if (velocity_.length() > 0.01f) {
    const Vec3 f = tr.forward();
    const float current = yaw_of(f);
    const float goal = yaw_of(velocity_);
    const float turn = std::remainder(goal - current, 360.0f);
    const float max_turn = std::max(angularSpeed, 0.0f) * dt;
    tr.set_rotation(Quat::euler({0, current + std::clamp(turn, -max_turn, max_turn), 0}));
  }
}

}  // namespace bl
