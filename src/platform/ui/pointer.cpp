#include "platform/ui/pointer.h"

#include "platform/core/world.h"
#include "platform/ui/hit_test.h"
#include "platform/ui/selectable.h"

namespace bl {

namespace {

// The world's object that got the last down, while a pointer is down.
struct PointerPress : WorldState {
  Handle<Object> held;
};

}  // namespace

Object* pointer_target(const World& world, float x, float y, float screen_w, float screen_h) {
  Object* hit = hit_test(world, x, y, screen_w, screen_h);
  if (!hit) return nullptr;
  Selectable* s = hit->get_component_in_parent<Selectable>();
  return s ? &s->object() : nullptr;
}

void pointer_event(World& world, float x, float y, bool down, float screen_w, float screen_h) {
  Handle<Object>& pressed = world.state<PointerPress>().held;
  // A down while one is held means its up was lost (the window lost focus): let the held one go first.
  if (Object* held = pressed.get()) world.input().pointer_up(held->handle());
  pressed.reset();
  if (!down) return;
  if (Object* target = pointer_target(world, x, y, screen_w, screen_h)) {
    world.input().pointer_down(target->handle());
    pressed = target->handle();
  }
}

}  // namespace bl
