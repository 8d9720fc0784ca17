#pragma once
// Keeps the running routines of a world and resumes them when their wait is over.

#include <vector>

#include "platform/core/handle.h"
#include "platform/core/routine.h"

namespace bl {

class Component;
class GameClock;

class RoutineRunner {
 public:
  explicit RoutineRunner(const GameClock& clock) : clock_(clock) {}

  // Runs the routine up to its first wait, then keeps it. Returns its id (also for one that has already
  // finished, which stop ignores).
  RoutineId start(Component& owner, Routine routine);
  void stop(RoutineId id);
  void stop_all(const Component& owner);
  // Destroys the routines of a component that is going away, at once.
  void drop(const Component& owner);
  std::size_t running() const { return entries_.size(); }

  void resume_due();

 private:
  struct Entry {
    RoutineId id;
    Handle<Component> owner;
    const Component* owner_address;  // to drop them while the handle is already being cleared
    Routine routine;
    bool stopped = false;
  };
  // Resumes one routine; false when it has finished.
  bool resume(Entry& entry);

  const GameClock& clock_;
  std::vector<Entry> entries_;
  RoutineId next_id_ = 1;
  bool resuming_ = false;
};

}  // namespace bl
