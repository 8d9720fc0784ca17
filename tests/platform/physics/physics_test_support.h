#pragma once
// Small physics worlds: boxes, zones, and a component that writes down every contact it is told of.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"

namespace bl::test {

struct Heard {
  std::string what;   // "trigger enter", "collision stay"...
  std::string own;    // tag of the own collider's object
  std::string other;  // tag of the other object, "-" once it is gone
  Contact contact;
};

class Listener : public Component {
 public:
  std::vector<Heard> heard;
  std::function<void(const Heard&)> react;

  void on_trigger_enter(const Contact& c) override { note("trigger enter", c); }
  void on_trigger_stay(const Contact& c) override { note("trigger stay", c); }
  void on_trigger_exit(const Contact& c) override { note("trigger exit", c); }
  void on_collision_enter(const Contact& c) override { note("collision enter", c); }
  void on_collision_stay(const Contact& c) override { note("collision stay", c); }
  void on_collision_exit(const Contact& c) override { note("collision exit", c); }

  int count(const std::string& what) const {
    int n = 0;
    for (const auto& h : heard) n += h.what == what;
    return n;
  }
  // What was heard since the last call, as "what" words joined by commas.
  std::string take() {
    std::string out;
    for (const auto& h : heard) out += (out.empty() ? "" : ",") + h.what;
    heard.clear();
    return out;
  }

 private:
  void note(const char* what, const Contact& c) {
    Object* own = c.own_collider ? &c.own_collider->object() : nullptr;
    heard.push_back({what, own ? own->tag() : "-", c.other ? c.other->tag() : "-", c});
    if (react) react(heard.back());
  }
};

class PhysicsWorld : public ::testing::Test {
 protected:
  World world;

  PhysicsWorld() {
    log::set_echo(false);
    install_physics(world);
  }

  // One fixed step per frame.
  void steps(int n = 1) {
    for (int i = 0; i < n; ++i) world.step(kFixedStepFlicks);
  }

  Object& object(const std::string& tag, Vec3 at, Object* parent = nullptr) {
    Object& o = world.create_object(tag, parent);
    o.set_tag(tag);
    o.transform().set_position(at);
    return o;
  }

  BoxCollider& box(Object& o, Vec3 size = {1, 1, 1}, bool trigger = false) {
    auto& b = o.add_component<BoxCollider>();
    b.size = size;
    b.isTrigger = trigger;
    return b;
  }

  RigidBody& body(Object& o, bool kinematic = false) {
    auto& rb = o.add_component<RigidBody>();
    rb.isKinematic = kinematic;
    return rb;
  }
};

}  // namespace bl::test
