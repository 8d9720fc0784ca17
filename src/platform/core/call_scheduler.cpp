#include "platform/core/call_scheduler.h"

#include <algorithm>

#include "platform/core/component.h"
#include "platform/core/log.h"
#include "platform/core/object.h"

namespace bl {

namespace {
// A repeating call with an interval much shorter than a frame catches up at most this many calls in one
// frame; the rest are dropped rather than stalling the game.
constexpr int kMaxCatchUpCalls = 1000;
}  // namespace

void CallScheduler::schedule(Component& target, std::string_view operation, Flicks first_due,
                             Flicks interval) {
  calls_.push_back(
      Call{target.handle(), std::string(operation), first_due, interval, 0, false, next_order_++});
}

void CallScheduler::cancel(const Component& target) {
  for (Call& c : calls_)
    if (c.target.get() == &target) c.cancelled = true;
}

void CallScheduler::cancel(const Component& target, std::string_view operation) {
  for (Call& c : calls_)
    if (c.target.get() == &target && c.operation == operation) c.cancelled = true;
}

bool CallScheduler::pending(const Component& target, std::string_view operation) const {
  return std::any_of(calls_.begin(), calls_.end(), [&](const Call& c) {
    return !c.cancelled && c.target.get() == &target && c.operation == operation;
  });
}

void CallScheduler::run_due(Flicks now) {
  // Calls scheduled while these run are looked at from the next frame on.
  std::vector<std::size_t> due;
  for (std::size_t i = 0; i < calls_.size(); ++i)
    if (!calls_[i].cancelled && calls_[i].next_due() <= now) due.push_back(i);
  std::stable_sort(due.begin(), due.end(), [&](std::size_t a, std::size_t b) {
    const Call& x = calls_[a];
    const Call& y = calls_[b];
    return x.next_due() != y.next_due() ? x.next_due() < y.next_due() : x.order < y.order;
  });

  for (std::size_t i : due) {
    int made = 0;
    // calls_ may grow while operations run: index it afresh each time.
    while (!calls_[i].cancelled && calls_[i].next_due() <= now) {
      Component* target = calls_[i].target.get();
      if (!target) {
        calls_[i].cancelled = true;
        break;
      }
      bool once = calls_[i].interval == 0;
      if (!target->is_active_and_enabled()) {
        if (once) break;  // waits for its component to come back
        ++calls_[i].count;
        continue;
      }
      ++calls_[i].count;
      if (once) calls_[i].cancelled = true;
      std::string operation = calls_[i].operation;
      if (!target->call_operation(operation))
        log::warning("Delayed call: {} has no operation \"{}\"", target->object().path(), operation);
      if (once) break;
      if (++made == kMaxCatchUpCalls) {
        Call& c = calls_[i];
        c.count = (now - c.first_due) / c.interval + 1;
        break;
      }
    }
  }
  std::erase_if(calls_, [](const Call& c) { return c.cancelled || c.target.empty(); });
}

}  // namespace bl
