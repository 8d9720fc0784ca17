// Script observations of physics: `kinematic REF`.

#include "platform/physics/rigid_body.h"
#include "platform/script/builtin_commands.h"
#include "platform/script/script_runner.h"

namespace bl::script {

void register_physics_observations() {
  // By class rather than through the registry, so it works whether or not the game registered the types.
  add_observation("kinematic", [](ScriptContext& ctx, Args& args) {
    Resolved r = ctx.resolve(args.take("a reference").text);
    RigidBody* body = dynamic_cast<RigidBody*>(r.component);
    if (!body) body = r.object->get_component<RigidBody>();
    if (!body) throw ScriptError(r.object->path() + " has no RigidBody");
    return Observed{Value(body->is_kinematic()), ""};
  });
}

}  // namespace bl::script
