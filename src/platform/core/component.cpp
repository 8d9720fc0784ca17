/*
 * Connects a component to its world: enabling, delayed calls and routines are forwarded to the
 * world reached through object_. Scheduling a delayed call needs a world, while cancelling,
 * stopping and querying without one do nothing or return false. Delays count from the clock's
 * current game time.
 */
#include "platform/core/component.h"

#include <cassert>

#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

namespace bl {

namespace {
// One resolver serves every component that does not override call_operation; until it is set, such
// calls return false.
Component::OperationResolver g_resolver = nullptr;
}

Component::Component() : anchor_(std::make_shared<HandleAnchor>()) {}

Component::~Component() {
  // Handles share the anchor and can outlive the component, so the flag tells them it is gone.
  anchor_->alive = false;
  if (object_ && object_->world_) object_->world_->routines_.drop(*this);
}

World& Component::world() const {
  assert(object_ && object_->world_ && "component used outside a world");
  return *object_->world_;
}

bool Component::has_world() const {
  return object_ && object_->world_;
}

const GameClock& Component::time() const {
  return world().clock();
}

void Component::set_enabled(bool enabled) {
  // Setting the same value again stops here, so the world hears only of real changes. Without a
  // world the flag is still kept.
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (object_ && object_->world_) object_->world_->set_component_enabled(*this, enabled);
}

bool Component::call_operation(std::string_view name) {
  return g_resolver ? g_resolver(*this, name) : false;
}

void Component::set_operation_resolver(OperationResolver resolver) {
  g_resolver = resolver;
}

void Component::invoke(std::string_view operation, double delay_seconds) {
  World& w = world();
  Flicks delay = from_seconds(delay_seconds < 0 ? 0 : delay_seconds);
  // The final 0 is the interval, which marks the call as one-shot for the scheduler.
  w.calls_.schedule(*this, operation, w.clock_.game_flicks() + delay, 0);
}

void Component::invoke_repeating(std::string_view operation, double first_delay_seconds,
                                 double interval_seconds) {
  Flicks interval = from_seconds(interval_seconds);
  // Tested after conversion, so an interval that rounds to 0 flicks, or a NaN that from_seconds
  // turns into 0, is refused too instead of becoming a one-shot call.
  if (interval <= 0) {
    log::error("Repeating call of \"{}\" on {} refused: its interval must be more than 0", operation,
               object().path());
    return;
  }
  World& w = world();
  Flicks first = from_seconds(first_delay_seconds < 0 ? 0 : first_delay_seconds);
  w.calls_.schedule(*this, operation, w.clock_.game_flicks() + first, interval);
}

void Component::cancel_invoke() {
  if (has_world()) world().calls_.cancel(*this);
}

void Component::cancel_invoke(std::string_view operation) {
  if (has_world()) world().calls_.cancel(*this, operation);
}

bool Component::is_invoking(std::string_view operation) const {
  return has_world() && world().calls_.pending(*this, operation);
}

RoutineId Component::start_routine(Routine routine) {
  if (!is_active_and_enabled()) {
    log::warning("Routine not started on {}: the component is disabled or its object inactive",
                 object().path());
    return 0;
  }
  return world().routines_.start(*this, std::move(routine));
}

void Component::stop_routine(RoutineId id) {
  if (has_world()) world().routines_.stop(id);
}

void Component::stop_all_routines() {
  if (has_world()) world().routines_.stop_all(*this);
}

}  // namespace bl
