/*
 * Owns the window and its GL context from opening to teardown, and runs the game in it. Each pass
 * of the loop drains the event queue, turns the elapsed wall time into a whole number of fixed
 * game steps, runs them and draws once. Events carry presses, pointer moves and changes of the
 * window's state; steering, throttle and brake are instead polled from the devices as they stand.
 * The focus, minimised and closed flags set by the events decide whether the loop steps, draws,
 * waits or ends. Pointer positions are kept in pixels of the drawable, not in window units.
 */
#include "render/front_end.h"

#include <SDL.h>
#include <epoxy/gl.h>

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
#include "render/front_end_parts.h"
#include "render/hud.h"
#include "render/key_buttons.h"

// The SDL2 window: opened with a GL 3.3 core context, its events and devices read, its blocking loop.

namespace bl::render {

namespace {

// Cuts off the middle of an axis and stretches the rest, so the output starts from 0 at the zone's
// edge instead of jumping. With a zone of 0.2, 0.6 gives 0.5, -0.6 gives -0.5 and 1 still gives 1.
// The zone must be below 1.
float dead(float v, float zone) {
  const float a = std::fabs(v);
  if (a <= zone) return 0;
  return std::copysign((a - zone) / (1 - zone), v);
}

}  // namespace

Result<std::unique_ptr<FrontEnd>> FrontEnd::open(const FrontEndOptions& options) {
  // SDL can mimic a mouse from touches and touches from a mouse. Both are turned off, or one tap
  // would arrive twice, once as a finger and once as a click.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0)
    return Error{SDL_GetError(), "window"};
  // These only affect windows and contexts made after them, so they must come before
  // SDL_CreateWindow.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // A software GL draws the frame straight into the window (renderer.h), so the window has a depth buffer.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  // From here on every return runs the destructor, which copes with a window, context or renderer
  // that was never made.
  std::unique_ptr<FrontEnd> fe(new FrontEnd());
  fe->options_ = options;
  fe->window_ =
      SDL_CreateWindow("Busline", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                       options.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!fe->window_) {
    // The message is read before the clean-up, since later SDL calls may replace it.
    Error failed{SDL_GetError(), "window"};
    SDL_Quit();
    return failed;
  }
  SDL_SetWindowMinimumSize(fe->window_, 320, 240);
  fe->gl_ = SDL_GL_CreateContext(fe->window_);
  if (!fe->gl_) {
    Error failed{std::string("no OpenGL 3.3 core context: ") + SDL_GetError(), "window"};
    SDL_DestroyWindow(fe->window_);
    // Cleared because the destructor still runs on this return and would destroy the window a
    // second time.
    fe->window_ = nullptr;
    SDL_Quit();
    return failed;
  }
  // True only when it was asked for and the driver took it; otherwise `play` limits its own rate.
  fe->vsync_ = options.vsync && SDL_GL_SetSwapInterval(1) == 0;
  // Set explicitly, as a driver may start with vsync on.
  if (!options.vsync) SDL_GL_SetSwapInterval(0);
  try {
    // Needs the context made above, which SDL has also made current on this thread.
    fe->renderer_ = std::make_unique<Renderer>();
  } catch (const std::exception& e) {
    return Error{e.what(), "window"};  // the destructor closes the window
  }
  fe->last_draw_ = fe->second_start_ = std::chrono::steady_clock::now();
  log::info("Window open: {}", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  return fe;
}

void FrontEnd::hold_audio() {
  // Let go with everything else by the SDL_Quit of the window's close, or of a window that failed to open.
  SDL_InitSubSystem(SDL_INIT_AUDIO);
}

// The order matters: the renderer goes while its GL context still exists, the context before its
// window, and SDL itself last, after the controllers are closed.
FrontEnd::~FrontEnd() {
  forget_screenshot_source(this);
  renderer_.reset();
  for (SDL_GameController* pad : pads_) SDL_GameControllerClose(pad);
  if (gl_) SDL_GL_DeleteContext(gl_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_Quit();
}

// The size in real pixels, which on a high-density screen exceeds the window's own units. It is at
// least 1 each way, so callers may divide by it.
std::pair<int, int> FrontEnd::size() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return {std::max(1, w), std::max(1, h)};
}

void FrontEnd::toggle_fullscreen() {
  fullscreen_ = !fullscreen_;
  // The desktop variant keeps the screen's resolution and covers it with the window, rather than
  // switching the video mode.
  SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

// Empties the whole queue. Without `player_input` the window's state, the fullscreen key, the
// mouse position and controllers coming and going are still followed, but nothing is passed on to
// the game.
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
            // Outside the picture, so that no box there counts as under the mouse until it comes
            // back.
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
        // The repeats a held key sends are skipped here and below, or holding it would flip the
        // window back and forth.
        if (down && bindings_.has("fullscreen", code) && !ev.key.repeat) toggle_fullscreen();
        if (player_input && !ev.key.repeat) key(world, code, down);
        break;
      }
      case SDL_MOUSEMOTION: {
        if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
        int ww = 1, wh = 1;
        SDL_GetWindowSize(window_, &ww, &wh);
        auto [w, h] = size();
        // Window units to drawable pixels: in a window 1280 units wide with 2560 pixels, 100
        // becomes 200. Done before the input check so that the position stays current either way.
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
        // Only the wheel's direction counts, so a fast scroll reported as one event is still one
        // step. The place is the one kept from the last mouse move or click.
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
        // SDL gives finger positions as shares of the window from 0 to 1, so they scale straight
        // to pixels: 0.5 of 1920 is 960.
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
        // Here `which` is a device index, while in the removal event below it is an instance id,
        // hence the different lookup there. SDL also sends this event for controllers already
        // plugged in at the start.
        if (SDL_GameController* pad = SDL_GameControllerOpen(ev.cdevice.which)) {
          pads_.push_back(pad);
          // Its motion sensor, if it has one, tilts in the tilt mode.
          if (SDL_GameControllerHasSensor(pad, SDL_SENSOR_ACCEL))
            SDL_GameControllerSetSensorEnabled(pad, SDL_SENSOR_ACCEL, SDL_TRUE);
          log::info("Game controller: {}", (SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "?"));
        }
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        for (auto it = pads_.begin(); it != pads_.end(); ++it)
          if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == ev.cdevice.which) {
            SDL_GameControllerClose(*it);
            pads_.erase(it);
            // The erase has made the iterator invalid, so the search must stop here.
            break;
          }
        break;
      case SDL_CONTROLLERBUTTONDOWN:
        if (!player_input) break;
        if (ev.cbutton.button == SDL_CONTROLLER_BUTTON_B || ev.cbutton.button == SDL_CONTROLLER_BUTTON_BACK)
          run_action(world, "back", true);
        if (ev.cbutton.button == SDL_CONTROLLER_BUTTON_Y) run_action(world, "camera", true);
        // The horn needs its release as well, sent by the button-up case; back and camera act on
        // the press alone.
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

// Adds up the keys and every open controller and clamps only the sums, so a key held right and a
// stick pushed fully left cancel out. SDL refreshes the key states while it handles events, so the
// queue has to be pumped first.
Input::Drive FrontEnd::device_drive() {
  const Uint8* keys = SDL_GetKeyboardState(nullptr);
  const KeyDrive by_keys = key_drive(bindings_, [&](int code) { return keys[code] != 0; });
  float throttle = by_keys.throttle, steer = by_keys.steer, brake = by_keys.brake;
  const float zone = bindings_.dead_zone;
  std::optional<float> tilt;
  for (SDL_GameController* pad : pads_) {
    auto axis = [&](SDL_GameControllerAxis a) {
      return static_cast<float>(SDL_GameControllerGetAxis(pad, a)) / 32767.0f;
    };
    steer += dead(axis(SDL_CONTROLLER_AXIS_LEFTX), zone);
    // The triggers work against each other: right drives forward, left backward, and both pulled
    // fully give 0.
    throttle += dead(axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT), zone) -
                dead(axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT), zone);
    if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_A)) brake = 1;
    float g[3] = {0, 0, 0};
    // The first controller with a usable reading wins. One lying flat has its gravity mostly along
    // the third axis; too little is then left in the first two to give an angle, so it counts as
    // no reading.
    if (!tilt && SDL_GameControllerIsSensorEnabled(pad, SDL_SENSOR_ACCEL) &&
        SDL_GameControllerGetSensorData(pad, SDL_SENSOR_ACCEL, g, 3) == 0 && std::hypot(g[0], g[1]) > 2) {
      // Held like a wheel and turned: gravity leans across the pad; 30 degrees is full lock.
      const float roll = std::atan2(-g[0], g[1]) * 57.2958f;
      // Half of full lock, 15 degrees, gives (0.5 - 0.08) / 0.92, about 0.46; beyond 30 degrees
      // the clamp holds it at 1.
      tilt = std::clamp(dead(roll / 30, 0.08f), -1.0f, 1.0f);
    }
  }
  // The tilt is not added to the steering returned here; it goes to `touch_`, empty when no
  // controller gave a reading.
  touch_.set_sensor_tilt(tilt);
  return {std::clamp(throttle, -1.0f, 1.0f), std::clamp(steer, -1.0f, 1.0f), std::clamp(brake, 0.0f, 1.0f)};
}

