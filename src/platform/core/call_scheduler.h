#pragma once
// Delayed calls of an operation by name and the repeating call, on game time. The n-th call of a
// repeating call is due at first + n * interval, computed in flicks, so it never drifts. A call whose
// component is disabled or whose object is inactive when it falls due is skipped (a one-shot call waits
// until its component is back).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/flicks.h"
#include "platform/core/handle.h"

namespace bl {

class Component;

class CallScheduler {
 public:
  void schedule(Component& target, std::string_view operation, Flicks first_due, Flicks interval);
  void cancel(const Component& target);
  void cancel(const Component& target, std::string_view operation);
  bool pending(const Component& target, std::string_view operation) const;

  // Runs every call due at or before `now`, in order of due time.
  void run_due(Flicks now);

 private:
  struct Call {
    Handle<Component> target;
    std::string operation;
    Flicks first_due;
    Flicks interval;         // 0: once
    std::int64_t count = 0;  // calls made (or skipped) so far
    bool cancelled = false;
    std::uint64_t order;  // scheduling order, to break ties
    Flicks next_due() const { return first_due + count * interval; }
  };
  std::vector<Call> calls_;
  std::uint64_t next_order_ = 0;
};

}  // namespace bl
