#pragma once
// A button. A press fires onPointerDown and holds it; the release fires onPointerUp and, when it was held
// and is still interactable, onClick. The release always fires onPointerUp, so something started on the
// press (the speed-up button) is stopped even when the button was switched off meanwhile.

#include "platform/data/event_list.h"
#include "platform/ui/selectable.h"

namespace bl {

class Button : public Selectable {
 public:
  EventList onClick;
  EventList onPointerDown;
  EventList onPointerUp;

  // The same steps as a pointer, for scripts.
  void press_down();
  void release();
  // onClick alone, if interactable.
  void click();
  bool held() const { return held_; }

  void on_pointer_down() override { press_down(); }
  void on_pointer_up() override { release(); }
  // A hidden button gets no release from the pointer, so it must not stay held until the next one.
  void on_disable() override { held_ = false; }

 private:
  bool held_ = false;
};

}  // namespace bl
