/*
 * Owns the object trees and runs them frame by frame. step sets the order of a frame: events and
 * input, starts, fixed steps, updates, delayed calls and routines, systems, then destructions and
 * a requested scene switch. Components go through create, enable, start, disable and destroy, with
 * flags on each one that keep a step from running twice. Those steps are game code that can change
 * the trees under the loops here, so destruction is queued, loops go by index, and weak handles
 * are checked again after calls.
 */
#include "platform/core/world.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <exception>

#include "platform/core/log.h"

namespace bl {

World::World() = default;

World::~World() {
  tearing_down_ = true;
  // Everything gets its disabled and destroyed steps, scene first, then the persistent objects.
  for (auto* list : {&roots_, &persistent_roots_}) {
    while (!list->empty()) destroy_now(*list->back());
  }
  loading_.clear();  // joins any worker still building
  drop_states();
}

// --- module states -------------------------------------------------------------------------------------

std::size_t world_state_detail::next_slot() {
  // One counter serves the whole process, and the atomic add gives each caller a different slot,
  // whichever thread it is on.
  static std::atomic<std::size_t> next{0};
  return next.fetch_add(1);
}

WorldState& World::keep_state(std::size_t slot, std::unique_ptr<WorldState> made) {
  // A state's constructor may have made others meanwhile, never one of its own type.
  assert(slot >= states_.size() || !states_[slot]);
  // Slot 5 in a list of 2 grows it to 6 and leaves the slots between empty. The states sit behind
  // unique_ptr, so references handed out earlier survive the growth.
  if (slot >= states_.size()) states_.resize(slot + 1);
  states_[slot] = std::move(made);
  state_order_.push_back(slot);
  return *states_[slot];
}

void World::drop_states() {
  // Latest first: a state may lean on one made before it. One made while another goes is dropped too.
  while (!state_order_.empty()) {
    const std::size_t slot = state_order_.back();
    state_order_.pop_back();
    states_[slot].reset();
  }
}

// --- objects -------------------------------------------------------------------------------------------

Object& World::create_object(std::string name, Object* parent) {
  if (parent) {
    assert(parent->world_ == this);
    return parent->create_child(std::move(name));
  }
  return adopt(std::make_unique<Object>(std::move(name)));
}

Object& World::adopt(std::unique_ptr<Object> root) {
  // Takes only a detached root: one with a parent or a world already has an owner.
  assert(root && !root->parent_ && !root->world_);
  Object& ref = *root;
  ref.set_world_recursive(this);
  roots_.push_back(std::move(root));
  live_changed();
  if (ref.active_self_) activate_tree(ref);
  return ref;
}

// Marks the whole subtree at once, so passes later in the frame can skip a doomed descendant by
// its own flag, long before run_destructions frees it.
void World::mark_doomed(Object& o) {
  o.destroy_pending_ = true;
  for (const auto& ch : o.children_) mark_doomed(*ch);
}

void World::destroy(Object& object) {
  if (object.destroy_pending_) return;  // already going, by itself or with an ancestor
  ++destroy_requests_;
  mark_doomed(object);
  live_changed();
  // Queued as a handle: if an ancestor's destruction takes the object first, the handle reads
  // empty and run_destructions passes over it.
  pending_object_destroys_.push_back(object.handle());
}

void World::destroy(Component& component) {
  if (component.destroy_pending_) return;
  ++destroy_requests_;
  component.destroy_pending_ = true;
  live_changed();
  pending_component_destroys_.push_back(component.handle());
}

void World::set_persistent(Object& object) {
  assert(object.world_ == this);
  // Only roots can be persistent, so a child is cut loose from its parent before it is looked up
  // in roots_.
  if (object.parent_) object.set_parent(nullptr, true);
  if (object.persistent_) return;
  auto it = std::find_if(roots_.begin(), roots_.end(), [&](const auto& p) { return p.get() == &object; });
  if (it == roots_.end()) return;
  std::unique_ptr<Object> owned = std::move(*it);
  roots_.erase(it);
  owned->persistent_ = true;
  persistent_roots_.push_back(std::move(owned));
  live_changed();
}

// Matches a name or a path against the end of each object's parent chain. "A/B" finds a B whose
// parent is A, at any depth; "/A/B" also wants that A to be a root. A trailing slash changes
// nothing, and an empty string or "/" finds nothing.
Object* World::find(std::string_view name_or_path) const {
  bool anchored = !name_or_path.empty() && name_or_path.front() == '/';
  if (anchored) name_or_path.remove_prefix(1);
  std::vector<std::string_view> parts;
  while (!name_or_path.empty()) {
    std::size_t slash = name_or_path.find('/');
    parts.push_back(name_or_path.substr(0, slash));
    if (slash == std::string_view::npos) break;
    name_or_path.remove_prefix(slash + 1);
  }
  if (parts.empty()) return nullptr;
  Object* found = nullptr;
  visit_active([&](Object& o) {
    if (o.name_ != parts.back()) return true;
    const Object* at = &o;
    // Climbs from the parent of the candidate, comparing names right to left. For "A/B/C" i takes
    // 1 and then 0, and `at` ends on the object matched by "A".
    for (std::size_t i = parts.size() - 1; i-- > 0;) {
      at = at->parent_;
      if (!at || at->name_ != parts[i]) return true;
    }
    if (anchored && at->parent_) return true;
    found = &o;
    return false;
  });
  return found;
}

Object* World::find_with_tag(std::string_view tag) const {
  Object* found = nullptr;
  visit_active([&](Object& o) {
    if (o.tag_ == tag) found = &o;
    return found == nullptr;
  });
  return found;
}

std::vector<Object*> World::find_all_with_tag(std::string_view tag) const {
  std::vector<Object*> out;
  visit_active([&](Object& o) {
    if (o.tag_ == tag) out.push_back(&o);
    return true;
  });
  return out;
}

std::vector<Object*> World::roots() const {
  std::vector<Object*> out;
  for (const auto& r : persistent_roots_) out.push_back(r.get());
  for (const auto& r : roots_) out.push_back(r.get());
  return out;
}

namespace {
std::size_t count_tree(const Object& o) {
  std::size_t n = 1;
  for (const auto& ch : o.children()) n += count_tree(*ch);
  return n;
}
}  // namespace

// Counts inactive objects too, and those waiting to be destroyed, since it walks the owning trees
// and not the active ones.
std::size_t World::object_count() const {
  std::size_t n = 0;
  for (const auto* list : {&persistent_roots_, &roots_})
    for (const auto& r : *list) n += count_tree(*r);
  return n;
}

// --- lifecycle -----------------------------------------------------------------------------------------

void World::activate_tree(Object& object) {
  // Steps may switch objects off or re-parent them as they run, so every step re-checks.
  for (std::size_t i = 0; i < object.components_.size(); ++i) {
    if (object.world_ != this || !object.active_in_hierarchy()) return;
    bring_up(*object.components_[i]);
  }
  for (std::size_t i = 0; i < object.children_.size(); ++i) {
    if (object.world_ != this || !object.active_in_hierarchy()) return;
    Object& child = *object.children_[i];
    if (child.active_self_) activate_tree(child);
  }
}

// Switches off a component before calling its on_disable, so the step already sees it as off and a
// nested call cannot run it again. A child with active_self_ unset was off before, and its subtree
// is left alone.
void World::deactivate_tree(Object& object) {
  for (std::size_t i = 0; i < object.components_.size(); ++i) {
    Component& c = *object.components_[i];
    if (c.live_enabled_) {
      c.live_enabled_ = false;
      live_changed();
      c.on_disable();
    }
  }
  for (std::size_t i = 0; i < object.children_.size(); ++i) {
    Object& child = *object.children_[i];
    if (child.active_self_) deactivate_tree(child);
  }
}

// The one way a component comes alive, from activation or from being enabled. on_create runs once,
// the first time the object is active, even if the component itself is disabled; on_enable runs at
// each switch from off to on; start is only queued here.
void World::bring_up(Component& c) {
  if (c.destroyed_ || c.destroy_pending_) return;
  if (!c.created_) {
    c.created_ = true;
    c.on_create();
  }
  // on_create may have disabled it, switched its object off, or destroyed it (a second singleton).
  if (c.enabled_ && !c.live_enabled_ && !doomed(c) && c.object_->active_in_hierarchy()) {
    c.live_enabled_ = true;
    live_changed();
    c.on_enable();
    queue_start(c);
  }
}

void World::queue_start(Component& c) {
  if (c.started_ || c.start_queued_) return;
  c.start_queued_ = true;
  pending_starts_.push_back(c.handle());
}

bool World::starts_pending() const {
  // Entries that run_pending_starts would pass over do not count, so a queue holding only dead,
  // disabled or doomed components answers false.
  for (const auto& h : pending_starts_)
    if (const Component* c = h.get(); c && !c->started_ && c->live_enabled_ && !doomed(*c)) return true;
  return false;
}

void World::run_pending_starts() {
  // Starts may switch on more objects; those start in this same pass, before any update of theirs.
  while (!pending_starts_.empty()) {
    std::vector<Handle<Component>> batch;
    batch.swap(pending_starts_);
    for (const auto& h : batch) {
      Component* c = h.get();
      if (!c) continue;
      // Cleared even when the start is then skipped: a component that is off now must be able to
      // queue again when it is next enabled.
      c->start_queued_ = false;
      if (c->started_ || !c->live_enabled_ || doomed(*c)) continue;
      c->started_ = true;
      live_changed();
      c->start();
    }
  }
}

void World::set_component_enabled(Component& c, bool enabled) {
  // On an inactive object nothing runs now. activate_tree later calls bring_up, which reads
  // enabled_ for itself.
  if (!c.object_->active_in_hierarchy()) return;
  if (enabled) {
    bring_up(c);
  } else if (c.live_enabled_) {
    c.live_enabled_ = false;
    live_changed();
    c.on_disable();
  }
}

// Goes parent before children, and only to components that had their on_create: one that was never
// active gets no on_destroy.
void World::run_on_destroy(Object& object) {
  for (std::size_t i = 0; i < object.components_.size(); ++i) {
    Component& c = *object.components_[i];
    if (c.created_ && !c.destroyed_) {
      c.destroyed_ = true;
      c.on_destroy();
    }
  }
  for (std::size_t i = 0; i < object.children_.size(); ++i) run_on_destroy(*object.children_[i]);
}

// Disables the tree, runs its destroy steps, then frees it. The handle is checked after each round
// of steps because they may already have destroyed the object. Loops that destroy the last root
// until the list is empty depend on the release here taking it out of that list.
void World::destroy_now(Object& object) {
  Handle<Object> h = object.handle();
  if (object.active_in_hierarchy()) deactivate_tree(object);
  if (!h) return;
  run_on_destroy(object);
  if (!h) return;
  std::unique_ptr<Object> owned = object.release_from_owner();
  // The object has left its owner's list before its destructor runs, so nothing that walks the
  // trees can meet it half destroyed.
  live_changed();
  owned.reset();
}

void World::destroy_component_now(Component& c) {
  Handle<Component> h = c.handle();
  if (c.live_enabled_) {
    c.live_enabled_ = false;
    live_changed();
    c.on_disable();
  }
  if (h && c.created_ && !c.destroyed_) {
    c.destroyed_ = true;
    c.on_destroy();
  }
  if (!h) return;
  auto& list = c.object_->components_;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
  if (it != list.end()) {
    // Held until the end of the block, so the destructor runs after the component has left the
    // list.
    std::unique_ptr<Component> owned = std::move(*it);
    list.erase(it);
    live_changed();
  }
}

void World::run_destructions() {
  // Destroy steps may ask for more destructions. Each round swaps the queues out before walking
  // them, and the loop goes on until a round adds nothing.
  while (!pending_object_destroys_.empty() || !pending_component_destroys_.empty()) {
    std::vector<Handle<Component>> components;
    components.swap(pending_component_destroys_);
    for (const auto& h : components)
      if (Component* c = h.get()) destroy_component_now(*c);
    std::vector<Handle<Object>> objects;
    objects.swap(pending_object_destroys_);
    for (const auto& h : objects)
      if (Object* o = h.get()) destroy_now(*o);
  }
}

// --- scenes --------------------------------------------------------------------------------------------

namespace {

Result<SceneRoots> build_scene(const SceneCatalog& scenes, int index) {
  SceneBuildContext ctx;
  ctx.name = scenes.name_at(index);
  ctx.build_index = index;
  // Does nothing, but a builder can call it without testing whether it is set.
  ctx.report_progress = [](float) {};
  try {
    return scenes.planned_builder_at(index)(ctx);
  } catch (const std::exception& e) {
    return Error{"scene \"" + ctx.name + "\" could not be built: " + e.what(), {}};
  }
}

}  // namespace

bool World::load_scene(std::string_view name) {
  auto index = scenes_.index_of(name);
  if (!index) {
    log::error("Scene \"{}\" is not in the build order", name);
    return false;
  }
  // Only notes the request; step builds and switches at the end of the frame. A second request in
  // the same frame replaces the first.
  requested_scene_ = *index;
  return true;
}

bool World::load_scene(int build_index) {
  if (!scenes_.contains(build_index)) {
    log::error("No scene at build index {} (the build order has {})", build_index, scenes_.size());
    return false;
  }
  requested_scene_ = build_index;
  return true;
}

bool World::load_scene_now(int build_index) {
  if (!scenes_.contains(build_index)) {
    log::error("No scene at build index {}", build_index);
    return false;
  }
  // Built before anything is torn down, so a failed build leaves the current scene running.
  Result<SceneRoots> build = build_scene(scenes_, build_index);
  if (!build.ok()) {
    refuse_scene(scenes_.name_at(build_index), build.error());
    return false;
  }
  // The switch happens inside this call: pointers to objects of the old scene are dead when it
  // returns.
  replace_scene(std::move(build).value(), build_index);
  return true;
}

std::shared_ptr<AsyncLoad> World::load_scene_async(std::string_view name) {
  auto index = scenes_.index_of(name);
  if (!index) {
    log::error("Scene \"{}\" is not in the build order", name);
    return nullptr;
  }
  return start_async(*index);
}

std::shared_ptr<AsyncLoad> World::load_scene_async(int build_index) {
  if (!scenes_.contains(build_index)) {
    log::error("No scene at build index {}", build_index);
    return nullptr;
  }
  return start_async(build_index);
}

std::shared_ptr<AsyncLoad> World::start_async(int build_index) {
  auto op = std::make_shared<AsyncLoad>(scenes_.name_at(build_index), build_index);
  // The build plan is asked for here, on the calling thread, before the build starts.
  op->start(scenes_.planned_builder_at(build_index));
  loading_.push_back(op);
  return op;
}

void World::refuse_scene(const std::string& name, const Error& error) {
  // Kept as well as logged, because deliver_events hands this text to the waiting load.
  last_load_error_ = error.message();
  log::error("Scene \"{}\" was not loaded: {}", name, last_load_error_);
}

// Swaps the scene's roots and leaves the persistent ones in place. Destructions asked for earlier
// are carried out first.
void World::replace_scene(SceneRoots built, int build_index) {
  run_destructions();
  while (!roots_.empty()) destroy_now(*roots_.back());
  run_destructions();  // whatever the old scene's last steps asked for

  // Set after the old scene is gone, so its disable and destroy steps still see the old name and
  // index.
  scene_name_ = scenes_.name_at(build_index);
  scene_index_ = build_index;
  ++scenes_loaded_;
  // Handles, because the creation steps of one root may bring about the end of another before its
  // turn.
  std::vector<Handle<Object>> added;
  for (auto& root : built) {
    root->set_world_recursive(this);
    added.push_back(root->handle());
    roots_.push_back(std::move(root));
  }
  live_changed();
  // The whole tree is in place before the first creation step, so creation steps can find each other.
  for (const auto& h : added)
    if (Object* o = h.get(); o && o->active_self_) activate_tree(*o);
}

// --- the frame -----------------------------------------------------------------------------------------

void World::post(std::function<void()> event) {
  // The lock covers only the push; deliver_events later runs the event on the thread that steps
  // the world.
  std::lock_guard lock(posted_mutex_);
  posted_.push_back(std::move(event));
}

int World::add_system(SystemPhase phase, std::function<void()> run) {
  int id = next_system_id_++;
  systems_.push_back({id, phase, std::make_shared<std::function<void()>>(std::move(run))});
  return id;
}

void World::remove_system(int id) {
  std::erase_if(systems_, [&](const System& s) { return s.id == id; });
}

void World::run_systems(SystemPhase phase) {
  // The size is read on each turn, so a system added during the pass runs in it too if it has the
  // same phase.
  for (std::size_t i = 0; i < systems_.size(); ++i)
    if (systems_[i].phase == phase) {
      auto run = systems_[i].run;  // a system may remove itself while it runs
      (*run)();
    }
}

void World::deliver_events() {
  std::vector<std::function<void()>> events;
  {
    std::lock_guard lock(posted_mutex_);
    // Swapped out so that events run without the lock. An event may call post; what it posts waits
    // for the next frame.
    events.swap(posted_);
  }
  for (auto& e : events) e();

  for (std::size_t i = 0; i < loading_.size(); ++i) {
    std::shared_ptr<AsyncLoad> op = loading_[i];
    // A build that failed is reported at once: held activation must not keep a waiting menu waiting.
    if (!op->built() || (!op->allow_scene_activation() && !op->build_failed())) continue;
    // Taken off the list before the switch, whose creation steps may start loads of their own and
    // change loading_. The local shared_ptr keeps this one alive.
    loading_.erase(loading_.begin() + static_cast<std::ptrdiff_t>(i));
    Result<SceneRoots> build = op->take_result();
    if (!build.ok()) {
      refuse_scene(op->scene_name(), build.error());
      op->finish(last_load_error_);
    } else {
      replace_scene(std::move(build).value(), op->build_index());
      op->finish("");
    }
    break;  // one scene switch per frame
  }
  run_systems(SystemPhase::PlatformEvents);
}

void World::deliver_input() {
  for (const Input::PointerEvent& e : input_.begin_frame()) {
    // The target may have gone or been switched off since the event was recorded; such an event is
    // dropped.
    Object* o = e.target.get();
    if (!o || !o->active_in_hierarchy()) continue;
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      if (!c.live_enabled_ || doomed(c)) continue;
      if (e.down)
        c.on_pointer_down();
      else
        c.on_pointer_up();
    }
  }
}

