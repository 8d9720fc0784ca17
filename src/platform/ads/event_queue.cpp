/*
 * Holds callbacks until their unscaled time has come and a later frame has begun, then runs them
 * in a fixed order.
 */
#include "platform/ads/event_queue.h"

#include <algorithm>
#include <iterator>

#include "platform/core/game_clock.h"

namespace bl::ads::detail {

void EventQueue::push(double delay_seconds, std::function<void()> event) {
  // A zero or negative delay is due now, yet the frame test still holds it back: queued in frame
  // 7, it runs in frame 8 at the earliest.
  Flicks delay = delay_seconds > 0 ? from_seconds(delay_seconds) : 0;
  entries_.push_back(
      {clock_.unscaled_flicks() + delay, next_order_++, clock_.frame_count(), std::move(event)});
}

void EventQueue::deliver_due() {
  const Flicks now = clock_.unscaled_flicks();
  const std::int64_t frame = clock_.frame_count();
  // Taken out before any runs: handlers queue more, and those wait for a later frame.
  std::vector<Entry> due;
  auto not_due = std::stable_partition(entries_.begin(), entries_.end(),
                                       [&](const Entry& e) { return !(e.due <= now && e.frame < frame); });
  std::move(not_due, entries_.end(), std::back_inserter(due));
  entries_.erase(not_due, entries_.end());
  // Two events with the same due time run in the order they were pushed.
  std::sort(due.begin(), due.end(), [](const Entry& a, const Entry& b) {
    return a.due != b.due ? a.due < b.due : a.order < b.order;
  });
  for (Entry& e : due) e.run();
}

}  // namespace bl::ads::detail
