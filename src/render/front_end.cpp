#include "render/front_end.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>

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
#include "render/hud.h"
#include "render/key_buttons.h"

namespace bl::render {

namespace {

FrontEnd*& screenshot_source() {
  static FrontEnd* source = nullptr;
  return source;
}

float seconds_between(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<float>(b - a).count();
}

float dead(float v, float zone) {
  const float a = std::fabs(v);
  if (a <= zone) return 0;
  return std::copysign((a - zone) / (1 - zone), v);
}

// The screen box of a shown widget, or none.
std::optional<Rect> screen_box(const World& world, const Object& o, int w, int h) {
  for (const DrawEntry& e : draw_list(world, static_cast<float>(w), static_cast<float>(h)))
    if (e.object == &o) return e.screen_rect();
  return std::nullopt;
}

}  // namespace

std::unique_ptr<FrontEnd> FrontEnd::open(const FrontEndOptions& options, std::string& error) {
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  std::unique_ptr<FrontEnd> fe(new FrontEnd());
  fe->options_ = options;
  fe->window_ =
      SDL_CreateWindow("Busline", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                       options.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!fe->window_) {
    error = SDL_GetError();
    SDL_Quit();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(fe->window_, 320, 240);
  fe->gl_ = SDL_GL_CreateContext(fe->window_);
  if (!fe->gl_) {
    error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
    SDL_DestroyWindow(fe->window_);
    fe->window_ = nullptr;
    SDL_Quit();
    return nullptr;
  }
  fe->vsync_ = options.vsync && SDL_GL_SetSwapInterval(1) == 0;
  if (!options.vsync) SDL_GL_SetSwapInterval(0);
  try {
    fe->renderer_ = std::make_unique<Renderer>();
  } catch (const std::exception& e) {
    error = e.what();
    return nullptr;  // the destructor closes the window
  }
  fe->last_draw_ = fe->second_start_ = std::chrono::steady_clock::now();
  log::info(std::string("Window open: ") + reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  return fe;
}

FrontEnd::~FrontEnd() {
  if (screenshot_source() == this) screenshot_source() = nullptr;
  renderer_.reset();
  for (SDL_GameController* pad : pads_) SDL_GameControllerClose(pad);
  if (gl_) SDL_GL_DeleteContext(gl_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_Quit();
}

std::pair<int, int> FrontEnd::size() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return {std::max(1, w), std::max(1, h)};
}

void FrontEnd::toggle_fullscreen() {
  fullscreen_ = !fullscreen_;
  SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void FrontEnd::press_named_button(World& world, const char* name, bool down) {
  if (!down) {
    if (Object* held = horn_button_.get()) world.input().pointer_up(held->handle());
    horn_button_ = {};
    return;
  }
  auto [w, h] = size();
  for (const DrawEntry& e : draw_list(world, static_cast<float>(w), static_cast<float>(h))) {
    const Button* b = e.object->get_component<Button>();
    if (e.object->name() == name && b && b->enabled()) {
      world.input().pointer_down(e.object->handle());
      horn_button_ = e.object->handle();
      return;
    }
  }
}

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
  if (std::find(own.begin(), own.end(), action) != own.end()) return;
  std::erase_if(extra_actions_, [&](const ExtraAction& x) { return x.action == action; });
  extra_actions_.push_back({action, std::move(default_keys)});
  bindings_loaded_ = false;
}

void FrontEnd::ensure_bindings() {
  if (bindings_loaded_) return;
  bindings_ = load_bindings(options_.bindings, extra_actions_);
  bindings_loaded_ = true;
  ui_.key_labels.clear();
  for (const auto& [action, codes] : bindings_.keys)
    if (!codes.empty()) ui_.key_labels[action] = key_label(codes.front());
}

void FrontEnd::key(World& world, int code, bool down) {
  for (const std::string& action : bindings_.actions_of(code))
    if (action != "fullscreen") run_action(world, action, down);
}

void FrontEnd::run_action(World& world, const std::string& action, bool down) {
  if (auto it = handlers_.find(action); it != handlers_.end() && it->second(down)) return;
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
    widget_pointer_.reset();
    ui_.open_dropdown = {};
    Dropdown* dd = open->get_component<Dropdown>();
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
  Object* target = pointer_target(world, x, y, sw, sh);
  widget_pointer_ = id;
  pointer_event(world, x, y, true, sw, sh);
  if (!target) return;
  if (Slider* s = target->get_component<Slider>(); s && s->interactable && s->enabled()) {
    dragging_slider_ = target->handle();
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
  const float knob = std::min(box->h * 0.9f, box->w * 0.2f);
  const float t = std::clamp((x - box->x - knob / 2) / std::max(1.0f, box->w - knob), 0.0f, 1.0f);
  s->set_value(s->minValue + t * (s->maxValue - s->minValue));
}

void FrontEnd::handle_events(World& world, bool player_input) {
  ensure_bindings();
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    switch (ev.type) {
      case SDL_QUIT:
        closed_ = true;
        break;
      case SDL_WINDOWEVENT:
        switch (ev.window.event) {
          case SDL_WINDOWEVENT_FOCUS_LOST:
            focused_ = false;
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            focused_ = true;
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
            minimised_ = true;
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SHOWN:
            minimised_ = false;
            break;
          case SDL_WINDOWEVENT_LEAVE:
            touch_.mouse_left();
            mouse_x_ = mouse_y_ = -1;
            break;
          default:
            break;
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const int code = static_cast<int>(ev.key.keysym.scancode);
        const bool down = ev.type == SDL_KEYDOWN;
        if (down && bindings_.has("fullscreen", code) && !ev.key.repeat) toggle_fullscreen();
        if (player_input && !ev.key.repeat) key(world, code, down);
        break;
      }
      case SDL_MOUSEMOTION: {
        if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
        int ww = 1, wh = 1;
        SDL_GetWindowSize(window_, &ww, &wh);
        auto [w, h] = size();
        mouse_x_ = static_cast<float>(ev.motion.x) * static_cast<float>(w) / static_cast<float>(ww);
        mouse_y_ = static_cast<float>(ev.motion.y) * static_cast<float>(h) / static_cast<float>(wh);
        if (!player_input) break;
        touch_.move(kMousePointer, mouse_x_, mouse_y_);
        if (widget_pointer_ == kMousePointer) drag(world, mouse_x_);
        break;
      }
      case SDL_MOUSEWHEEL: {
        if (!player_input || ev.wheel.which == SDL_TOUCH_MOUSEID || ev.wheel.y == 0) break;
        auto [w, h] = size();
        std::optional<MinimapFrame> map = minimap_frame(world, w, h);
        if (map && map->box.contains(mouse_x_, mouse_y_)) zoom_minimap(world, ev.wheel.y > 0 ? 1.0f : -1.0f);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (!player_input || ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT)
          break;
        int ww = 1, wh = 1;
        SDL_GetWindowSize(window_, &ww, &wh);
        auto [w, h] = size();
        mouse_x_ = static_cast<float>(ev.button.x) * static_cast<float>(w) / static_cast<float>(ww);
        mouse_y_ = static_cast<float>(ev.button.y) * static_cast<float>(h) / static_cast<float>(wh);
        pointer(world, kMousePointer, mouse_x_, mouse_y_, ev.type == SDL_MOUSEBUTTONDOWN);
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
      case SDL_FINGERMOTION: {
        if (!player_input) break;
        auto [w, h] = size();
        const float x = ev.tfinger.x * static_cast<float>(w), y = ev.tfinger.y * static_cast<float>(h);
        const PointerId id = static_cast<PointerId>(ev.tfinger.fingerId);
        if (ev.type == SDL_FINGERMOTION) {
          touch_.move(id, x, y);
          if (widget_pointer_ == id) drag(world, x);
        } else {
          pointer(world, id, x, y, ev.type == SDL_FINGERDOWN);
        }
        break;
      }
      case SDL_CONTROLLERDEVICEADDED:
        if (SDL_GameController* pad = SDL_GameControllerOpen(ev.cdevice.which)) {
          pads_.push_back(pad);
          // Its motion sensor, if it has one, tilts in the tilt mode.
          if (SDL_GameControllerHasSensor(pad, SDL_SENSOR_ACCEL))
            SDL_GameControllerSetSensorEnabled(pad, SDL_SENSOR_ACCEL, SDL_TRUE);
          log::info(std::string("Game controller: ") +
                    (SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "?"));
        }
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        for (auto it = pads_.begin(); it != pads_.end(); ++it)
          if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == ev.cdevice.which) {
            SDL_GameControllerClose(*it);
            pads_.erase(it);
            break;
          }
        break;
      case SDL_CONTROLLERBUTTONDOWN:
        if (!player_input) break;
        if (ev.cbutton.button == SDL_CONTROLLER_BUTTON_B || ev.cbutton.button == SDL_CONTROLLER_BUTTON_BACK)
          run_action(world, "back", true);
        if (ev.cbutton.button == SDL_CONTROLLER_BUTTON_Y) run_action(world, "camera", true);
        if (ev.cbutton.button == SDL_CONTROLLER_BUTTON_LEFTSHOULDER) run_action(world, "horn", true);
        break;
      case SDL_CONTROLLERBUTTONUP:
        if (player_input && ev.cbutton.button == SDL_CONTROLLER_BUTTON_LEFTSHOULDER)
          run_action(world, "horn", false);
        break;
      default:
        break;
    }
  }
}

Input::Drive FrontEnd::device_drive() {
  const Uint8* keys = SDL_GetKeyboardState(nullptr);
  auto held = [&](const char* action) {
    auto it = bindings_.keys.find(action);
    if (it == bindings_.keys.end()) return 0.0f;
    for (int code : it->second)
      if (keys[code]) return 1.0f;
    return 0.0f;
  };
  float throttle = held("accelerate") - held("reverse");
  // The creep key makes the drive keys light (alone, forward): the drive assist holds a walking pace.
  if (held("creep") > 0) throttle = (throttle < 0 ? -1.0f : 1.0f) * kCreepThrottle;
  float steer = held("right") - held("left");
  float brake = held("brake");
  const float zone = bindings_.dead_zone;
  std::optional<float> tilt;
  for (SDL_GameController* pad : pads_) {
    auto axis = [&](SDL_GameControllerAxis a) {
      return static_cast<float>(SDL_GameControllerGetAxis(pad, a)) / 32767.0f;
    };
    steer += dead(axis(SDL_CONTROLLER_AXIS_LEFTX), zone);
    throttle += dead(axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT), zone) -
                dead(axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT), zone);
    if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_A)) brake = 1;
    float g[3] = {0, 0, 0};
    if (!tilt && SDL_GameControllerIsSensorEnabled(pad, SDL_SENSOR_ACCEL) &&
        SDL_GameControllerGetSensorData(pad, SDL_SENSOR_ACCEL, g, 3) == 0 && std::hypot(g[0], g[1]) > 2) {
      // Held like a wheel and turned: gravity leans across the pad; 30 degrees is full lock.
      const float roll = std::atan2(-g[0], g[1]) * 57.2958f;
      tilt = std::clamp(dead(roll / 30, 0.08f), -1.0f, 1.0f);
    }
  }
  touch_.set_sensor_tilt(tilt);
  return {std::clamp(throttle, -1.0f, 1.0f), std::clamp(steer, -1.0f, 1.0f), std::clamp(brake, 0.0f, 1.0f)};
}

