#pragma once
// Input state for one frame, fed by a front end (the window) or by a script. Events given between frames
// take effect at the next frame's input step, so every component of a frame sees the same state.

#include <functional>
#include <vector>

#include "platform/core/handle.h"

namespace bl {

class Input;
class Object;

enum class ButtonEdge : unsigned char { Down, Up, Click };

// Watches what reaches the game through an Input, to record it: the frame's input at its input step,
// and every button pressed, let go or clicked, from a pointer, a script or the autopilot alike.
class InputTap {
 public:
  virtual ~InputTap() = default;
  // At the end of each frame's input step, with the input the frame runs on.
  virtual void frame_input(const Input& input) = 0;
  // Before the button's own calls. `nested`: made by the calls of another button's edge.
  virtual void button(const Object& button, ButtonEdge edge, bool nested) = 0;
};

class Input {
 public:
  // The device's back key (Esc on a keyboard).
  void press_back() { back_queued_ = true; }
  // True during the one frame after the back key went down.
  bool back_pressed() const { return back_pressed_; }
  // Something drawn over the game (a full-screen ad) may take the back key for itself: when `taker`
  // returns true the key is its own and the game does not see it. Empty to remove.
  void set_back_taker(std::function<bool()> taker) { back_taker_ = std::move(taker); }

  // A pointer went down or up on a widget's object; its components get on_pointer_down / on_pointer_up.
  void pointer_down(Handle<Object> target) { queued_.push_back({std::move(target), true}); }
  void pointer_up(Handle<Object> target) { queued_.push_back({std::move(target), false}); }

  // Driving inputs, each from -1 to 1 (brake 0 to 1), held until changed: the keyboard, a controller, the
  // on-screen controls or a script set them; the vehicle controller reads them.
  struct Drive {
    float throttle = 0;
    float steer = 0;
    float brake = 0;
  };
  void set_drive(Drive drive) { drive_ = drive; }
  const Drive& drive() const { return drive_; }

  struct PointerEvent {
    Handle<Object> target;
    bool down;
  };

  // At most one tap; nullptr to remove it.
  void set_tap(InputTap* tap) { tap_ = tap; }
  InputTap* tap() const { return tap_; }
  // A button tells the tap of an edge for as long as this lives.
  class ButtonReport {
   public:
    ButtonReport(Input& input, const Object& button, ButtonEdge edge) : input_(input) {
      if (input_.tap_) input_.tap_->button(button, edge, input_.button_depth_ > 0);
      ++input_.button_depth_;
    }
    ~ButtonReport() { --input_.button_depth_; }
    ButtonReport(const ButtonReport&) = delete;
    ButtonReport& operator=(const ButtonReport&) = delete;

   private:
    Input& input_;
  };

  // --- driven by the world's frame loop ---
  // Makes the queued input this frame's; returns the pointer events to deliver.
  std::vector<PointerEvent> begin_frame();

 private:
  Drive drive_;
  bool back_queued_ = false;
  bool back_pressed_ = false;
  std::function<bool()> back_taker_;
  std::vector<PointerEvent> queued_;
  InputTap* tap_ = nullptr;
  int button_depth_ = 0;
};

}  // namespace bl
