/*
 * Drives coroutines on the game clock. A co_await records in the promise what the routine waits
 * for; start runs a new routine up to its first wait and keeps it, and resume_due resumes those
 * whose wait is over. stop and stop_all only set a flag: the entry and its coroutine frame go at
 * the end of the next pass in which game time moves, and count in running() until then.
 */
#include "platform/core/routine_runner.h"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/core/component.h"
#include "platform/core/game_clock.h"
#include "platform/core/log.h"
#include "platform/core/object.h"

namespace bl {

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
  auto& p = h.promise();
  p.wait = Routine::Wait::Seconds;
  // At game time 2 s a wait of 0.5 s gives a wake time of 2.5 s; the routine goes on in the first
  // frame at or past it.
  p.wake_at = p.clock->game_flicks() + from_seconds(seconds);
  p.suspended_frame = p.clock->frame_count();
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
  auto& p = h.promise();
  p.wait = Routine::Wait::Frame;
  p.suspended_frame = p.clock->frame_count();
}

bool RoutineRunner::resume(Entry& entry) {
  Routine::Handle h = entry.routine.handle();
  h.promise().wait = Routine::Wait::None;
  h.resume();
  if (!h.done()) return true;
  // An escaped exception also ends the routine. The promise can still be read here because
  // final_suspend suspends instead of freeing the frame.
  if (auto error = h.promise().error) {
    std::string where = entry.owner ? entry.owner->object().path() : std::string("a destroyed object");
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      log::error("Routine on {} stopped by an error: {}", where, e.what());
    } catch (...) {
      log::error("Routine on {} stopped by an unknown error", where);
    }
  }
  return false;
}

RoutineId RoutineRunner::start(Component& owner, Routine routine) {
  RoutineId id = next_id_++;
  if (!routine.valid()) return id;
  routine.handle().promise().clock = &clock_;
  Entry entry{id, owner.handle(), &owner, std::move(routine)};
  if (resume(entry)) entries_.push_back(std::move(entry));
  return id;
}

void RoutineRunner::stop(RoutineId id) {
  for (Entry& e : entries_)
    if (e.id == id) e.stopped = true;
}

void RoutineRunner::stop_all(const Component& owner) {
  for (Entry& e : entries_)
    if (e.owner_address == &owner) e.stopped = true;
}

void RoutineRunner::drop(const Component& owner) {
  if (resuming_) {
    stop_all(owner);  // the frames go at the end of this pass
    return;
  }
  std::erase_if(entries_, [&](const Entry& e) { return e.owner_address == &owner; });
}

void RoutineRunner::resume_due() {
  if (!clock_.advanced()) return;
  resuming_ = true;
  const std::size_t count = entries_.size();  // routines started during this pass wait for the next
  for (std::size_t i = 0; i < count; ++i) {
    Entry& e = entries_[i];
    if (e.stopped) continue;
    Component* owner = e.owner.get();
    if (!owner) {
      e.stopped = true;
      continue;
    }
    if (!owner->is_active_and_enabled()) continue;
    const auto& p = e.routine.handle().promise();
    // A routine that began its wait in frame 10 is first considered in frame 11, even after
    // wait_seconds(0).
    if (p.suspended_frame >= clock_.frame_count()) continue;
    bool ready = p.wait == Routine::Wait::Frame ||
                 (p.wait == Routine::Wait::Seconds && clock_.game_flicks() >= p.wake_at);
    if (!ready) continue;
    // Resuming may start routines (entries_ grows), so move the entry's routine out while it runs.
    Routine running = std::move(e.routine);
    Entry temp{e.id, e.owner, e.owner_address, std::move(running)};
    bool alive = resume(temp);
    // Looked up afresh, since a start during the resume may have moved the entries. A stop made
    // meanwhile is marked on this entry.
    Entry& back = entries_[i];
    back.routine = std::move(temp.routine);
    if (!alive) back.stopped = true;
  }
  resuming_ = false;
  std::erase_if(entries_, [](const Entry& e) { return e.stopped; });
}

}  // namespace bl
