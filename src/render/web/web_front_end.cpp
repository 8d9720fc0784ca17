// The browser window: a WebGL 2 context on the page's canvas, the page's keyboard, mouse and touch
// events turned into the same input as SDL's, and a frame loop the browser drives (requestAnimationFrame)
// instead of one that blocks. The game still steps 60 frames a second of game time.

#include <emscripten.h>
#include <emscripten/html5.h>
#include <emscripten/stack.h>

#include <SDL/SDL_scancode.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <string_view>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/minimap/minimap.h"
#include "render/front_end.h"
#include "render/front_end_parts.h"
#include "render/gl_program.h"

namespace bl::render {

namespace {

constexpr const char* kCanvas = "#canvas";

// What the page told between two frames, in the order it happened.
struct PageEvent {
  enum Kind { Key, PointerDown, PointerUp, PointerMove, Wheel, Back } kind;
  int code = 0;
  bool down = false;
  PointerId id = 0;
  float x = 0, y = 0;
};

// DOM KeyboardEvent.code to SDL scancode (the USB usage numbers the bindings file is written in).
int scancode_of(std::string_view code) {
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
    return SDL_SCANCODE_A + (code[3] - 'A');
  if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9')
    return code[5] == '0' ? SDL_SCANCODE_0 : SDL_SCANCODE_1 + (code[5] - '1');
  if (code.size() >= 2 && code[0] == 'F' && code.size() <= 3) {
    const int n = std::atoi(std::string(code.substr(1)).c_str());
    if (n >= 1 && n <= 12) return SDL_SCANCODE_F1 + n - 1;
  }
  static const std::pair<const char*, int> named[] = {
      {"ArrowUp", SDL_SCANCODE_UP},
      {"ArrowDown", SDL_SCANCODE_DOWN},
      {"ArrowLeft", SDL_SCANCODE_LEFT},
      {"ArrowRight", SDL_SCANCODE_RIGHT},
      {"Space", SDL_SCANCODE_SPACE},
      {"Escape", SDL_SCANCODE_ESCAPE},
      {"Enter", SDL_SCANCODE_RETURN},
      {"NumpadEnter", SDL_SCANCODE_KP_ENTER},
      {"ShiftLeft", SDL_SCANCODE_LSHIFT},
      {"ShiftRight", SDL_SCANCODE_RSHIFT},
      {"ControlLeft", SDL_SCANCODE_LCTRL},
      {"ControlRight", SDL_SCANCODE_RCTRL},
      {"AltLeft", SDL_SCANCODE_LALT},
      {"AltRight", SDL_SCANCODE_RALT},
      {"Equal", SDL_SCANCODE_EQUALS},
      {"Minus", SDL_SCANCODE_MINUS},
      {"NumpadAdd", SDL_SCANCODE_KP_PLUS},
      {"NumpadSubtract", SDL_SCANCODE_KP_MINUS},
      {"Tab", SDL_SCANCODE_TAB},
      {"Backspace", SDL_SCANCODE_BACKSPACE},
      {"Comma", SDL_SCANCODE_COMMA},
      {"Period", SDL_SCANCODE_PERIOD},
      {"Slash", SDL_SCANCODE_SLASH},
      {"Semicolon", SDL_SCANCODE_SEMICOLON},
      {"Quote", SDL_SCANCODE_APOSTROPHE},
      {"BracketLeft", SDL_SCANCODE_LEFTBRACKET},
      {"BracketRight", SDL_SCANCODE_RIGHTBRACKET},
      {"Backslash", SDL_SCANCODE_BACKSLASH},
      {"Backquote", SDL_SCANCODE_GRAVE},
      {"Home", SDL_SCANCODE_HOME},
      {"End", SDL_SCANCODE_END},
      {"PageUp", SDL_SCANCODE_PAGEUP},
      {"PageDown", SDL_SCANCODE_PAGEDOWN},
      {"Insert", SDL_SCANCODE_INSERT},
      {"Delete", SDL_SCANCODE_DELETE},
  };
  for (const auto& [name, sc] : named)
    if (code == name) return sc;
  return SDL_SCANCODE_UNKNOWN;
}

std::vector<PageEvent>& page_events() {
  static std::vector<PageEvent> events;
  return events;
}

// Canvas CSS pixels to drawing-buffer pixels.
std::pair<float, float> to_pixels(double css_x, double css_y) {
  double cw = 1, ch = 1;
  emscripten_get_element_css_size(kCanvas, &cw, &ch);
  int w = 1, h = 1;
  emscripten_get_canvas_element_size(kCanvas, &w, &h);
  return {static_cast<float>(css_x * w / std::max(1.0, cw)),
          static_cast<float>(css_y * h / std::max(1.0, ch))};
}

EM_BOOL on_key(int type, const EmscriptenKeyboardEvent* e, void*) {
  const int code = scancode_of(e->code);
  if (code == SDL_SCANCODE_UNKNOWN) return EM_FALSE;
  if (!e->repeat) page_events().push_back({PageEvent::Key, code, type == EMSCRIPTEN_EVENT_KEYDOWN});
  return EM_TRUE;  // the page does not scroll with the arrows nor leave with Backspace
}

EM_BOOL on_mouse(int type, const EmscriptenMouseEvent* e, void*) {
  auto [x, y] = to_pixels(e->targetX, e->targetY);
  if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
    page_events().push_back({PageEvent::PointerMove, 0, false, kMousePointer, x, y});
  } else if (e->button == 0) {
    page_events().push_back(
        {type == EMSCRIPTEN_EVENT_MOUSEDOWN ? PageEvent::PointerDown : PageEvent::PointerUp, 0,
         type == EMSCRIPTEN_EVENT_MOUSEDOWN, kMousePointer, x, y});
  }
  return EM_TRUE;
}

EM_BOOL on_wheel(int, const EmscriptenWheelEvent* e, void*) {
  auto [x, y] = to_pixels(e->mouse.targetX, e->mouse.targetY);
  if (e->deltaY != 0)
    page_events().push_back({PageEvent::Wheel, e->deltaY < 0 ? 1 : -1, false, kMousePointer, x, y});
  return EM_TRUE;
}

// Each finger is a pointer of its own, so one steers while another holds the pedal.
EM_BOOL on_touch(int type, const EmscriptenTouchEvent* e, void*) {
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    if (!t.isChanged) continue;
    auto [x, y] = to_pixels(t.targetX, t.targetY);
    const PointerId id = t.identifier;
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART)
      page_events().push_back({PageEvent::PointerDown, 0, true, id, x, y});
    else if (type == EMSCRIPTEN_EVENT_TOUCHMOVE)
      page_events().push_back({PageEvent::PointerMove, 0, false, id, x, y});
    else
      page_events().push_back({PageEvent::PointerUp, 0, false, id, x, y});
  }
  return EM_TRUE;  // no mouse events made up from the touches, no scrolling
}

}  // namespace

