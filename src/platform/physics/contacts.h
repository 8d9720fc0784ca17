#pragma once
// Internal: our own contact pairs and their dispatch. Box2D reports solid contacts between a dynamic body
// and another; trigger overlaps (whatever the bodies) and the lives of the pairs are tracked here, and each
// step's enters, stays and exits go out to the components in the order the pairs began.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/physics/records.h"

class b2World;
class b2ContactListener;

namespace bl {

class Object;
class Component;

namespace physics_detail {

class ContactTracker {
 public:
  ContactTracker();
  ~ContactTracker();
  ContactTracker(const ContactTracker&) = delete;
  ContactTracker& operator=(const ContactTracker&) = delete;

  // For Box2D's pre-solve: the closing velocity of each touching pair, before the solver takes it away.
  b2ContactListener* listener() { return listener_.get(); }
  // A pair may be solved more than once in a step (time of impact): the last one counts.
  void note_closing_velocity(std::uint64_t key, Vec3 velocity) {
    closing_.push_back({key, static_cast<std::uint32_t>(closing_.size()), velocity});
  }

  // Before Box2D's step.
  void begin_step() { closing_.clear(); }
  // After it, with the bodies written back: the pairs that touch now, against those of the last step,
  // make this step's events.
  void update(b2World& world);
  // Hooks may end pairs (appending exits) or make and remove colliders.
  void dispatch();
  // A collider going away: its pairs end, with exits for those whose enter went out.
  void end_pairs_of(const ColliderRec& rec);
  // A collider's fixture made, and going (before or after Box2D destroys it): the trigger search keeps
  // every fixture's place in the broad phase.
  void add_fixture(ColliderRec& rec);
  void forget_fixture(const ColliderRec& rec);
  // Box2D's step moves only the fixtures of dynamic and kinematic bodies; a static body's move only
  // physics itself: it says so, and when a body changed type.
  void static_body_moved() { still_moved_ = true; }
  void body_retyped() { retyped_ = true; }

 private:
  struct Pair {
    std::uint32_t a = 0, b = 0;                // collider ids, a < b
    ColliderRec* rec[2] = {nullptr, nullptr};  // valid while the pair is alive
    bool trigger = false;
    bool dead = false;
    bool announced = false;               // its enter went out (or is going out) to the hooks
    bool seen = false;                    // found again this step
    std::size_t found = ~std::size_t{0};  // its entry in found_ this step, or kNoPair
    Handle<Component> col[2];
    Handle<Object> obj[2];
    Vec3 point, normal, relative_velocity;  // normal towards side a; velocity of a minus b
  };
  enum class Phase { Enter, Stay, Exit };
  struct Event {
    Phase phase;
    bool trigger;
    std::size_t pair;  // index into pairs_, or npos for exits of removed colliders
    Handle<Component> col[2];
    Handle<Object> obj[2];
    Handle<Object> body_obj[2];
    Vec3 point, normal, relative_velocity;
  };
  struct Found {
    std::uint64_t key;
    ColliderRec* rec[2];
    bool trigger;
    bool has_info = false;
    Vec3 point, normal, relative_velocity;
  };

  // A fixture in the broad phase, with its fat AABB as last seen.
  struct Tracked {
    ColliderRec* rec;
    std::int32_t proxy;
    b2AABB fat;
    bool fresh;  // not seen yet
  };
  // A sensor and the fixtures whose fat AABBs touched its own (`box`, the sensor's fat AABB when they were
  // looked for) then or since; while the sensor's fat AABB stays put, only fixtures whose fat AABBs move
  // can join it, so the broad phase is asked again only for a sensor that moved beyond its margin.
  struct Sensor {
    ColliderRec* rec;
    bool known = false;
    b2AABB box;
    std::vector<ColliderRec*> near;
  };

  void drop_dead();
  void track_moves(const b2BroadPhase& bp);
  void find_overlaps(b2World& world);
  void test_pair(ColliderRec* a, ColliderRec* b);
  Pair* known_pair(std::uint64_t key);
  void diff_pairs();
  Event make_event(Phase phase, const Pair& p, std::size_t index) const;
  static Handle<Object> body_object_of(const ColliderRec* rec);
  void deliver(const Event& e, int side);

  std::unique_ptr<b2ContactListener> listener_;
  struct Closing {
    std::uint64_t key;
    std::uint32_t order;  // solved as the how-manieth in the step
    Vec3 velocity;
  };
  std::vector<Closing> closing_;
  std::vector<Pair> pairs_;  // creation order
  std::unordered_map<std::uint64_t, std::size_t> pair_index_;
  // A step's pairs found; a known pair points to its own entry (`Pair::found`), and a new one is found
  // once only (a trigger from its sensors, a solid from Box2D's contact list).
  std::vector<Found> found_;
  std::vector<std::size_t> fresh_;  // diff_pairs': found_ entries of pairs not known
  std::vector<Event> events_;
  std::vector<Event> pending_exits_;  // of colliders removed between steps
  bool dispatching_ = false;
  std::vector<Handle<Component>> recipients_;
  std::vector<std::int32_t> hits_;  // broad-phase proxies
  std::vector<Tracked> tracked_;    // on dynamic and kinematic bodies
  std::vector<Tracked> still_;      // on static ones
  bool still_moved_ = false;
  bool retyped_ = false;
  std::vector<Sensor> sensors_;
  std::vector<const Tracked*> moved_;  // this step's
};

}  // namespace physics_detail
}  // namespace bl
