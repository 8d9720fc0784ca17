#pragma once
// The world: the scene tree, its scenes, the game clock, input, application services, the engine
// modules' per-world state, and the frame loop that drives every component. One frame, in order:
//   1. queued platform events (posted callbacks, a finished background load, then the PlatformEvents
//      systems: the ad networks' callbacks)
//   2. input
//   3. start steps that are due, then fixed steps of 0.02 s for the game time built up, each running
//      fixed_update and then the physics system (which dispatches contacts)
//   4. start steps that are due, then per-frame updates
//   5. delayed calls and the repeating call, then routines
//   6. tweens, then animation
//   7. deferred destruction
//   8. a requested scene switch
// Everything runs on the main thread; post() is the one door in from other threads.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/app_services.h"
#include "platform/core/async_load.h"
#include "platform/core/call_scheduler.h"
#include "platform/core/game_clock.h"
#include "platform/core/input.h"
#include "platform/core/object.h"
#include "platform/core/routine_runner.h"
#include "platform/core/scene_catalog.h"
#include "platform/core/world_state.h"

namespace bl {

// PlatformEvents runs last in the frame's first phase, after posted callbacks and a scene activation.
enum class SystemPhase { PhysicsStep, Tweens, Animation, PlatformEvents, FrameEnd };

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // --- objects ---
  // A new active root object of the current scene (or a child of `parent`).
  Object& create_object(std::string name, Object* parent = nullptr);
  // Takes in a detached tree as a root of the current scene and activates it.
  Object& adopt(std::unique_ptr<Object> root);
  // Deferred to the end of the frame. Until then the object stays in the tree and handles to it still
  // read, but it and its components get no further steps except on_disable and on_destroy.
  void destroy(Object& object);
  void destroy(Component& component);
  // Counts destroy requests: while it reads the same, nothing more has been doomed.
  std::uint64_t destroy_requests() const { return destroy_requests_; }
  // Changes with the tree, any active flag, tag or component and their lifecycle states: while it reads
  // the same, a search of the tree finds what it found before.
  std::uint64_t tree_version() const { return live_epoch_; }
  // Keeps a root object (and its subtree) alive across scene loads. A child is first moved to the roots.
  void set_persistent(Object& object);

  // First active object by name, or by a path of names ("Bus/door"; a leading '/' anchors it at a root).
  Object* find(std::string_view name_or_path) const;
  Object* find_with_tag(std::string_view tag) const;
  std::vector<Object*> find_all_with_tag(std::string_view tag) const;
  template <typename T>
  T* find_component() const {
    T* found = nullptr;
    visit_active([&](Object& o) {
      if (!found) found = o.get_component<T>();
      return found == nullptr;
    });
    return found;
  }
  // Persistent roots first (in the order they were kept), then the scene's roots; each in tree order.
  std::vector<Object*> roots() const;
  std::size_t object_count() const;

  // --- scenes ---
  SceneCatalog& scenes() { return scenes_; }
  // Replaces every object that is not persistent with the scene, at the end of the frame. An unknown
  // scene or one that fails to build is reported and the running scene stays. Returns false for an
  // unknown scene.
  bool load_scene(std::string_view name);
  bool load_scene(int build_index);
  // Builds the scene on a worker thread; activates it at the start of a frame once it is built and
  // activation is allowed. Returns nullptr for an unknown scene.
  std::shared_ptr<AsyncLoad> load_scene_async(std::string_view name);
  std::shared_ptr<AsyncLoad> load_scene_async(int build_index);
  const std::string& scene_name() const { return scene_name_; }
  int scene_index() const { return scene_index_; }
  // Builds and activates a scene at once, outside the frame loop: for start-up and tests.
  bool load_scene_now(int build_index);
  // A background load has not been activated (or refused) yet.
  bool loading() const { return !loading_.empty(); }
  bool scene_switch_pending() const { return requested_scene_.has_value(); }
  // Some component waits for its start step.
  bool starts_pending() const;
  // Scenes activated so far, and why the last load that failed did: for tools that wait on a load.
  int scenes_loaded() const { return scenes_loaded_; }
  const std::string& last_load_error() const { return last_load_error_; }

  // --- services ---
  GameClock& clock() { return clock_; }
  const GameClock& clock() const { return clock_; }
  Input& input() { return input_; }
  AppServices& app() { return app_; }

  // Runs `event` on the main thread at the start of the next frame. Thread-safe.
  void post(std::function<void()> event);

  // Engine systems (physics, tweens, animation, platform services) plug into their phase of the frame.
  int add_system(SystemPhase phase, std::function<void()> run);
  void remove_system(int id);

