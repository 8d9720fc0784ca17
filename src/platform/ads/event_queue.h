#pragma once
// The networks' events waiting for their time. An event is due at the unscaled time it was queued plus
// its delay, and never in the frame it was queued in, so a handler always runs at a later frame than the
// call that caused it, even a call made from inside another handler.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/flicks.h"

namespace bl {
class GameClock;
}

namespace bl::ads::detail {

class EventQueue {
 public:
  explicit EventQueue(const GameClock& clock) : clock_(clock) {}

  void push(double delay_seconds, std::function<void()> event);
  // Runs what is due, by due time and then in the order queued.
  void deliver_due();
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    Flicks due = 0;
    std::uint64_t order = 0;
    std::int64_t frame = 0;  // of the call that queued it
    std::function<void()> run;
  };
  const GameClock& clock_;
  std::vector<Entry> entries_;
  std::uint64_t next_order_ = 0;
};

}  // namespace bl::ads::detail
