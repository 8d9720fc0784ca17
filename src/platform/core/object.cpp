/*
 * Keeps the scene tree consistent while objects are created, moved, switched on or off and
 * destroyed. Ownership runs down through the child and component lists, with raw pointers leading
 * back up to the parent and the world, so each move has to update both directions. Inside a world,
 * changes to the tree are announced with live_changed, and an object whose state in the hierarchy
 * flips is passed to activate_tree or deactivate_tree. Deferred parts join the tree through
 * build_deferred, which set_active and find_child call when they need the content.
 */
#include "platform/core/object.h"

#include <algorithm>
#include <cassert>

#include "platform/core/log.h"
#include "platform/core/world.h"

namespace bl {

Object::Object(std::string name) : name_(std::move(name)), anchor_(std::make_shared<HandleAnchor>()) {}

Object::~Object() {
  // Cleared before anything is torn down, so handles to this object already read as empty while
  // its children and components are being destroyed.
  anchor_->alive = false;
  // Children first, then components, so no component outlives the objects below it.
  children_.clear();
  components_.clear();
}

bool Object::active_in_hierarchy() const {
  for (const Object* o = this; o; o = o->parent_)
    if (!o->active_self_) return false;
  return true;
}

void Object::set_tag(std::string tag) {
  if (tag_ == tag) return;
  tag_ = std::move(tag);
  if (world_) world_->live_changed();  // a search by tag may find otherwise now
}

void Object::set_active(bool active) {
  if (active_self_ == active) return;
  // Built while active_self_ is still false, so attach_component does not bring the new components
  // up one by one; activate_tree below takes the finished tree. A failed build is logged and the
  // object is activated all the same.
  if (active && deferred_)
    if (Result<void> built = build_deferred(); !built.ok())
      log::error("{} is shown without its content: {}", path(), built.error().message());
  // The object's own flag can change without any effect on its state: under an inactive parent
  // both `was` and `now` are false, and the world is not asked to do anything.
  bool was = active_in_hierarchy();
  active_self_ = active;
  if (world_) world_->live_changed();
  bool now = active_in_hierarchy();
  if (world_ && was != now) {
    if (now)
      world_->activate_tree(*this);
    else
      world_->deactivate_tree(*this);
  }
}

Object& Object::root() {
  Object* o = this;
  while (o->parent_) o = o->parent_;
  return *o;
}

std::size_t Object::sibling_index() const {
  if (!parent_) {
    if (world_) {
      // A root's index counts within its own list, so a persistent root and an ordinary one can
      // both be 0.
      for (const auto* list : {&world_->persistent_roots_, &world_->roots_})
        for (std::size_t i = 0; i < list->size(); ++i)
          if ((*list)[i].get() == this) return i;
    }
    return 0;
  }
  for (std::size_t i = 0; i < parent_->children_.size(); ++i)
    if (parent_->children_[i].get() == this) return i;
  return 0;
}

Object& Object::create_child(std::string name) {
  return adopt_child(std::make_unique<Object>(std::move(name)));
}

Object& Object::adopt_child(std::unique_ptr<Object> child) {
  assert(child && !child->parent_ && !child->world_);
  Object& ref = *child;
  child->parent_ = this;
  children_.push_back(std::move(child));
  ref.transform_.invalidate();
  if (world_) {
    world_->live_changed();
    // The whole subtree must know its world before activation, since set_active, attach_component
    // and the others test world_ on each object.
    ref.set_world_recursive(world_);
    if (ref.active_in_hierarchy()) world_->activate_tree(ref);
  }
  return ref;
}

// Detaches the object from whichever list owns it and hands that ownership to the caller; dropping
// the result destroys the object. world_ is left as it was. The result is null for the root of a
// tree outside any world, as its owner cannot be reached from here.
std::unique_ptr<Object> Object::release_from_owner() {
  if (world_) world_->live_changed();
  auto take = [&](std::vector<std::unique_ptr<Object>>& list) -> std::unique_ptr<Object> {
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == this; });
    if (it == list.end()) return nullptr;
    std::unique_ptr<Object> owned = std::move(*it);
    list.erase(it);
    return owned;
  };
  if (parent_) {
    auto owned = take(parent_->children_);
    parent_ = nullptr;
    transform_.invalidate();
    return owned;
  }
  if (world_) {
    if (auto owned = take(world_->roots_)) return owned;
    return take(world_->persistent_roots_);
  }
  return nullptr;
}

bool Object::is_descendant_of(const Object& other) const {
  for (const Object* o = parent_; o; o = o->parent_)
    if (o == &other) return true;
  return false;
}