  // A module's state in this world (see world_state.h): nullptr until made.
  template <typename T>
  T* find_state() const {
    const std::size_t slot = world_state_detail::slot_of<T>();
    return slot < states_.size() ? static_cast<T*>(states_[slot].get()) : nullptr;
  }
  // The world's T, made the first time (from this world, if T takes one). States go, the latest made
  // first, once the world's objects have had their last steps.
  template <typename T>
  T& state() {
    static_assert(std::is_base_of_v<WorldState, T>);
    if (T* found = find_state<T>()) return *found;
    std::unique_ptr<WorldState> made;
    if constexpr (std::is_constructible_v<T, World&>)
      made = std::make_unique<T>(*this);
    else
      made = std::make_unique<T>();
    return static_cast<T&>(keep_state(world_state_detail::slot_of<T>(), std::move(made)));
  }

  // --- the frame ---
  void step(Flicks real_delta = kFrameFlicks);
  void step_frames(int frames) {
    for (int i = 0; i < frames; ++i) step();
  }

 private:
  friend class Object;
  friend class Component;

  // lifecycle
  static bool doomed(const Component& c) { return c.destroy_pending_ || c.object_->destroy_pending_; }
  static void mark_doomed(Object& object);
  void activate_tree(Object& object);
  void deactivate_tree(Object& object);
  void bring_up(Component& component);
  void queue_start(Component& component);
  void run_pending_starts();
  void set_component_enabled(Component& component, bool enabled);
  void destroy_now(Object& object);
  void destroy_component_now(Component& component);
  void run_destructions();
  void run_on_destroy(Object& object);

  // frame pieces
  void deliver_events();
  void deliver_input();
  void run_fixed_steps();
  void run_updates();
  void run_systems(SystemPhase phase);
  // The live, started components with a given step, in hierarchy order; kept until something they depend
  // on changes (see live_changed).
  struct StepList {
    std::vector<Component*> items;
    std::uint64_t epoch = 0;
    bool valid = false;
    bool in_use = false;  // being walked: a nested pass collects its own
  };
  struct TakenList {
    std::vector<Component*> items;
    std::uint64_t epoch;
    bool owner;  // holds the cache's list, to hand back
  };
  TakenList take_list(StepList& cache, std::uint8_t step);
  void return_list(StepList& cache, TakenList taken);
  // The tree, an active flag, a component's live, started or doomed state may have changed.
  void live_changed() { ++live_epoch_; }

  WorldState& keep_state(std::size_t slot, std::unique_ptr<WorldState> made);
  void drop_states();

  // scenes
  void replace_scene(SceneRoots built, int build_index);
  // Keeps the error's message for last_load_error() and logs it.
  void refuse_scene(const std::string& name, const Error& error);
  std::shared_ptr<AsyncLoad> start_async(int build_index);

  // visits active objects in hierarchy order; fn returns false to stop
  template <typename Fn>
  void visit_active(Fn&& fn) const;

  std::vector<std::unique_ptr<Object>> persistent_roots_;
  std::vector<std::unique_ptr<Object>> roots_;

  GameClock clock_;
  Input input_;
  AppServices app_;
  CallScheduler calls_;
  RoutineRunner routines_{clock_};
  SceneCatalog scenes_;
  std::string scene_name_;
  int scene_index_ = -1;
  std::optional<int> requested_scene_;
  int scenes_loaded_ = 0;
  std::string last_load_error_;
  std::vector<std::shared_ptr<AsyncLoad>> loading_;

  std::vector<Handle<Component>> pending_starts_;
  std::vector<Handle<Object>> pending_object_destroys_;
  std::vector<Handle<Component>> pending_component_destroys_;
  std::uint64_t live_epoch_ = 1;
  std::uint64_t destroy_requests_ = 0;
  StepList fixed_list_;
  StepList update_list_;

  struct System {
    int id;
    SystemPhase phase;
    std::shared_ptr<std::function<void()>> run;  // shared, so a pass holds it without copying it
  };
  std::vector<System> systems_;
  int next_system_id_ = 1;

  std::vector<std::unique_ptr<WorldState>> states_;  // by slot
  std::vector<std::size_t> state_order_;             // slots in the order made

  std::mutex posted_mutex_;
  std::vector<std::function<void()>> posted_;
  bool tearing_down_ = false;
};

template <typename Fn>
void World::visit_active(Fn&& fn) const {
  // Depth-first with an explicit stack so a deep tree cannot overflow the call stack.
  std::vector<Object*> stack;
  auto push_roots = [&](const std::vector<std::unique_ptr<Object>>& list) {
    for (auto it = list.rbegin(); it != list.rend(); ++it) stack.push_back(it->get());
  };
  push_roots(roots_);
  push_roots(persistent_roots_);
  while (!stack.empty()) {
    Object* o = stack.back();
    stack.pop_back();
    if (!o->active_self()) continue;
    if (!fn(*o)) return;
    const auto& ch = o->children_;
    for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(it->get());
  }
}

}  // namespace bl