// Gives the started, enabled components that have the given step, in tree order. The cached list
// is moved out and reused while live_epoch_ has not changed since it was built. If the cache is
// already out, as in a pass run from inside another, the caller gets a list of its own.
World::TakenList World::take_list(StepList& cache, std::uint8_t step) {
  TakenList taken{{}, live_epoch_, !cache.in_use};
  if (taken.owner) {
    cache.in_use = true;
    taken.items = std::move(cache.items);
    if (cache.valid && cache.epoch == live_epoch_) return taken;
  }
  taken.items.clear();
  visit_active([&](Object& o) {
    if (o.destroy_pending_) return true;
    for (const auto& c : o.components_)
      if ((c->steps_ & step) && c->live_enabled_ && c->started_ && !c->destroy_pending_)
        taken.items.push_back(c.get());
    return true;
  });
  return taken;
}

void World::return_list(StepList& cache, TakenList taken) {
  if (!taken.owner) return;
  cache.items = std::move(taken.items);
  // This is the epoch read when the list was taken, not the present one, so a change made during
  // the pass causes a rebuild next time.
  cache.epoch = taken.epoch;
  cache.valid = true;
  cache.in_use = false;
}

void World::run_fixed_steps() {
  while (clock_.take_fixed_step()) {
    // Objects switched on by the previous fixed step are started before this one, since take_list
    // leaves out components that have not started.
    run_pending_starts();
    clock_.set_in_fixed_step(true);
    TakenList list = take_list(fixed_list_, Component::kFixedUpdate);
    for (Component* c : list.items)
      if (c->live_enabled_ && !doomed(*c)) c->fixed_update();
    return_list(fixed_list_, std::move(list));
    run_systems(SystemPhase::PhysicsStep);
    clock_.set_in_fixed_step(false);
  }
}

