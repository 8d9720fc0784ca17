/*
 * Turns keys and pointers into presses on the world's widgets, and draws the frames. A key leads
 * through the bindings to named actions; an action is offered first to a registered handler, then
 * to a button on the screen, then to the window's own effects. A pointer's press goes to an open
 * dropdown, else to the touch controls, else to the widgets. Held buttons and sliders are kept as
 * handles, since the object may be gone by the release. Timed and scripted frames share one
 * drawing method, and script commands reach the window through one registered pointer.
 */
#include "render/front_end.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/minimap/minimap.h"
#include "platform/script/script_runner.h"
#include "platform/ui/button.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/pointer.h"
#include "platform/ui/rect_layout.h"
#include "platform/ui/slider.h"
#include "render/front_end_parts.h"
#include "render/gl_program.h"
#include "render/hud.h"
#include "render/key_buttons.h"

// What the window does whatever its backend: input turned into the game's actions and pointers, drawing,
// screenshots. front_end.cpp (SDL2) and web/web_front_end.cpp (the browser) open the window, read its
// devices and run its loop.

namespace bl::render {

namespace {

// The one window that script commands use. It is not owned, so a window must be taken out of here
// before it is destroyed.
FrontEnd*& screenshot_source() {
  static FrontEnd* source = nullptr;
  return source;
}

// The screen box of a shown widget, or none.
std::optional<Rect> screen_box(const World& world, const Object& o, int w, int h) {
  // The list is laid out for w by h pixels, so the box compares directly with pointer positions in
  // the same pixels. An object that is not in the list has no box.
  for (const DrawEntry& e : draw_list(world, static_cast<float>(w), static_cast<float>(h)))
    if (e.object == &o) return e.screen_rect();
  return std::nullopt;
}

}  // namespace

float seconds_between(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<float>(b - a).count();
}

void forget_screenshot_source(const FrontEnd* front_end) {
  // Only the registered window clears the slot; closing another one leaves it as it is.
  if (screenshot_source() == front_end) screenshot_source() = nullptr;
}

// The press remembers the button it found, and the release goes to that one without a new search,
// so it still arrives when the button has since been hidden, renamed or disabled.
void FrontEnd::press_named_button(World& world, const char* name, bool down) {
  if (!down) {
    if (Object* held = horn_button_.get()) world.input().pointer_up(held->handle());
    horn_button_ = {};
    return;
  }
  auto [w, h] = size();
  for (const DrawEntry& e : draw_list(world, static_cast<float>(w), static_cast<float>(h))) {
    const Button* b = e.object->get_component<Button>();
    // The first enabled match in the draw list takes the press; with no match nothing is held, and
    // the later release does nothing.
    if (e.object->name() == name && b && b->enabled()) {
      world.input().pointer_down(e.object->handle());
      horn_button_ = e.object->handle();
      return;
    }
  }
}

// Each action remembers its own button, so several keys can hold different buttons at once. A
// release returns false when this action holds nothing, which lets run_action send the horn's
// release down the same way as its press.
bool FrontEnd::press_shortcut(World& world, const std::string& action, bool down) {
  if (!down) {
    auto it = key_held_.find(action);
    if (it == key_held_.end()) return false;
    if (Object* held = it->second.get()) world.input().pointer_up(held->handle());
    key_held_.erase(it);
    return true;
  }
  auto [w, h] = size();
  Object* button = shortcut_button(world, action, static_cast<float>(w), static_cast<float>(h));
  if (!button) return false;
  world.input().pointer_down(button->handle());
  key_held_[action] = button->handle();
  return true;
}

void FrontEnd::on_action(const std::string& action, ActionHandler handler,
                         std::vector<std::string> default_keys) {
  if (handler)
    handlers_[action] = std::move(handler);
  else
    handlers_.erase(action);
  const auto& own = binding_actions();
  // The window's own actions need no extra entry, and the bindings already loaded stay good for
  // them.
  if (std::find(own.begin(), own.end(), action) != own.end()) return;
  // Registering an action again replaces its default keys instead of listing it twice.
  std::erase_if(extra_actions_, [&](const ExtraAction& x) { return x.action == action; });
  extra_actions_.push_back({action, std::move(default_keys)});
  // Makes the next ensure_bindings() read the file again, now with this action in the list.
  bindings_loaded_ = false;
}

void FrontEnd::ensure_bindings() {
  if (bindings_loaded_) return;
  bindings_ = load_bindings(options_.bindings, extra_actions_);
  bindings_loaded_ = true;
  // Labels are rebuilt from nothing, so an action that lost its keys loses its label too. An
  // action with several keys shows the first.
  ui_.key_labels.clear();
  for (const auto& [action, codes] : bindings_.keys)
    if (!codes.empty()) ui_.key_labels[action] = key_label(codes.front());
}

void FrontEnd::key(World& world, int code, bool down) {
  for (const std::string& action : bindings_.actions_of(code))
    if (action != "fullscreen") run_action(world, action, down);
}

void FrontEnd::run_action(World& world, const std::string& action, bool down) {
  // A true answer ends the action here, button included. A handler must therefore answer the down
  // and the up alike: taking only the up would leave the button pressed.
  if (auto it = handlers_.find(action); it != handlers_.end() && it->second(down)) return;
  // Runs for ups as well as downs, so it has to come before the return below, which leaves the
  // remaining actions to act once per press.
  const bool by_shortcut = press_shortcut(world, action, down);
  if (action == "horn" && !by_shortcut) press_named_button(world, "Horn", down);
  if (!down) return;
  if (action == "back")
    world.input().press_back();
  else if (action == "camera")
    renderer_->camera().cycle();
  else if (action == "frame_times")
    show_times_ = !show_times_;
  else if (action == "zoom_in")
    zoom_minimap(world, 1);
  else if (action == "zoom_out")
    zoom_minimap(world, -1);
}

void FrontEnd::zoom_minimap(World& world, float steps) {
  // Only the minimap on the screen: a menu's keys do not change the saved zoom behind it.
  Minimap* map = world.find_component<Minimap>();
  if (map && map->target()) map->zoom(steps);
}

void FrontEnd::pointer(World& world, PointerId id, float x, float y, bool down) {
  auto [w, h] = size();
  const float sw = static_cast<float>(w), sh = static_cast<float>(h);
  if (!down) {
    // The touch controls are asked first, as they know which pointers they hold; a release they
    // take never reaches the widgets.
    if (touch_.release(id)) return;
    // Another finger's lift leaves what the widget pointer holds alone.
    if (widget_pointer_ != id) return;
    widget_pointer_.reset();
    dragging_slider_ = {};
    pointer_event(world, x, y, false, sw, sh);
    return;
  }
  // An open dropdown takes the next press: an entry picks, anything else just closes it.
  if (Object* open = ui_.open_dropdown.get()) {
    // This press is not passed to the widgets, so no pointer may be left on record whose release
    // would be sent to them.
    widget_pointer_.reset();
    ui_.open_dropdown = {};
    Dropdown* dd = open->get_component<Dropdown>();
    // A dropdown that is no longer drawn has no box, and the press then only closes it.
    std::optional<Rect> box = screen_box(world, *open, w, h);
    if (dd && box) {
      const int n = static_cast<int>(dd->options.size());
      for (int i = 0; i < n; ++i)
        if (UiRenderer::dropdown_entry(*box, i, n, sh).contains(x, y)) dd->set_value(i);
    }
    return;
  }
  // The drive controls take their own presses, several fingers at once; the rest go to the widgets.
  if (touch_.press(world, id, x, y, sw, sh)) return;
  // Looked up before the press is delivered, so it is what lay under the pointer at that moment,
  // whatever the press sets off.
  Object* target = pointer_target(world, x, y, sw, sh);
  widget_pointer_ = id;
  pointer_event(world, x, y, true, sw, sh);
  if (!target) return;
  if (Slider* s = target->get_component<Slider>(); s && s->interactable && s->enabled()) {
    dragging_slider_ = target->handle();
    // The slider jumps to the pressed point at once, without waiting for a move.
    drag(world, x);
  }
  if (Dropdown* d = target->get_component<Dropdown>(); d && d->interactable && d->enabled())
    ui_.open_dropdown = target->handle();
}

void FrontEnd::drag(World& world, float x) {
  Object* o = dragging_slider_.get();
  if (!o) return;
  Slider* s = o->get_component<Slider>();
  auto [w, h] = size();
  std::optional<Rect> box = screen_box(world, *o, w, h);
  if (!s || !box || box->w <= 0) return;
  // The knob's middle follows the pointer, so its travel is the box less one knob. In a box 200
  // wide and 30 high the knob is min(27, 40) = 27; a pointer 100 from the left gives (100 - 13.5)
  // / 173 = 0.5, the middle of the range. Within half a knob of either end the value is already
  // the minimum or maximum.
  const float knob = std::min(box->h * 0.9f, box->w * 0.2f);
  const float t = std::clamp((x - box->x - knob / 2) / std::max(1.0f, box->w - knob), 0.0f, 1.0f);
  s->set_value(s->minValue + t * (s->maxValue - s->minValue));
}

void FrontEnd::apply_drive(World& world, float dt) {
  // on_action() may have marked the bindings stale, so they are brought up to date before the
  // devices are read.
  ensure_bindings();
  auto [w, h] = size();
  const Input::Drive devices = device_drive();
  const Input::Drive touch = touch_.update(world, dt, static_cast<float>(w), static_cast<float>(h));
  mix_.apply(world, devices, touch, dt);
}

void FrontEnd::draw(World& world, float dt) {
  auto [w, h] = size();
  auto start = std::chrono::steady_clock::now();
  const int quality = options_.quality >= 0 ? options_.quality : world.app().quality_level();
  // A script's frames show no hover: the pointer resting in the window is not the player's doing.
  ui_.hover = playing_ && mouse_x_ >= 0
                  ? pointer_target(world, mouse_x_, mouse_y_, static_cast<float>(w), static_cast<float>(h))
                  : nullptr;
  ui_.touch = &touch_;
  ui_.drive = world.input().drive();
  std::vector<std::string> overlay;
  // These figures come from earlier frames, as this one is not yet timed; the first frame has
  // none, and the check also keeps the average from dividing by zero.
  if (show_times_ && !draw_ms_.empty()) {
    float sum = 0, worst = 0;
    for (float ms : draw_ms_) sum += ms, worst = std::max(worst, ms);
    char line[128];
    std::snprintf(line, sizeof line, "draw %.2f ms avg, %.2f ms worst",
                  sum / static_cast<float>(draw_ms_.size()), worst);
    overlay.emplace_back(line);
    // An average of 5 ms shows as 30%.
    std::snprintf(line, sizeof line, "%.0f%% of a 16.7 ms frame",
                  sum / static_cast<float>(draw_ms_.size()) / 16.67f * 100);
    overlay.emplace_back(line);
    std::snprintf(line, sizeof line, "game frames %d/s, quality %d, %dx%d", steps_per_second_, quality, w, h);
    overlay.emplace_back(line);
  }
  renderer_->set_sky_veil(sky_veil(world, dt));
  renderer_->draw(world, w, h, quality, ui_, dt, overlay);
  renderer_->present();
  // Waits for the GPU to finish, so the time taken below covers its work and not just the issuing
  // of commands. The swap comes after the measurement, which keeps a wait for the display out of
  // it.
  glFinish();
  draw_ms_.push_back(
      std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - start).count());
  // Average and worst cover the last 120 draws, so a single slow one drops out of the figures
  // again.
  if (draw_ms_.size() > 120) draw_ms_.pop_front();
  swap_buffers();
}

