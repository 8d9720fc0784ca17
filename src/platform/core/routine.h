#pragma once
// Routines: C++20 coroutines owned by a component. A routine `co_await`s seconds of game time or the next
// frame. It runs on the game clock, so at time scale 0 it holds, one-frame waits included (they resume in
// the next frame in which game time moves). It ends when it returns, when it is stopped, or when its
// component's object is destroyed; it holds, without resuming, while its component is disabled or its
// object inactive.

#include <coroutine>
#include <cstdint>
#include <exception>

#include "platform/core/flicks.h"

namespace bl {

class GameClock;

class Routine {
 public:
  enum class Wait { None, Seconds, Frame };

  struct promise_type {
    const GameClock* clock = nullptr;  // set by the world before the first resume
    Wait wait = Wait::None;
    Flicks wake_at = 0;                // game time, for Wait::Seconds
    std::int64_t suspended_frame = 0;  // never resumed in the frame that suspended it
    std::exception_ptr error;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = o.handle_;
      o.handle_ = {};
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }

  Handle handle() const { return handle_; }
  bool valid() const { return static_cast<bool>(handle_); }

 private:
  Handle handle_;
};

// Identifies a running routine for Component::stop_routine.
using RoutineId = std::int64_t;

struct WaitSeconds {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

inline WaitSeconds wait_seconds(double seconds) {
  return WaitSeconds{seconds};
}
inline NextFrame next_frame() {
  return NextFrame{};
}

}  // namespace bl