// The browser's own back (the page's history, see web/busline-page.js) is the device's back key.
extern "C" EMSCRIPTEN_KEEPALIVE void busline_back() {
  page_events().push_back({PageEvent::Back});
}

struct FrontEnd::WebState {
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
  std::set<int> held;  // scancodes down now
  World* world = nullptr;
  const std::atomic<bool>* stop = nullptr;
  std::chrono::steady_clock::time_point last{};
  bool hidden = false;
};

namespace {

// The frame times the page reads for tests, in milliseconds averaged over the last two seconds: drawing
// (renderer_->draw up to glFinish), and the whole frame (the page's events, the game's steps, drawing).
float g_draw_ms = 0;
float g_frame_ms = 0;

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE float busline_draw_ms() {
  return g_draw_ms;
}

extern "C" EMSCRIPTEN_KEEPALIVE float busline_frame_ms() {
  return g_frame_ms;
}

Result<std::unique_ptr<FrontEnd>> FrontEnd::open(const FrontEndOptions& options) {
  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.majorVersion = 2;
  attrs.minorVersion = 0;
  attrs.depth = EM_TRUE;
  attrs.antialias = EM_FALSE;             // the renderer has its own multisampled target
  attrs.preserveDrawingBuffer = EM_TRUE;  // so the page can be captured between frames
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = emscripten_webgl_create_context(kCanvas, &attrs);
  if (ctx <= 0) return Error{"this browser gives no WebGL 2 context", "window"};
  emscripten_webgl_make_context_current(ctx);
  std::unique_ptr<FrontEnd> fe(new FrontEnd());
  fe->options_ = options;
  fe->web_ = new WebState();
  fe->web_->context = ctx;
  fe->vsync_ = true;  // requestAnimationFrame paces the drawing
  try {
    fe->renderer_ = std::make_unique<Renderer>();
  } catch (const std::exception& e) {
    return Error{e.what(), "window"};
  }
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, on_key);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, on_key);
  emscripten_set_mousedown_callback(kCanvas, nullptr, EM_TRUE, on_mouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, on_mouse);
  emscripten_set_mousemove_callback(kCanvas, nullptr, EM_TRUE, on_mouse);
  emscripten_set_wheel_callback(kCanvas, nullptr, EM_TRUE, on_wheel);
  emscripten_set_touchstart_callback(kCanvas, nullptr, EM_TRUE, on_touch);
  emscripten_set_touchmove_callback(kCanvas, nullptr, EM_TRUE, on_touch);
  emscripten_set_touchend_callback(kCanvas, nullptr, EM_TRUE, on_touch);
  emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_TRUE, on_touch);
  fe->last_draw_ = fe->second_start_ = std::chrono::steady_clock::now();
  log::info("Window open: {}", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  return fe;
}

FrontEnd::~FrontEnd() {
  forget_screenshot_source(this);
  renderer_.reset();
  if (web_) {
    emscripten_webgl_destroy_context(web_->context);
    delete web_;
  }
}