void World::run_updates() {
  TakenList list = take_list(update_list_, Component::kUpdate);
  // The flags are tested again because an earlier update in this pass may have disabled or doomed
  // the component. One enabled during the pass is not in the list and first updates in the next.
  for (Component* c : list.items)
    if (c->live_enabled_ && !doomed(*c)) c->update();
  return_list(update_list_, std::move(list));
}

// Runs one frame. Starts run before the fixed steps and again after them, so whatever those
// switched on has started before its first update. Destructions wait until all game code of the
// frame has run.
void World::step(Flicks real_delta) {
  clock_.begin_frame(real_delta);
  deliver_events();
  deliver_input();
  run_pending_starts();
  run_fixed_steps();
  run_pending_starts();
  run_updates();
  // While game time stands still no delayed call runs, not even one that is due.
  if (clock_.advanced()) calls_.run_due(clock_.game_flicks());
  routines_.resume_due();
  run_systems(SystemPhase::Tweens);
  run_systems(SystemPhase::Animation);
  run_systems(SystemPhase::FrameEnd);
  run_destructions();
  if (requested_scene_) {
    int index = *requested_scene_;
    // Cleared before the build, so a request made by the new scene's creation steps is kept for
    // the next frame.
    requested_scene_.reset();
    Result<SceneRoots> build = build_scene(scenes_, index);
    if (build.ok())
      replace_scene(std::move(build).value(), index);
    else
      refuse_scene(scenes_.name_at(index), build.error());
  }
}

}  // namespace bl
