#pragma once
// Keys for the buttons on the screen: which shown button a key's action holds (the one carrying a
// KeyShortcut for it), where the key's badge sits on it, and which on-screen drive controls light up for
// the drive the bus is given. No SDL or GL here, so tests can check it on the real scenes.

#include <string>

#include "platform/core/input.h"
#include "platform/ui/rect.h"
#include "render/touch_drive.h"

namespace bl {
class Object;
class World;
}  // namespace bl

namespace bl::render {

// The topmost shown button with an enabled KeyShortcut for `action`, enabled, interactable and not
// covered by something drawn over it (a panel, an ad); nullptr when there is none.
Object* shortcut_button(const World& world, const std::string& action, float screen_w, float screen_h);

// The key's badge on a button's box (screen pixels): a small cap inside its top-right corner, `scale`
// screen pixels per layout pixel, wide enough for a label of `label_chars` characters.
Rect key_badge(Rect button, float scale, std::size_t label_chars);

// Whether an on-screen control shows as worked by this drive: the accelerator for throttle, the brake for
// braking or reversing, the arrows for steering their way. Keys, controllers, scripts and the autopilot
// all drive through it, so the controls show what the bus is told whoever tells it.
bool drive_lights(DriveControl control, const Input::Drive& drive);

}  // namespace bl::render