void Object::set_parent(Object* new_parent, bool keep_world) {
  if (new_parent == parent_) return;
  // is_descendant_of starts at the parent and so does not count the object itself, which is why
  // that case is tested separately.
  if (new_parent == this || (new_parent && new_parent->is_descendant_of(*this))) {
    log::error("Cannot put {} under {}: it would contain itself", path(), new_parent->path());
    return;
  }
  if (new_parent && new_parent->world_ != world_) {
    log::error("Cannot put {} under {}: they belong to different worlds", path(), new_parent->path());
    return;
  }
  // The world pose and the active state are read before the detach, while the old parent chain
  // still determines them.
  Vec3 pos = transform_.position();
  Quat rot = transform_.rotation();
  Vec3 lossy = transform_.lossy_scale();
  bool was_active = active_in_hierarchy();

  std::unique_ptr<Object> owned = release_from_owner();
  if (!owned) {
    log::error("Cannot re-parent {}: it is the root of a tree that is not in a world", path());
    return;
  }
  if (new_parent) {
    parent_ = new_parent;
    new_parent->children_.push_back(std::move(owned));
    transform_.invalidate();
  } else {
    persistent_ = false;
    world_->roots_.push_back(std::move(owned));
  }
  if (new_parent) persistent_ = false;  // only roots carry the flag; see persistent()
  if (world_) world_->live_changed();

  if (keep_world) {
    // The setters run after the new parent is in place, as the local values have to be worked out
    // against it.
    transform_.set_position(pos);
    transform_.set_rotation(rot);
    Vec3 parent_scale = new_parent ? new_parent->transform_.lossy_scale() : Vec3{1, 1, 1};
    // A world scale of 6 under a parent scaled by 2 becomes a local 3. Where the parent's scale is
    // 0 no local value could restore it, so the world value is kept as the local one.
    auto div = [](float a, float b) { return b != 0 ? a / b : a; };
    transform_.set_local_scale(
        {div(lossy.x, parent_scale.x), div(lossy.y, parent_scale.y), div(lossy.z, parent_scale.z)});
  }

  bool now_active = active_in_hierarchy();
  if (world_ && was_active != now_active) {
    if (now_active)
      world_->activate_tree(*this);
    else
      world_->deactivate_tree(*this);
  }
}

Object* Object::find_child(std::string_view path) const {
  const Object* at = this;
  while (!path.empty()) {
    std::size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Empty parts are skipped, so "Bus//door" and "/Bus/door" find the same child as "Bus/door".
    if (part.empty()) continue;
    // The holder's children do not exist until its part is built, so this comes before the search.
    // After a failure the search goes on among the children it already has.
    if (at->deferred_)
      if (Result<void> built = const_cast<Object*>(at)->build_deferred(); !built.ok())
        log::error("{} could not be built: {}", at->path(), built.error().message());
    const Object* next = nullptr;
    for (const auto& ch : at->children_)
      if (ch->name_ == part) {
        next = ch.get();
        break;
      }
    if (!next) return nullptr;
    at = next;
  }
  // A path that is empty or holds only slashes never leaves this object and counts as not found.
  return at == this ? nullptr : const_cast<Object*>(at);
}

std::string Object::path() const {
  std::string p = name_;
  for (const Object* o = parent_; o; o = o->parent_) p = o->name_ + "/" + p;
  return p;
}

void Object::set_deferred(std::unique_ptr<DeferredPart> part) {
  deferred_ = std::move(part);
}

Result<void> Object::build_deferred() {
  if (!deferred_) return {};
  // Taken out before building, so a find_child or set_active on this object during the build does
  // not start it again. It is dropped on failure too, so a later call returns success with nothing
  // to build.
  std::unique_ptr<DeferredPart> part = std::move(deferred_);
  // The build appends at the end of both lists, so cutting them back to these sizes removes just
  // what it added.
  const std::size_t children = children_.size(), components = components_.size();
  Result<void> built = part->build(*this);
  if (!built.ok()) {
    // Never active, so nothing of it has had a step: it goes as it came.
    children_.resize(children);
    components_.resize(components);
    if (world_) world_->live_changed();
  }
  return built;
}

Result<void> Object::check_deferred() {
  if (!deferred_) return {};
  const std::size_t children = children_.size(), components = components_.size();
  // Called through deferred_ without moving it out, so the part is still waiting afterwards; what
  // it built is cut off again on success as well as on failure.
  Result<void> built = deferred_->build(*this);
  children_.resize(children);
  components_.resize(components);
  if (world_) world_->live_changed();
  return built;
}

Component& Object::add_component(std::unique_ptr<Component> component) {
  Component& ref = *component;
  attach_component(std::move(component));
  return ref;
}

void Object::attach_component(std::unique_ptr<Component> component) {
  component->object_ = this;
  Component& ref = *component;
  components_.push_back(std::move(component));
  if (world_) world_->live_changed();
  // In an inactive object, or one outside a world, the component is only stored here.
  if (world_ && active_in_hierarchy()) world_->bring_up(ref);
}

void Object::set_world_recursive(World* world) {
  world_ = world;
  for (auto& ch : children_) ch->set_world_recursive(world);
}

}  // namespace bl

namespace bl {
// Only the root's flag is consulted, so a child answers for the tree it is in at the moment.
bool Object::persistent() const {
  const Object* o = this;
  while (o->parent_) o = o->parent_;
  return o->persistent_;
}
}  // namespace bl