void FrontEnd::apply_drive(World& world, float dt) {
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
  if (show_times_ && !draw_ms_.empty()) {
    float sum = 0, worst = 0;
    for (float ms : draw_ms_) sum += ms, worst = std::max(worst, ms);
    char line[128];
    std::snprintf(line, sizeof line, "draw %.2f ms avg, %.2f ms worst",
                  sum / static_cast<float>(draw_ms_.size()), worst);
    overlay.emplace_back(line);
    std::snprintf(line, sizeof line, "%.0f%% of a 16.7 ms frame",
                  sum / static_cast<float>(draw_ms_.size()) / 16.67f * 100);
    overlay.emplace_back(line);
    std::snprintf(line, sizeof line, "game frames %d/s, quality %d, %dx%d", steps_per_second_, quality, w, h);
    overlay.emplace_back(line);
  }
  renderer_->draw(world, w, h, quality, ui_, dt, overlay);
  renderer_->present();
  glFinish();
  draw_ms_.push_back(
      std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - start).count());
  if (draw_ms_.size() > 120) draw_ms_.pop_front();
  SDL_GL_SwapWindow(window_);
}

void FrontEnd::draw_now(World& world) {
  auto now = std::chrono::steady_clock::now();
  draw(world, std::min(0.1f, seconds_between(last_draw_, now)));
  last_draw_ = now;
}