void FrontEnd::swap_buffers() {
  SDL_GL_SwapWindow(window_);
}

// Blocks until the window is closed, the game asks to quit or `stop` is set, which being atomic
// may happen on another thread.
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
    // The pacer hands out at most 4 frames a pass, and the speed multiplies that: at a speed of 3
    // up to 12 steps run between two pictures. While paused it returns 0 and forgets the time
    // owed, so nothing is caught up on return.
    const int due = pacer_.advance(real, running) * speed_;
    // Applied once for the whole batch with the game time it covers, so 2 steps due pass 1/30 s.
    if (due > 0) apply_drive(world, static_cast<float>(due) / 60);
    for (int i = 0; i < due; ++i) {
      if (before_step_) before_step_();
      world.step(kFrameFlicks);
    }
    steps_this_second_ += due;
    // The count is published once at least a second has passed, then starts afresh.
    if (seconds_between(second_start_, now) >= 1) {
      steps_per_second_ = steps_this_second_, steps_this_second_ = 0, second_start_ = now;
    }
    if (minimised_) {
      // With no event to fill in, SDL leaves the one that ended the wait in the queue, so
      // `handle_events` still gets it on the next pass.
      SDL_WaitEventTimeout(nullptr, 100);
      continue;
    }
    // `last_draw_` stands still while minimised, so without the cap the first picture afterwards
    // would be handed the whole absence as its frame time.
    draw(world, std::min(0.1f, seconds_between(last_draw_, now)));
    last_draw_ = now;
    if (!running) {
      SDL_WaitEventTimeout(nullptr, 50);  // shown but paused: redraw now and then, spend no CPU otherwise
    } else if (!vsync_) {
      // Without vsync the swap need not wait, so this holds the loop to about 120 passes a second.
      // Counted from the start of the pass, the time spent stepping and drawing is part of the
      // interval.
      std::this_thread::sleep_until(now + std::chrono::microseconds(1'000'000 / 120));
    }
  }
  playing_ = false;
}

}  // namespace bl::render
