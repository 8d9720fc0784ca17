#pragma once
// An agent that drives or walks its object along paths of the level's navigation mesh.
//
// It moves in its own per-frame step on game time, so it holds still at time scale 0 and while it or its
// object is off. It moves the object's world x and z and turns its yaw; its height stays as it is. A
// kinematic RigidBody on the object follows the transform.

#include <memory>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/navigation/navmesh.h"

namespace bl {

namespace nav_detail {
struct AgentState;
}

class NavMeshAgent : public Component {
 public:
  float speed = 8;             // m/s
  float angularSpeed = 120;    // deg/s
  float acceleration = 8;      // m/s²; 0 or less: speed changes at once
  float stoppingDistance = 0;  // m before the destination where it stops
  float radius = 1;            // m; the mesh keeps NavigationMesh::agentRadius from its edges
  int areaMask = kAllAreas;    // area_bit()s of the areas it may use
  bool isStopped = false;      // while true it does not move

  NavMeshAgent();
  ~NavMeshAgent() override;

  // Plans a path from where the object is to the mesh point nearest `target` (within kSnapReach; a
  // target further off fails). Planned at once when the level's mesh is built; asked before that (in a
  // creation or start step of the level's load) it is planned in the agent's next per-frame step, and
  // pathPending() reads true until then. False when there is no mesh, the object is off it, or the target
  // is too far off it; the old path is dropped either way.
  bool SetDestination(Vec3 target);
  void ResetPath();

  bool pathPending() const { return pending_; }
  bool hasPath() const;
  PathStatus pathStatus() const;
  Vec3 destination() const { return destination_; }  // the end of the path (snapped onto the mesh)
  // Along the path from the object to its end; 0 without a path.
  float remainingDistance() const;
  // remainingDistance() <= limit, without searching the path to its end while the straight line to it
  // is longer than the limit.
  bool remaining_within(float limit) const;
  Vec3 steeringTarget() const;  // the next corner of the path; the object's position without one
  Vec3 velocity() const { return velocity_; }
  Vec3 desiredVelocity() const { return desired_; }
  void set_is_stopped(bool stopped);

  void update() override;

 private:
  bool plan(Vec3 target);
  void clear_path();
  void read_corners() const;
  void read_steering() const;
  // No more than remainingDistance(): exact when known, else from the straight line to the destination.
  float remaining_at_least() const;

  std::unique_ptr<nav_detail::AgentState> state_;
  Handle<NavigationMesh> source_;
  std::shared_ptr<NavMesh> mesh_;  // kept alive while the corridor refers to its polygons
  Vec3 destination_{};
  Vec3 requested_{};
  Vec3 velocity_{};
  Vec3 desired_{};
  bool pending_ = false;
  bool partial_ = false;
};

}  // namespace bl
