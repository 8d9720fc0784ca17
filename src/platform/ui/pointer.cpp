#include "platform/ui/pointer.h"

#include <unordered_map>

#include "platform/core/world.h"
#include "platform/ui/hit_test.h"
#include "platform/ui/selectable.h"

namespace bl {

namespace {

// The object that got the last down, per world. An entry lives only while a pointer is down, and its
// handle reads empty once that world's objects are gone.
std::unordered_map<const World*, Handle<Object>>& pressed() {
  static std::unordered_map<const World*, Handle<Object>> map;
  return map;
}

}  // namespace

Object* pointer_target(const World& world, float x, float y, float screen_w, float screen_h) {
  Object* hit = hit_test(world, x, y, screen_w, screen_h);
  if (!hit) return nullptr;
  Selectable* s = hit->get_component_in_parent<Selectable>();
  return s ? &s->object() : nullptr;
}

void pointer_event(World& world, float x, float y, bool down, float screen_w, float screen_h) {
  auto& map = pressed();
  auto it = map.find(&world);
  if (it != map.end()) {
    // A down while one is held means its up was lost (the window lost focus): let the held one go first.
    if (Object* held = it->second.get()) world.input().pointer_up(held->handle());
    map.erase(it);
  }
  if (!down) return;
  if (Object* target = pointer_target(world, x, y, screen_w, screen_h)) {
    world.input().pointer_down(target->handle());
    map.emplace(&world, target->handle());
  }
}

}  // namespace bl