float start_veil(float seconds) {
  // Hold and fade must add up to kStartVeilSeconds, where sky_veil() stops asking. At 0.05 s the
  // result is 1.1, clamped to 1; at 0.35 s it is 0.5; at 0.6 s it is 0.
  constexpr float kHold = 0.1f, kFade = 0.5f;
  return std::clamp((kHold + kFade - seconds) / kFade, 0.0f, 1.0f);
}

float FrontEnd::sky_veil(const World& world, float dt) {
  // The first frame adds no time, so it is drawn at second 0 however long the loading before it
  // took. The clock runs on while a Player exists, though no veil is shown then.
  if (drawn_once_ && since_first_frame_ < kStartVeilSeconds)
    since_first_frame_ = std::min(kStartVeilSeconds, since_first_frame_ + std::max(0.0f, dt));
  drawn_once_ = true;
  if (since_first_frame_ >= kStartVeilSeconds || world.find_with_tag("Player")) return 0;
  return start_veil(since_first_frame_);
}

void FrontEnd::draw_now(World& world) {
  auto now = std::chrono::steady_clock::now();
  // A long gap since the last draw counts as a tenth of a second at most, so what moves by dt does
  // not leap.
  draw(world, std::min(0.1f, seconds_between(last_draw_, now)));
  last_draw_ = now;
}

