#pragma once
// The game's window: an SDL2 window with a GL 3.3 core context (front_end.cpp), or in the browser a
// WebGL 2 canvas (web/web_front_end.cpp), the devices turned into the world's input, and the frame loop
// that runs the game at 60 frames a second while drawing once per display frame (front_end_shared.cpp
// holds what both backends share). Nothing here knows the game; it reads the scene tree and the widget
// model.

#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/result.h"
#include "render/bindings.h"
#include "render/frame_pacer.h"
#include "render/renderer.h"
#include "render/touch_drive.h"

struct SDL_Window;
struct _SDL_GameController;

namespace bl {
class Object;
class World;
}  // namespace bl

namespace bl::render {

struct FrontEndOptions {
  int width = 1280, height = 720;
  bool vsync = true;
  int quality = -1;  // 0..3 forces a quality level; -1 follows the game's
  std::filesystem::path bindings = bindings_file();
};

class FrontEnd {
 public:
  // An Error at "window" saying why when no window or GL 3.3 context can be made (no display).
  static Result<std::unique_ptr<FrontEnd>> open(const FrontEndOptions& options);
  // Keeps SDL's audio up until the window closes, whatever the sound device does: call it before opening
  // the device. A device that fails to open then does not wait for SDL's device watcher to stop, which
  // sleeps a tenth of a second at a time. (SDL desktop backend only.)
  static void hold_audio();
  ~FrontEnd();
  FrontEnd(const FrontEnd&) = delete;
  FrontEnd& operator=(const FrontEnd&) = delete;

  // Plays until the window is closed, the game quits or `stop` reads true.
  void play(World& world, const std::atomic<bool>& stop);
  // After a frame that someone else ran (a script): handles the window's events and draws. Player input
  // is not read, so it does not fight the script.
  void show_frame(World& world);
  bool closed() const { return closed_; }

  // The application's hook on a named action of the bindings file: `handler` runs, between frames and only
  // while the player plays (not under a script), each time a key bound to `action` goes down (true) and up
  // (false). `action` is one of the window's own (binding_actions(): returning true then skips what the
  // window would do, such as pressing the shown Horn button; the drive keys always drive) or a new one,
  // bound to `default_keys` (SDL key names, "F9") unless the bindings file binds it. Register before
  // play(): the file is read again for a later one. An empty handler removes the hook.
  using ActionHandler = std::function<bool(bool down)>;
  void on_action(const std::string& action, ActionHandler handler,
                 std::vector<std::string> default_keys = {});

  // Runs before each game frame play() runs: a replay gives a script's presses between frames there.
  void set_before_step(std::function<void()> hook) { before_step_ = std::move(hook); }
  // Game frames per paced frame: 1, 2 or 4 to hurry a replay, 0 to hold it still (the window still draws).
  void set_speed(int frames_per_frame) { speed_ = frames_per_frame < 0 ? 0 : frames_per_frame; }
  int speed() const { return speed_; }
  // A line shown at the bottom middle over everything ("Replay x2"); empty for none.
  void set_caption(std::string caption) { renderer_->set_caption(std::move(caption)); }

  // The picture of the last drawn frame, as the player sees it.
  Picture picture() const { return renderer_->read_picture(); }
  CameraRig& camera() { return renderer_->camera(); }
  void draw_now(World& world);
  std::pair<int, int> size() const;

 private:
  FrontEnd() = default;
  void handle_events(World& world, bool player_input);
  void ensure_bindings();
  void pointer(World& world, PointerId id, float x, float y, bool down);
  void drag(World& world, float x);
  void apply_drive(World& world, float dt);
  Input::Drive device_drive();
  void key(World& world, int scancode, bool down);
  void run_action(World& world, const std::string& action, bool down);
  void zoom_minimap(World& world, float steps);
  void press_named_button(World& world, const char* name, bool down);
  // Holds or lets go of the button a key's action names (KeyShortcut); false when none took it.
  bool press_shortcut(World& world, const std::string& action, bool down);
  void toggle_fullscreen();
  void draw(World& world, float dt);
  // The sky's veil over this frame's 3D view (start_veil); none over a level, whose own city is drawn
  // from its first frame.
  float sky_veil(const World& world, float dt);
  void swap_buffers();  // shows the drawn frame, as the backend does
  // The browser backend's frame, which the page calls at each display refresh.
  static void browser_frame_callback(void* self);
  void browser_frame();

  ::SDL_Window* window_ = nullptr;
  struct WebState;
  WebState* web_ = nullptr;  // the browser backend's own state; owned, gone with the window
  std::vector<::_SDL_GameController*> pads_;
  void* gl_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
  FrontEndOptions options_;
  Bindings bindings_;
  bool bindings_loaded_ = false;
  std::map<std::string, ActionHandler> handlers_;
  std::vector<ExtraAction> extra_actions_;
  FramePacer pacer_;
  TouchDrive touch_;
  DriveMix mix_;
  std::optional<PointerId> widget_pointer_;  // the pointer whose down went to the widgets
  UiState ui_;
  Handle<Object> dragging_slider_;
  Handle<Object> horn_button_;
  std::map<std::string, Handle<Object>> key_held_;  // the button each held key's action holds
  bool closed_ = false;
  bool focused_ = true;
  bool minimised_ = false;
  bool fullscreen_ = false;
  bool show_times_ = false;
  bool vsync_ = false;
  bool playing_ = false;  // the player's own input is read (not a script)
  std::function<void()> before_step_;
  int speed_ = 1;
  float mouse_x_ = -1, mouse_y_ = -1;
  std::chrono::steady_clock::time_point last_draw_{};
  std::deque<float> draw_ms_;
  bool drawn_once_ = false;
  float since_first_frame_ = 0;  // drawn time, seconds, up to the fade's end
  int steps_this_second_ = 0, steps_per_second_ = 0;
  std::chrono::steady_clock::time_point second_start_{};
};

// How much of the 3D view the sky's colour hides (Renderer::set_sky_veil) `seconds` of drawn time after the
// window's first frame: all of it for the first tenth of a second, so the menus' first frames show over
// the sky alone, then less and less until none from kStartVeilSeconds on. The city's first drawing (its
// programs compiled, its raster: 40 to 60 ms on a software GL) would hold back the menu's first picture.
inline constexpr float kStartVeilSeconds = 0.6f;
float start_veil(float seconds);

// The window a screenshot is taken from; nullptr in a headless run.
void set_screenshot_source(FrontEnd* front_end);
// Script command `screenshot FILE`: the screen as a PNG (a headless run has none: an error says so).
void register_render_commands();
// Writes RGBA rows as a PNG; an Error when there is no picture yet or the file cannot be written.
Result<void> save_png(const Picture& picture, const std::filesystem::path& file);

}  // namespace bl::render
