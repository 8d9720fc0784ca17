#pragma once
// Weak handles to objects and components. A handle reads as empty once its target has been destroyed, so
// game code keeps handles, never raw pointers, from one frame to the next.

#include <memory>

namespace bl {

// Shared between a target and every handle to it; the target clears it when it goes.
struct HandleAnchor {
  bool alive = true;
};

template <typename T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  // Any object or component can hand one out: see Object::handle() and Component::handle().
  Handle(T* target, std::shared_ptr<HandleAnchor> anchor) : target_(target), anchor_(std::move(anchor)) {}

  template <typename U>
  requires std::is_convertible_v<U*, T*> Handle(const Handle<U>& other)
      : target_(other.target_), anchor_(other.anchor_) {}

  T* get() const { return anchor_ && anchor_->alive ? target_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool empty() const { return get() == nullptr; }
  void reset() {
    target_ = nullptr;
    anchor_.reset();
  }

  // Two handles are equal when they name the same live target, or are both empty.
  template <typename U>
  bool operator==(const Handle<U>& o) const {
    return get() == o.get();
  }
  bool operator==(const T* p) const { return get() == p; }

 private:
  template <typename U>
  friend class Handle;
  T* target_ = nullptr;
  std::shared_ptr<HandleAnchor> anchor_;
};

}  // namespace bl
