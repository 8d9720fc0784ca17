#pragma once
// A component: behaviour attached to an object. The world drives its steps in a fixed order:
//   on_create   once, when its object is first active in the hierarchy (even if the component is disabled)
//   on_enable   each time it becomes enabled on an active object (right after on_create the first time)
//   start       once, before its first fixed or per-frame step, after every creation step of its load
//   fixed_update, update, contact and pointer hooks while enabled on an active object
//   on_disable  when it is disabled, its object goes inactive, or before it is destroyed
//   on_destroy  once, when it is destroyed, if on_create ran

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/core/contact.h"
#include "platform/core/handle.h"
#include "platform/core/routine.h"

namespace bl {

class Object;
class World;
class GameClock;

class Component {
 public:
  Component();
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  Object& object() const { return *object_; }
  World& world() const;  // only while the object belongs to a world
  bool has_world() const;
  const GameClock& time() const;

  bool enabled() const { return enabled_; }
  void set_enabled(bool enabled);
  // Enabled, on an object active in the hierarchy of a world: the state in which it gets its steps.
  bool is_active_and_enabled() const { return live_enabled_; }
  bool destroy_pending() const { return destroy_pending_; }

  Handle<Component> handle() { return Handle<Component>(this, anchor_); }
  template <typename T>
  Handle<T> handle_as() {
    return Handle<T>(static_cast<T*>(this), anchor_);
  }

  // --- named operations: what buttons, delayed calls and scripts call ---
  // Calls the public operation `name` with no argument. Returns false when this component has none by
  // that name. The data layer installs a resolver backed by the type registry; a component may also
  // override this directly.
  virtual bool call_operation(std::string_view name);
  using OperationResolver = bool (*)(Component&, std::string_view);
  static void set_operation_resolver(OperationResolver resolver);

  // --- delayed calls and the repeating call (game time) ---
  void invoke(std::string_view operation, double delay_seconds);
  void invoke_repeating(std::string_view operation, double first_delay_seconds, double interval_seconds);
  void cancel_invoke();  // every pending call of this component
  void cancel_invoke(std::string_view operation);
  bool is_invoking(std::string_view operation) const;

  // --- routines ---
  RoutineId start_routine(Routine routine);
  void stop_routine(RoutineId id);
  void stop_all_routines();

  // --- hooks ---
  virtual void on_create() {}
  virtual void on_enable() {}
  virtual void start() {}
  virtual void fixed_update() {}
  virtual void update() {}
  virtual void on_disable() {}
  virtual void on_destroy() {}
  virtual void on_trigger_enter(const Contact&) {}
  virtual void on_trigger_stay(const Contact&) {}
  virtual void on_trigger_exit(const Contact&) {}
  virtual void on_collision_enter(const Contact&) {}
  virtual void on_collision_stay(const Contact&) {}
  virtual void on_collision_exit(const Contact&) {}
  // False only when its class is known to leave every contact hook above alone: contacts skip it.
  bool listens_to_contacts() const { return steps_ & kContacts; }
  // The animator's inverse-kinematics pass, after the per-frame steps: components on an animator's
  // object set its goals here.
  virtual void on_animator_ik(int /*layer*/) {}
  // False only when its class is known to leave on_animator_ik alone: the IK pass skips its object.
  bool listens_to_animator_ik() const { return steps_ & kAnimatorIk; }
  virtual void on_pointer_down() {}
  virtual void on_pointer_up() {}

 private:
  friend class Object;
  friend class World;
  template <typename T, typename... Args>
  friend std::unique_ptr<T> make_component(Args&&... args);

  // The per-step hooks the world calls; a class known to leave one alone is kept off that step's list.
  enum Steps : std::uint8_t { kFixedUpdate = 1, kUpdate = 2, kContacts = 4, kAnimatorIk = 8 };

  Object* object_ = nullptr;
  std::uint8_t steps_ = kFixedUpdate | kUpdate | kContacts | kAnimatorIk;
  std::shared_ptr<HandleAnchor> anchor_;
  bool enabled_ = true;
  bool created_ = false;       // on_create ran
  bool live_enabled_ = false;  // on_enable ran and on_disable has not since
  bool started_ = false;
  bool start_queued_ = false;
  bool destroy_pending_ = false;
  bool destroyed_ = false;  // on_destroy ran
};

namespace detail {
// True when T inherits Component's own (empty) hook: &T::update then names Component::update. A hook
// declared anywhere below Component, or one out of reach, counts as overridden.
template <typename T>
constexpr bool keeps_base_update = requires {
  requires std::is_same_v<decltype(&T::update), void (Component::*)()>;
};
template <typename T>
constexpr bool keeps_base_fixed_update = requires {
  requires std::is_same_v<decltype(&T::fixed_update), void (Component::*)()>;
};
template <typename T>
constexpr bool keeps_base_animator_ik = requires {
  requires std::is_same_v<decltype(&T::on_animator_ik), void (Component::*)(int)>;
};
template <typename T>
constexpr bool keeps_base_contacts = requires {
  requires std::is_same_v<decltype(&T::on_trigger_enter), void (Component::*)(const Contact&)>;
  requires std::is_same_v<decltype(&T::on_trigger_stay), void (Component::*)(const Contact&)>;
  requires std::is_same_v<decltype(&T::on_trigger_exit), void (Component::*)(const Contact&)>;
  requires std::is_same_v<decltype(&T::on_collision_enter), void (Component::*)(const Contact&)>;
  requires std::is_same_v<decltype(&T::on_collision_stay), void (Component::*)(const Contact&)>;
  requires std::is_same_v<decltype(&T::on_collision_exit), void (Component::*)(const Contact&)>;
};
}  // namespace detail

// Makes a component of type T knowing which per-step and contact hooks it has, so the others are skipped.
// Components made any other way get every step.
template <typename T, typename... Args>
std::unique_ptr<T> make_component(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>);
  auto c = std::make_unique<T>(std::forward<Args>(args)...);
  std::uint8_t steps = 0;
  if constexpr (!detail::keeps_base_fixed_update<T>) steps |= Component::kFixedUpdate;
  if constexpr (!detail::keeps_base_update<T>) steps |= Component::kUpdate;
  if constexpr (!detail::keeps_base_contacts<T>) steps |= Component::kContacts;
  if constexpr (!detail::keeps_base_animator_ik<T>) steps |= Component::kAnimatorIk;
  c->Component::steps_ = steps;
  return c;
}

}  // namespace bl
