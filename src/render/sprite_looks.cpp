/*
 * Picks the colours, shape, border and glyph for a sprite from its name alone, keeping no state.
 * The name goes through a chain of tests and the first match returns, so exact button names have
 * to come before the test for their common prefix. Two helpers build the usual button and disc,
 * and some branches then change a few fields of what they return.
 */
#include "render/sprite_looks.h"

namespace bl::render {

namespace {

// The border is the bottom colour darkened to 55 %: a blue of 0.8 gives a border blue of 0.44.
SpriteLook button(Vec3 top, Vec3 bottom) {
  SpriteLook l;
  l.top = top;
  l.bottom = bottom;
  l.radius = 0.22f;
  l.border = 2;
  l.border_color = bottom * 0.55f;
  return l;
}

// The top is 15 % brighter than the given colour, so a channel above about 0.87 would pass 1
// there; 0.85 gives 0.9775.
SpriteLook round(Vec3 color, float alpha, std::string glyph) {
  SpriteLook l;
  l.form = SpriteForm::Circle;
  l.top = color * 1.15f;
  l.bottom = color;
  l.alpha = alpha;
  l.border = 2;
  l.border_color = {0.9f, 0.92f, 0.96f};
  l.glyph = std::move(glyph);
  return l;
}

// substr stops at the end of a shorter name, which then simply compares unequal.
bool starts_with(std::string_view s, std::string_view p) {
  return s.substr(0, p.size()) == p;
}

}  // namespace

SpriteLook sprite_look(std::string_view s) {
  const Vec3 blue_top{0.27f, 0.57f, 0.96f}, blue_bottom{0.13f, 0.37f, 0.8f};
  const Vec3 green_top{0.35f, 0.8f, 0.4f}, green_bottom{0.16f, 0.58f, 0.24f};
  const Vec3 orange_top{0.98f, 0.62f, 0.24f}, orange_bottom{0.86f, 0.4f, 0.1f};
  // No name gives the default look: a plain white rectangle without a border, so the widget's own
  // colour shows as it is.
  if (s.empty()) return {};
  if (s == "splash") {
    SpriteLook l;
    l.top = {0.06f, 0.12f, 0.26f};
    l.bottom = {0.08f, 0.36f, 0.5f};
    return l;
  }
  if (s == "button") return button(blue_top, blue_bottom);
  if (s == "button_ok" || s == "button_resume" || s == "button_nextlevel")
    return button(green_top, green_bottom);
  if (s == "button_restart") return button(orange_top, orange_bottom);
  if (s == "button_horn") return button({0.98f, 0.8f, 0.25f}, {0.85f, 0.6f, 0.08f});
  if (s == "button_pause" || s == "button_steeringoption")
    return button({0.32f, 0.36f, 0.46f}, {0.18f, 0.21f, 0.3f});
  // Catches the button names not listed above. A new button with a colour of its own must be
  // tested before this line, or it comes out blue.
  if (starts_with(s, "button_")) return button(blue_top, blue_bottom);
  if (s == "arrow_left") return round({0.1f, 0.12f, 0.18f}, 0.75f, "\u25C0");
  if (s == "arrow_right") return round({0.1f, 0.12f, 0.18f}, 0.75f, "\u25B6");
  if (s == "music_on") return round(blue_bottom, 1, "\u266A");
  if (s == "music_off") {
    SpriteLook l = round({0.3f, 0.32f, 0.38f}, 1, "\u266A");
    l.struck = true;
    return l;
  }
  if (s == "wheel_in" || s == "wheel_out") {
    // A tyre of the parking guide: lit in the zone, dark outside it.
    SpriteLook l;
    const bool in = s == "wheel_in";
    l.top = in ? Vec3{0.45f, 1.0f, 0.5f} : Vec3{0.2f, 0.2f, 0.23f};
    l.bottom = in ? Vec3{0.2f, 0.8f, 0.3f} : Vec3{0.12f, 0.12f, 0.14f};
    l.radius = 0.3f;
    l.border = 1.5f;
    l.border_color = in ? Vec3{0.9f, 1, 0.9f} : Vec3{0.95f, 0.35f, 0.3f};
    return l;
  }
  if (s == "bus_outline") {
    SpriteLook l;
    l.top = l.bottom = {0.1f, 0.11f, 0.15f};
    l.alpha = 0.7f;
    l.radius = 0.25f;
    l.border = 2;
    l.border_color = {0.9f, 0.92f, 0.96f};
    return l;
  }
  if (s == "stop") return round({0.85f, 0.15f, 0.15f}, 1, "");
  if (s == "joystick") return round({0.1f, 0.12f, 0.18f}, 0.55f, "");
  if (s == "steering_wheel") {
    SpriteLook l = round({0.15f, 0.16f, 0.2f}, 0.85f, "");
    // Only the form changes; the border and colours from round() stay.
    l.form = SpriteForm::Ring;
    return l;
  }
  if (s == "pedal_gas" || s == "pedal_brake") {
    const bool gas = s == "pedal_gas";
    SpriteLook l =
        button(gas ? green_top : Vec3{0.92f, 0.32f, 0.3f}, gas ? green_bottom : Vec3{0.7f, 0.14f, 0.14f});
    // Squarer than button()'s 0.22. The border colour still comes from the pedal's own bottom
    // colour.
    l.radius = 0.12f;
    l.alpha = 0.85f;
    l.glyph = gas ? "GAS" : "BRAKE";
    return l;
  }
  if (s == "lock") {
    SpriteLook l;
    l.form = SpriteForm::Lock;
    l.top = l.bottom = {0.16f, 0.17f, 0.2f};
    l.alpha = 0.9f;
    l.border_color = {0.85f, 0.85f, 0.88f};
    return l;
  }
  if (s == "bar_back") {
    SpriteLook l;
    l.top = l.bottom = {0.14f, 0.15f, 0.19f};
    l.radius = 0.5f;
    l.border = 1;
    l.border_color = {0.35f, 0.37f, 0.43f};
    return l;
  }
  if (s == "bar_fill" || s == "parking_bar") {
    SpriteLook l;
    l.top = s == "bar_fill" ? Vec3{0.45f, 0.88f, 0.45f} : Vec3{0.98f, 0.85f, 0.3f};
    l.bottom = s == "bar_fill" ? Vec3{0.22f, 0.66f, 0.3f} : Vec3{0.9f, 0.62f, 0.1f};
    l.radius = 0.5f;
    // Only the parking bar asks for a dim track; the other fill has the same shape without one.
    l.track = s == "parking_bar";
    return l;
  }
  if (s == "dropdown") {
    SpriteLook l;
    l.top = {0.96f, 0.97f, 0.98f};
    l.bottom = {0.82f, 0.84f, 0.88f};
    l.radius = 0.15f;
    l.border = 2;
    l.border_color = {0.3f, 0.33f, 0.4f};
    return l;
  }
  if (s == "slider") {
    SpriteLook l;
    l.form = SpriteForm::Invisible;
    return l;
  }
  // The match is exact and minds upper and lower case, so "Stop" ends here too.
  SpriteLook l;
  l.top = {0.55f, 0.6f, 0.7f};
  l.bottom = {0.4f, 0.45f, 0.55f};
  l.radius = 0.1f;
  l.border = 1;
  l.border_color = {0.2f, 0.22f, 0.28f};
  return l;
}

}  // namespace bl::render
