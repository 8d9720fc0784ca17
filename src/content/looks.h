#pragma once
// The Shapes that say what the content's objects are to the eye: a role (platform/visual/shape.h) with a
// colour and a size where the role needs one. The window builds the look from them; nothing else reads
// them, so they change no behaviour.

#include <cstddef>

#include "content/scene_json.h"
#include "platform/visual/palette.h"

namespace content {

constexpr Rgb rgb_of(bl::palette::Colour c) {
  return {c.r, c.g, c.b};
}

inline Json role_shape(const char* role, const Rgb& color) {
  Json f = Json::object();
  f["role"] = role;
  f["color"] = rgb(color);
  return f;
}

inline Json role_shape(const char* role, const Rgb& color, double sx, double sy, double sz) {
  Json f = role_shape(role, color);
  f["size"] = vec3(sx, sy, sz);
  return f;
}

// Colours handed out in turn, so that neighbours differ.
template <std::size_t N>
Rgb in_turn(const bl::palette::Colour (&colours)[N], std::size_t k) {
  return rgb_of(colours[k % N]);
}

}  // namespace content