std::pair<int, int> FrontEnd::size() const {
  // The page keeps the canvas's buffer at its CSS size times the device's pixel ratio.
  int w = 1, h = 1;
  emscripten_get_canvas_element_size(kCanvas, &w, &h);
  return {std::max(1, w), std::max(1, h)};
}

void FrontEnd::toggle_fullscreen() {
  fullscreen_ = !fullscreen_;
  if (fullscreen_)
    emscripten_request_fullscreen(kCanvas, EM_FALSE);
  else
    emscripten_exit_fullscreen();
}

void FrontEnd::swap_buffers() {
  // The browser shows the canvas when the frame's callback returns.
}

void FrontEnd::handle_events(World& world, bool player_input) {
  ensure_bindings();
  std::vector<PageEvent> events;
  events.swap(page_events());
  EmscriptenVisibilityChangeEvent visibility;
  if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS)
    minimised_ = visibility.hidden;
  for (const PageEvent& ev : events) {
    switch (ev.kind) {
      case PageEvent::Key:
        if (ev.down)
          web_->held.insert(ev.code);
        else
          web_->held.erase(ev.code);
        if (ev.down && bindings_.has("fullscreen", ev.code)) toggle_fullscreen();
        if (player_input) key(world, ev.code, ev.down);
        break;
      case PageEvent::Back:
        if (player_input) run_action(world, "back", true);
        break;
      case PageEvent::PointerMove:
        if (ev.id == kMousePointer) mouse_x_ = ev.x, mouse_y_ = ev.y;
        if (!player_input) break;
        touch_.move(ev.id, ev.x, ev.y);
        if (widget_pointer_ == ev.id) drag(world, ev.x);
        break;
      case PageEvent::PointerDown:
      case PageEvent::PointerUp:
        if (ev.id == kMousePointer) mouse_x_ = ev.x, mouse_y_ = ev.y;
        if (player_input) pointer(world, ev.id, ev.x, ev.y, ev.kind == PageEvent::PointerDown);
        break;
      case PageEvent::Wheel: {
        if (!player_input) break;
        auto [w, h] = size();
        std::optional<MinimapFrame> map = minimap_frame(world, w, h);
        if (map && map->box.contains(ev.x, ev.y)) zoom_minimap(world, static_cast<float>(ev.code));
        break;
      }
    }
  }
}

Input::Drive FrontEnd::device_drive() {
  const KeyDrive d = key_drive(bindings_, [&](int code) { return web_->held.count(code) > 0; });
  touch_.set_sensor_tilt(std::nullopt);
  return {d.throttle, d.steer, d.brake};
}

void FrontEnd::browser_frame_callback(void* self) {
  const auto start = std::chrono::steady_clock::now();
  static_cast<FrontEnd*>(self)->browser_frame();
  const float ms = std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - start).count();
  g_frame_ms += (ms - g_frame_ms) * 0.05f;
}

void FrontEnd::browser_frame() {
  World& world = *web_->world;
  if (closed_ || web_->stop->load() || world.app().quit_requested()) {
    emscripten_cancel_main_loop();
    playing_ = false;
    log::info("Busline stops after {} frames", world.clock().frame_count());
    return;
  }
  handle_events(world, /*player_input=*/true);
  const auto now = std::chrono::steady_clock::now();
  const Flicks real =
      static_cast<Flicks>(std::chrono::duration<double>(now - web_->last).count() * kFlicksPerSecond);
  web_->last = now;
  const bool running = focused_ && !minimised_;
  world.app().set_focused(running);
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
  if (minimised_) return;
  draw(world, std::min(0.1f, seconds_between(last_draw_, now)));
  last_draw_ = now;
  if (!draw_ms_.empty()) {
    float sum = 0;
    for (float ms : draw_ms_) sum += ms;
    g_draw_ms = sum / static_cast<float>(draw_ms_.size());
  }
}

void FrontEnd::play(World& world, const std::atomic<bool>& stop) {
  playing_ = true;
  web_->world = &world;
  web_->stop = &stop;
  web_->last = std::chrono::steady_clock::now();
  // The browser calls a frame at each display refresh; this call does not return: it unwinds to the
  // page, and the world and all the caller holds stay where they are on the stack. But the unwinding
  // gives the stack back from the outermost frame that cleans up (with C++ exceptions every frame with
  // a destructor does), so the page's next calls would write over them: from then on the stack starts
  // below this frame, set at the top of the page's loop, where no wasm frame is running, and once right
  // after the unwinding: a microtask runs before any event or timer, so no key or touch handler can
  // run on the stack given back before that.
  const std::uintptr_t floor = (emscripten_stack_get_current() - 1024) & ~std::uintptr_t{15};
  // EM_ASM names its arguments $0, $1.
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"
  // clang-format off
  EM_ASM({
    var floor = $0;
    Module.preMainLoop = function() { stackRestore(floor); };
    queueMicrotask(function() { stackRestore(floor); });
  }, floor);
  // clang-format on
#pragma clang diagnostic pop
  emscripten_set_main_loop_arg(browser_frame_callback, this, 0, /*simulate_infinite_loop=*/1);
}

}  // namespace bl::render
