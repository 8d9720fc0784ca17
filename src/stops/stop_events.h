#pragma once
// What the stops tell the level as a stop is served. The stops sit below the level: they do not show
// widgets, play sounds or end the level themselves, they say what happened and the level's display
// (GamePlayUIManager) listens and does it. Without a listener (a test scene of stops alone) nothing is
// shown and the stops work on all the same.

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace busline {

class StopEvents : public bl::Component {
 public:
  // The parking bar, shown at this fill (0 to 1), or hidden.
  virtual void parking_bar(float fill) = 0;
  virtual void parking_bar_hidden() = 0;
  // "Wrong Parking" on the message line, or cleared.
  virtual void wrong_way(bool shown) = 0;
  // A parking is complete: the door and speed-up buttons come up.
  virtual void stop_ready() = 0;
  // The door button was pressed and the passengers move: the door button goes.
  virtual void doors_opening() = 0;
  // The last walker of a stop arrived and the door closed: the speed-up button goes, the door sounds,
  // the game runs at normal speed again where it runs.
  virtual void stop_closed() = 0;
  // The last stop of the level is served: the level is complete.
  virtual void last_stop_served() = 0;

  // The one listening in the running scene, if any.
  static StopEvents* listener() { return listener_.get(); }

 protected:
  void listen() { listener_ = handle_as<StopEvents>(); }

 private:
  static inline bl::Handle<StopEvents> listener_;
};

}  // namespace busline
