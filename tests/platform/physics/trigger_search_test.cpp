// The trigger search against the plain truth: after every step, the trigger pairs the components were told
// of (entered, not yet exited) are exactly the pairs of shapes that overlap in Box2D's world, while zones,
// walkers and cars move, jump, grow, switch kind and come and go.

#include <box2d/b2_collision.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "physics_test_support.h"
#include "platform/physics/physics_scene.h"

namespace bl::test {
namespace {

using Pair = std::pair<const Component*, const Component*>;

Pair pair_of(const Component* a, const Component* b) {
  return a < b ? Pair{a, b} : Pair{b, a};
}

// Keeps the open trigger pairs as the hooks tell them; each pair is told to both sides, and to a body's
// object as well, so entering and leaving the book are idempotent.
class PairBook : public Component {
 public:
  std::set<Pair>* open = nullptr;
  int* enters = nullptr;

  void on_trigger_enter(const Contact& c) override {
    if (!c.own_collider || !c.other_collider) return;
    open->insert(pair_of(c.own_collider.get(), c.other_collider.get()));
    ++*enters;
  }
  void on_trigger_stay(const Contact& c) override {
    if (!c.own_collider || !c.other_collider) return;
    EXPECT_TRUE(open->contains(pair_of(c.own_collider.get(), c.other_collider.get())))
        << "a stay before its enter";
  }
  void on_trigger_exit(const Contact& c) override {
    if (!c.own_collider || !c.other_collider) return;
    open->erase(pair_of(c.own_collider.get(), c.other_collider.get()));
  }
};

// Every pair of fixtures with a sensor, on two bodies, not both static, whose shapes overlap now.
std::set<Pair> overlapping(World& world) {
  const b2World& b2 = physics_detail::Scene::of(world)->box2d();
  std::vector<const b2Fixture*> all;
  for (const b2Body* b = b2.GetBodyList(); b; b = b->GetNext())
    for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) all.push_back(f);
  std::set<Pair> out;
  for (std::size_t i = 0; i < all.size(); ++i)
    for (std::size_t j = i + 1; j < all.size(); ++j) {
      const b2Fixture* fa = all[i];
      const b2Fixture* fb = all[j];
      const b2Body* ba = fa->GetBody();
      const b2Body* bb = fb->GetBody();
      if (ba == bb || (!fa->IsSensor() && !fb->IsSensor())) continue;
      if (ba->GetType() == b2_staticBody && bb->GetType() == b2_staticBody) continue;
      if (!b2TestOverlap(fa->GetShape(), 0, fb->GetShape(), 0, ba->GetTransform(), bb->GetTransform()))
        continue;
      auto comp = [](const b2Fixture* f) {
        // b2Fixture::GetUserData has no const overload
        return reinterpret_cast<const physics_detail::ColliderRec*>(
                   const_cast<b2Fixture*>(f)->GetUserData().pointer)
            ->comp;
      };
      out.insert(pair_of(comp(fa), comp(fb)));
    }
  return out;
}

TEST_F(PhysicsWorld, TriggerPairsAreTheOverlappingShapesWhateverMoves) {
  std::set<Pair> open;
  int enters = 0;
  auto book = [&](Object& o) {
    auto& b = o.add_component<PairBook>();
    b.open = &open;
    b.enters = &enters;
  };
  auto sized = [&](Object& o, Vec3 size, bool trigger) -> BoxCollider& {
    BoxCollider& b = box(o, size, trigger);
    if (!o.get_component<PairBook>()) book(o);
    return b;
  };

  std::vector<BoxCollider*> zones;
  for (int i = 0; i < 6; ++i)
    zones.push_back(&sized(object("Zone", {-15.0f + 6.0f * static_cast<float>(i), 0, 0}), {3, 1, 3}, true));
  Object& stand = object("Stand", {0, 0, 8});
  zones.push_back(&sized(object("Carried", {-2, 0, 8}, &stand), {2, 1, 2}, true));
  zones.push_back(&sized(object("Carried", {2, 0, 8}, &stand), {2, 1, 2}, true));

  // Walkers: kinematic bodies with a solid core and a trigger around it, led round circles by move_to.
  std::vector<Object*> walkers;
  int made = 0;
  auto walker = [&] {
    Object& w = object("Walker", {0, 0, 0});
    body(w, true);
    sized(w, {0.5f, 1, 0.5f}, false);
    sized(object("Reach", {0, 0, 0}, &w), {1.2f, 1, 1.2f}, true);
    w.set_name("Walker" + std::to_string(made++));
    return &w;
  };
  for (int i = 0; i < 5; ++i) walkers.push_back(walker());
  // Cars: dynamic bodies driven by velocity, with a trigger ahead.
  std::vector<RigidBody*> cars;
  std::vector<BoxCollider*> noses;
  for (int i = 0; i < 3; ++i) {
    Object& car = object("Car", {-20.0f, 0, -4.0f + 4.0f * static_cast<float>(i)});
    cars.push_back(&body(car));
    sized(car, {2, 1, 4}, false);
    noses.push_back(
        &sized(object("Nose", {-20.0f, 0, -1.0f + 4.0f * static_cast<float>(i)}, &car), {3, 1, 2}, true));
  }
  // A kiosk: a static body moved now and then, and made dynamic and static again.
  Object& kiosk = object("Kiosk", {3, 0, 3});
  RigidBody& kiosk_body = body(kiosk);
  kiosk_body.isStatic = true;
  sized(kiosk, {2, 1, 2}, true);
  Object& jumper = object("Jumper", {0, 0, -12});
  body(jumper, true);
  sized(jumper, {1, 1, 1}, true);

  auto forget = [&](Object& o) {
    std::erase_if(open, [&](const Pair& p) {
      for (const Object* x = &p.first->object(); x; x = x->parent())
        if (x == &o) return true;
      for (const Object* x = &p.second->object(); x; x = x->parent())
        if (x == &o) return true;
      return false;
    });
  };

  for (int step = 0; step < 600; ++step) {
    const float t = static_cast<float>(step) * 0.02f;
    for (std::size_t i = 0; i < walkers.size(); ++i) {
      const float r = 4.0f + 3.0f * static_cast<float>(i);
      const float a = t * (0.6f + 0.15f * static_cast<float>(i));
      walkers[i]->get_component<RigidBody>()->move_to({r * std::cos(a), 0, r * std::sin(a)}, a * 57.3f);
    }
    for (std::size_t i = 0; i < cars.size(); ++i) {
      const float dir = std::sin(t * (0.4f + 0.1f * static_cast<float>(i))) > 0 ? 1.0f : -1.0f;
      cars[i]->set_velocity({dir * (8.0f + 2.0f * static_cast<float>(i)), 0, 0});
    }
    if (step % 50 == 25)
      jumper.transform().set_position({static_cast<float>(step % 200) / 10.0f - 10.0f, 0, 0});
    if (step % 30 == 10)
      zones[static_cast<std::size_t>(step / 30) % zones.size()]->size = {step % 60 ? 6.0f : 3.0f, 1, 3};
    if (step % 45 == 20) zones[2]->isTrigger = !zones[2]->isTrigger;
    if (step % 35 == 5)
      noses[static_cast<std::size_t>(step) % noses.size()]->size = {step % 70 ? 5.0f : 3.0f, 1, 2};
    if (step % 60 == 30)
      kiosk.transform().set_position({static_cast<float>(step % 240) / 12.0f - 10.0f, 0, 3});
    if (step % 90 == 45) kiosk_body.isStatic = !kiosk_body.isStatic;
    if (step % 20 == 0) stand.transform().set_position({std::sin(t) * 10.0f, 0, 8});
    if (step % 40 == 39) {
      Object* gone = walkers[static_cast<std::size_t>(step / 40) % walkers.size()];
      forget(*gone);
      world.destroy(*gone);
      walkers[static_cast<std::size_t>(step / 40) % walkers.size()] = walker();
    }
    steps();
    ASSERT_EQ(open, overlapping(world)) << "at step " << step;
  }
  EXPECT_GT(enters, 100);  // the pairs came and went
}

}  // namespace
}  // namespace bl::test
