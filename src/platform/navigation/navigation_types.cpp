/*
 * Makes the navigation components known to the type registry by name, binding fields to data
 * members and operations to methods without arguments.
 */
#include "platform/data/type_registry.h"
#include "platform/navigation/nav_agent.h"
#include "platform/navigation/navmesh.h"

namespace bl {

void register_navigation_types(TypeRegistry& registry) {
  registry.add<NavigationArea>("NavigationArea")
      .field("size", &NavigationArea::size)
      .field("center", &NavigationArea::center)
      .field("area", &NavigationArea::area);
  // rebuild() copies both fields into its settings, so a new value shows in the mesh only after
  // the next rebuild.
  registry.add<NavigationMesh>("NavigationMesh")
      .field("cellSize", &NavigationMesh::cellSize)
      .field("agentRadius", &NavigationMesh::agentRadius)
      .operation("Rebuild", &NavigationMesh::Rebuild);
  // isStopped is bound to the member itself, not to set_is_stopped().
  registry.add<NavMeshAgent>("NavMeshAgent")
      .field("speed", &NavMeshAgent::speed)
      .field("angularSpeed", &NavMeshAgent::angularSpeed)
      .field("acceleration", &NavMeshAgent::acceleration)
      .field("stoppingDistance", &NavMeshAgent::stoppingDistance)
      .field("radius", &NavMeshAgent::radius)
      .field("areaMask", &NavMeshAgent::areaMask)
      .field("isStopped", &NavMeshAgent::isStopped)
      .operation("ResetPath", &NavMeshAgent::ResetPath);
}

}  // namespace bl
