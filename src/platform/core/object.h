#pragma once
// An object of the scene tree: a name, a tag, an active flag, a parent, ordered children, a transform and
// components. Objects are owned by their parent (roots by the world or by a scene tree being built); game
// code keeps Handle<Object>, never raw pointers, across frames.

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/result.h"
#include "platform/core/transform.h"

namespace bl {

class World;
class Object;

// What an inactive object stands for until it is first needed: a part of a scene file left unbuilt (a
// level or a bus not played), made into the object's components and children when asked for.
class DeferredPart {
 public:
  virtual ~DeferredPart() = default;
  virtual Result<void> build(Object& holder) = 0;
};

class Object {
 public:
  explicit Object(std::string name = "Object");
  ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void set_tag(std::string tag);
  bool compare_tag(std::string_view tag) const { return tag_ == tag; }

  bool active_self() const { return active_self_; }
  bool active_in_hierarchy() const;
  void set_active(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  // --- tree ---
  Object* parent() const { return parent_; }
  Object& root();
  std::size_t child_count() const { return children_.size(); }
  Object& child(std::size_t index) const { return *children_.at(index); }
  std::span<const std::unique_ptr<Object>> children() const { return children_; }
  std::size_t sibling_index() const;
  // Makes a new child at the end of the children.
  Object& create_child(std::string name);
  // Takes ownership of a detached object (one just built, with no parent and no world).
  Object& adopt_child(std::unique_ptr<Object> child);
  // Moves this object under `new_parent` (nullptr: to the roots of its world). With keep_world the world
  // position, rotation and scale stay as they were; otherwise the local values stay.
  void set_parent(Object* new_parent, bool keep_world = true);
  bool is_descendant_of(const Object& other) const;
  // A child by name or by a path of names ("Bus/door"), inactive ones included.
  Object* find_child(std::string_view path) const;
  // "Root/Child/Leaf": for messages and scripts.
  std::string path() const;

  // --- parts built when first needed ---
  // Walks of the tree (children(), child_count()) see a waiting part as nothing; activating the object,
  // a path through it (find_child) and build_deferred() build it first.
  void set_deferred(std::unique_ptr<DeferredPart> part);
  bool deferred() const { return deferred_ != nullptr; }
  // Builds the waiting part now, if there is one. When it fails, the error says what and where and the
  // object is left as it was, with nothing of the part.
  Result<void> build_deferred();
  // Builds the waiting part to see that it can be built, with build_deferred's errors, and leaves it
  // waiting again. For a tree still being loaded, before any of it is active.
  Result<void> check_deferred();

  // --- components ---
  template <typename T, typename... Args>
  T& add_component(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto owned = make_component<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    attach_component(std::move(owned));
    return ref;
  }
  Component& add_component(std::unique_ptr<Component> component);
  template <typename T>
  T* get_component() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroy_pending_) return t;
    return nullptr;
  }
  template <typename T>
  std::vector<T*> get_components() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroy_pending_) out.push_back(t);
    return out;
  }
  // Depth-first, this object first; inactive objects are skipped unless asked for.
  template <typename T>
  T* get_component_in_children(bool include_inactive = false) const {
    if (!include_inactive && !active_in_hierarchy()) return nullptr;
    if (T* t = get_component<T>()) return t;
    for (const auto& ch : children_)
      if (T* t = ch->get_component_in_children<T>(include_inactive)) return t;
    return nullptr;
  }
  template <typename T>
  T* get_component_in_parent() const {
    for (const Object* o = this; o; o = o->parent_)
      if (T* t = o->get_component<T>()) return t;
    return nullptr;
  }
  std::span<const std::unique_ptr<Component>> components() const { return components_; }

  // --- lifetime ---
  Handle<Object> handle() { return Handle<Object>(this, anchor_); }
  World* world() const { return world_; }
  // Kept alive across scene loads: true for the subtree of a root made persistent.
  bool persistent() const;
  bool destroy_pending() const { return destroy_pending_; }

 private:
  friend class World;
  friend class Component;

  void attach_component(std::unique_ptr<Component> component);
  std::unique_ptr<Object> release_from_owner();
  void set_world_recursive(World* world);

  std::string name_;
  std::string tag_ = "Untagged";
  bool active_self_ = true;
  bool persistent_ = false;
  bool destroy_pending_ = false;
  Object* parent_ = nullptr;
  World* world_ = nullptr;
  Transform transform_{*this};
  std::vector<std::unique_ptr<Object>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  std::shared_ptr<HandleAnchor> anchor_;
  std::unique_ptr<DeferredPart> deferred_;
};

}  // namespace bl
