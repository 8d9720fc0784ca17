#pragma once
// What a component learns about a physics contact. The physics module fills it in; the core only
// delivers it to the hooks.

#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace bl {

class Object;
class Component;

struct Contact {
  Handle<Object> other;  // the object that holds the other collider
  Handle<Component> other_collider;
  Handle<Component> own_collider;
  Vec3 point;  // world space; zero for triggers
  Vec3 normal;
  Vec3 relative_velocity;
};

}  // namespace bl
