#pragma once
// Pointer input from the front end, routed to widgets through the world's input: the down goes to the
// Button, Slider or Dropdown at or above the object hit, and the up to the same one wherever the pointer
// is by then, as a finger that slid off a held button still lets it go. Main thread only.

#include "platform/ui/rect.h"

namespace bl {

class Object;
class World;

// The object whose Button, Slider or Dropdown would get a pointer at (x, y), or nullptr.
Object* pointer_target(const World& world, float x, float y, float screen_w = kDefaultScreenWidth,
                       float screen_h = kDefaultScreenHeight);

// Queues pointer_down or pointer_up; the components get them at the next frame's input step.
void pointer_event(World& world, float x, float y, bool down, float screen_w = kDefaultScreenWidth,
                   float screen_h = kDefaultScreenHeight);

}  // namespace bl