void FrontEnd::show_frame(World& world) {
  handle_events(world, /*player_input=*/false);
  auto now = std::chrono::steady_clock::now();
  (void)now;
  // A script's frame is 1/60 s of game time whatever the wall clock did; the wheels and camera follow that.
  draw(world, 1.0f / 60);
  // Taken after the drawing, so a draw_now() that follows counts only the time since this frame
  // was done.
  last_draw_ = std::chrono::steady_clock::now();
}

void set_screenshot_source(FrontEnd* front_end) {
  screenshot_source() = front_end;
}

Result<void> save_png(const Picture& p, const std::filesystem::path& file) {
  if (p.width <= 0 || p.height <= 0) return Error{"nothing has been drawn yet", {}};
  std::error_code ec;
  // A failure here is not reported by itself: the write below then fails and gives the error.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  // The file's name is in `what` already, as a replay's "cannot write FILE" has it.
  if (!stbi_write_png(file.string().c_str(), p.width, p.height, 4, p.rgba.data(), p.width * 4))
    return Error{"cannot write " + file.string(), {}};
  return {};
}

// The window is looked up when a command runs, not here, so the commands can be registered before
// there is one.
void register_render_commands() {
  script::add_command("screenshot", [](script::ScriptContext& ctx, script::Args& args) {
    const std::filesystem::path file = args.take("the PNG file").text;
    FrontEnd* fe = screenshot_source();
    if (!fe) throw script::ScriptError("screenshot needs a window, and this run is headless");
    // Draws first, so the picture shows the world as it stands at this command and not as of the
    // last frame.
    fe->draw_now(ctx.world);
    if (Result<void> saved = save_png(fe->picture(), file); !saved.ok())
      throw script::ScriptError(saved.error().message());
  });
  script::add_command("camera", [](script::ScriptContext&, script::Args& args) {
    const std::string mode = args.take("chase, cockpit or topdown").text;
    FrontEnd* fe = screenshot_source();
    if (!fe) throw script::ScriptError("camera needs a window, and this run is headless");
    if (mode == "chase")
      fe->camera().set_mode(CameraMode::Chase);
    else if (mode == "cockpit")
      fe->camera().set_mode(CameraMode::Cockpit);
    else if (mode == "topdown")
      fe->camera().set_mode(CameraMode::TopDown);
    else
      throw script::ScriptError("camera is chase, cockpit or topdown, not \"" + mode + "\"");
  });
}

}  // namespace bl::render