void FrontEnd::show_frame(World& world) {
  handle_events(world, /*player_input=*/false);
  auto now = std::chrono::steady_clock::now();
  (void)now;
  // A script's frame is 1/60 s of game time whatever the wall clock did; the wheels and camera follow that.
  draw(world, 1.0f / 60);
  last_draw_ = std::chrono::steady_clock::now();
}

void FrontEnd::play(World& world, const std::atomic<bool>& stop) {
  playing_ = true;
  auto last = std::chrono::steady_clock::now();
  while (!closed_ && !stop.load() && !world.app().quit_requested()) {
    handle_events(world, /*player_input=*/true);
    const auto now = std::chrono::steady_clock::now();
    const Flicks real =
        static_cast<Flicks>(std::chrono::duration<double>(now - last).count() * kFlicksPerSecond);
    last = now;
    const bool running = focused_ && !minimised_;
    world.app().set_focused(running);  // the level holds its clock while the player is away
    const int due = pacer_.advance(real, running) * speed_;
    if (due > 0) apply_drive(world, static_cast<float>(due) / 60);
    for (int i = 0; i < due; ++i) {
      if (before_step_) before_step_();
      world.step(kFrameFlicks);
    }
    steps_this_second_ += due;
    if (seconds_between(second_start_, now) >= 1) {
      steps_per_second_ = steps_this_second_, steps_this_second_ = 0, second_start_ = now;
    }
    if (minimised_) {
      SDL_WaitEventTimeout(nullptr, 100);
      continue;
    }
    draw(world, std::min(0.1f, seconds_between(last_draw_, now)));
    last_draw_ = now;
    if (!running) {
      SDL_WaitEventTimeout(nullptr, 50);  // shown but paused: redraw now and then, spend no CPU otherwise
    } else if (!vsync_) {
      std::this_thread::sleep_until(now + std::chrono::microseconds(1'000'000 / 120));
    }
  }
  playing_ = false;
}

void set_screenshot_source(FrontEnd* front_end) {
  screenshot_source() = front_end;
}

bool save_png(const Picture& p, const std::filesystem::path& file, std::string& error) {
  if (p.width <= 0 || p.height <= 0) {
    error = "nothing has been drawn yet";
    return false;
  }
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (!stbi_write_png(file.string().c_str(), p.width, p.height, 4, p.rgba.data(), p.width * 4)) {
    error = "cannot write " + file.string();
    return false;
  }
  return true;
}

void register_render_commands() {
  script::add_command("screenshot", [](script::ScriptContext& ctx, script::Args& args) {
    const std::filesystem::path file = args.take("the PNG file").text;
    FrontEnd* fe = screenshot_source();
    if (!fe) throw script::ScriptError("screenshot needs a window, and this run is headless");
    fe->draw_now(ctx.world);
    std::string error;
    if (!save_png(fe->picture(), file, error)) throw script::ScriptError(error);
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
