#include "platform/physics/contacts.h"

#include <algorithm>
#include <limits>

#include <box2d/b2_contact.h>
#include <box2d/b2_world.h>

#include "platform/core/component.h"
#include "platform/core/contact.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"

namespace bl::physics_detail {

namespace {

constexpr std::size_t kNoPair = std::numeric_limits<std::size_t>::max();

// Relative velocity at the contact point, side a (lower id) minus side b.
b2Vec2 relative_at(const ColliderRec* a, const ColliderRec* b, b2Vec2 point) {
  return a->fixture->GetBody()->GetLinearVelocityFromWorldPoint(point) -
         b->fixture->GetBody()->GetLinearVelocityFromWorldPoint(point);
}

b2Vec2 manifold_point(const b2Contact* c, b2WorldManifold& wm) {
  c->GetWorldManifold(&wm);
  int n = std::max(1, c->GetManifold()->pointCount);
  b2Vec2 pt(0, 0);
  for (int i = 0; i < n; ++i) pt += wm.points[i];
  pt *= 1.0f / static_cast<float>(n);
  return pt;
}

class ClosingVelocity : public b2ContactListener {
 public:
  explicit ClosingVelocity(ContactTracker& contacts) : contacts_(contacts) {}
  void PreSolve(b2Contact* c, const b2Manifold*) override {
    ColliderRec* a = fixture_rec(c->GetFixtureA());
    ColliderRec* b = fixture_rec(c->GetFixtureB());
    if (a->id > b->id) std::swap(a, b);
    b2WorldManifold wm;
    b2Vec2 v = relative_at(a, b, manifold_point(c, wm));
    contacts_.note_closing_velocity(key_of(a->id, b->id), {v.x, 0, v.y});
  }

 private:
  ContactTracker& contacts_;
};

bool same_box(const b2AABB& a, const b2AABB& b) {
  return a.lowerBound.x == b.lowerBound.x && a.lowerBound.y == b.lowerBound.y &&
         a.upperBound.x == b.upperBound.x && a.upperBound.y == b.upperBound.y;
}

}  // namespace

ContactTracker::ContactTracker() : listener_(std::make_unique<ClosingVelocity>(*this)) {}

ContactTracker::~ContactTracker() = default;

void ContactTracker::update(b2World& world) {
  drop_dead();
  find_overlaps(world);
  diff_pairs();
}

void ContactTracker::drop_dead() {
  // The index follows the pairs as they are made; only ended ones move the rest.
  if (std::none_of(pairs_.begin(), pairs_.end(), [](const Pair& p) { return p.dead; })) return;
  std::erase_if(pairs_, [](const Pair& p) { return p.dead; });
  pair_index_.clear();
  for (std::size_t i = 0; i < pairs_.size(); ++i) pair_index_[key_of(pairs_[i].a, pairs_[i].b)] = i;
}

void ContactTracker::test_pair(ColliderRec* a, ColliderRec* b) {
  if (a->host && a->host == b->host) return;
  if (!moving(a) && !moving(b)) return;
  bool trigger = a->fixture->IsSensor() || b->fixture->IsSensor();
  std::uint64_t key = key_of(a->id, b->id);
  Pair* known = known_pair(key);
  if (known && known->found != kNoPair) return;
  // Box2D reports new solid contacts; this only keeps a known one alive across a type switch.
  if (!trigger && (!known || known->trigger)) return;
  if (!b2TestOverlap(a->fixture->GetShape(), 0, b->fixture->GetShape(), 0,
                     a->fixture->GetBody()->GetTransform(), b->fixture->GetBody()->GetTransform()))
    return;
  if (known) known->found = found_.size();
  found_.push_back(Found{key, {a, b}, trigger, false, {}, {}, {}});
}

ContactTracker::Pair* ContactTracker::known_pair(std::uint64_t key) {
  auto it = pair_index_.find(key);
  return it == pair_index_.end() ? nullptr : &pairs_[it->second];
}

void ContactTracker::add_fixture(ColliderRec& rec) {
  if (!rec.fixture || rec.proxy < 0) return;
  const bool still = rec.fixture->GetBody()->GetType() == b2_staticBody;
  (still ? still_ : tracked_).push_back(Tracked{&rec, rec.proxy, {}, true});
  still_moved_ |= still;
  if (rec.fixture->IsSensor()) sensors_.push_back(Sensor{&rec, false, {}, {}});
}

void ContactTracker::forget_fixture(const ColliderRec& rec) {
  std::erase_if(tracked_, [&](const Tracked& t) { return t.rec == &rec; });
  std::erase_if(still_, [&](const Tracked& t) { return t.rec == &rec; });
  std::erase_if(sensors_, [&](const Sensor& s) { return s.rec == &rec; });
  for (Sensor& s : sensors_) std::erase(s.near, &rec);
}

// The fixtures whose fat AABBs moved in the broad phase since the last step (or are new) join the sensors
// they now touch; a sensor that moved looks for its neighbours again.
void ContactTracker::track_moves(const b2BroadPhase& bp) {
  if (retyped_) {
    // Each fixture to the list of its body's type, keeping what was seen of it.
    auto moves = [](const Tracked& t) { return t.rec->fixture->GetBody()->GetType() != b2_staticBody; };
    for (auto it = still_.begin(); it != still_.end();)
      if (moves(*it)) {
        tracked_.push_back(*it);
        it = still_.erase(it);
      } else {
        ++it;
      }
    for (auto it = tracked_.begin(); it != tracked_.end();)
      if (!moves(*it)) {
        still_.push_back(*it);
        it = tracked_.erase(it);
      } else {
        ++it;
      }
    retyped_ = false;
    still_moved_ = true;  // a body made static is put in place
  }
  moved_.clear();
  auto look = [&](std::vector<Tracked>& list) {
    for (Tracked& t : list) {
      const b2AABB& fat = bp.GetFatAABB(t.proxy);
      if (!t.fresh && same_box(fat, t.fat)) continue;
      t.fat = fat;
      t.fresh = false;
      moved_.push_back(&t);
    }
  };
  look(tracked_);
  if (still_moved_) look(still_);
  still_moved_ = false;
  if (moved_.empty()) return;
  for (Sensor& s : sensors_) {
    if (!s.known) continue;
    for (const Tracked* t : moved_) {
      if (t->rec == s.rec) {
        s.known = false;
        break;
      }
      if (b2TestOverlap(s.box, t->fat) && std::find(s.near.begin(), s.near.end(), t->rec) == s.near.end())
        s.near.push_back(t->rec);
    }
  }
}

void ContactTracker::find_overlaps(b2World& world) {
  found_.clear();
  for (Pair& p : pairs_) p.found = kNoPair;
  // By pair and, within one, in the order solved: the last of a pair's counts. (std::sort, which takes no
  // memory, where a stable sort would.)
  std::sort(closing_.begin(), closing_.end(), [](const Closing& x, const Closing& y) {
    return x.key != y.key ? x.key < y.key : x.order < y.order;
  });
  // Trigger pairs are searched from their sensors: each sensor's AABB against the others' fat AABBs in the
  // broad phase, which holds every fixture whose shape can touch it. Box2D reports new solid contacts
  // itself; of solid pairs only the known ones are tested, to keep them alive across a type switch. The
  // shapes' exact overlap decides, so the pairs found do not depend on which side searched.
  const b2BroadPhase& bp = world.GetContactManager().m_broadPhase;
  track_moves(bp);
  ProxyQuery query{&hits_};
  for (Sensor& s : sensors_) {
    ColliderRec* a = s.rec;
    if (!s.known) {
      s.box = bp.GetFatAABB(a->proxy);
      hits_.clear();
      bp.Query(&query, s.box);
      s.near.clear();
      for (std::int32_t id : hits_)
        if (ColliderRec* b = fixture_rec(proxy_of(bp, id).fixture); b != a) s.near.push_back(b);
      s.known = true;
    }
    // The candidates met the sensor's fat AABB; those whose fat AABBs meet its own AABB now are the ones a
    // query of the broad phase would give.
    const b2AABB& own = a->fixture->GetAABB(0);
    for (ColliderRec* b : s.near) {
      if (b->id < a->id && b->fixture->IsSensor()) continue;  // that sensor finds this pair
      if (!b2TestOverlap(own, bp.GetFatAABB(b->proxy))) continue;
      if (b->id < a->id)
        test_pair(b, a);
      else
        test_pair(a, b);
    }
  }
  for (const Pair& p : pairs_)
    if (!p.dead && !p.trigger && p.rec[0]->fixture && p.rec[1]->fixture) test_pair(p.rec[0], p.rec[1]);
  for (b2Contact* c = world.GetContactList(); c; c = c->GetNext()) {
    if (!c->IsTouching() || c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor()) continue;
    ColliderRec* ra = fixture_rec(c->GetFixtureA());
    ColliderRec* rb = fixture_rec(c->GetFixtureB());
    bool swapped = ra->id > rb->id;
    if (swapped) std::swap(ra, rb);
    std::uint64_t key = key_of(ra->id, rb->id);
    Pair* known = known_pair(key);
    if (!known || known->found == kNoPair) {
      if (known) known->found = found_.size();
      found_.push_back(Found{key, {ra, rb}, false, false, {}, {}, {}});
    }
    Found& f = found_[known ? known->found : found_.size() - 1];
    b2WorldManifold wm;
    b2Vec2 pt = manifold_point(c, wm);
    // Box2D's normal points from its fixture A to B; ours points towards the pair's side a.
    b2Vec2 towards_a = swapped ? wm.normal : -wm.normal;
    f.has_info = true;
    f.point = {pt.x, 0, pt.y};
    f.normal = {towards_a.x, 0, towards_a.y};
    auto cv = std::upper_bound(closing_.begin(), closing_.end(), key,
                               [](std::uint64_t k, const Closing& e) { return k < e.key; });
    if (cv != closing_.begin() && (--cv)->key == key) {
      f.relative_velocity = cv->velocity;
    } else {
      b2Vec2 v = relative_at(ra, rb, pt);
      f.relative_velocity = {v.x, 0, v.y};
    }
  }
}

Handle<Object> ContactTracker::body_object_of(const ColliderRec* rec) {
  if (!rec || !rec->host) return {};
  return rec->host->comp->object().handle();
}

ContactTracker::Event ContactTracker::make_event(Phase phase, const Pair& p, std::size_t index) const {
  Event e{phase,
          p.trigger,
          index,
          {p.col[0], p.col[1]},
          {p.obj[0], p.obj[1]},
          {body_object_of(p.rec[0]), body_object_of(p.rec[1])},
          p.point,
          p.normal,
          p.relative_velocity};
  return e;
}

void ContactTracker::end_pairs_of(const ColliderRec& rec) {
  for (std::size_t i = 0; i < pairs_.size(); ++i) {
    Pair& p = pairs_[i];
    if (p.dead || (p.a != rec.id && p.b != rec.id)) continue;
    p.dead = true;
    if (!p.announced) continue;  // its enter never went out: it ends silently
    (dispatching_ ? events_ : pending_exits_).push_back(make_event(Phase::Exit, p, kNoPair));
  }
}

void ContactTracker::diff_pairs() {
  for (Pair& p : pairs_) p.seen = false;
  std::vector<std::size_t>& fresh = fresh_;
  fresh.clear();
  for (std::size_t i = 0; i < found_.size(); ++i) {
    const Found& f = found_[i];
    auto it = pair_index_.find(f.key);
    if (it != pair_index_.end() && pairs_[it->second].trigger == f.trigger) {
      Pair& p = pairs_[it->second];
      p.seen = true;
      if (f.has_info) {
        p.point = f.point;
        p.normal = f.normal;
        p.relative_velocity = f.relative_velocity;
      }
    } else {
      fresh.push_back(i);
    }
  }
  events_.clear();
  events_.swap(pending_exits_);
  std::size_t existing = pairs_.size();
  for (std::size_t i = 0; i < existing; ++i) {
    Pair& p = pairs_[i];
    if (!p.seen) p.dead = true;
    events_.push_back(make_event(p.seen ? Phase::Stay : Phase::Exit, p, i));
  }
  std::sort(fresh.begin(), fresh.end(),
            [&](std::size_t x, std::size_t y) { return found_[x].key < found_[y].key; });
  for (std::size_t i : fresh) {
    const Found& f = found_[i];
    Pair p;
    p.a = f.rec[0]->id;
    p.b = f.rec[1]->id;
    p.trigger = f.trigger;
    for (int s = 0; s < 2; ++s) {
      p.rec[s] = f.rec[s];
      p.col[s] = f.rec[s]->comp->handle();
      p.obj[s] = f.rec[s]->comp->object().handle();
    }
    if (f.has_info) {
      p.point = f.point;
      p.normal = f.normal;
      p.relative_velocity = f.relative_velocity;
    }
    pair_index_[f.key] = pairs_.size();
    pairs_.push_back(std::move(p));
    events_.push_back(make_event(Phase::Enter, pairs_.back(), pairs_.size() - 1));
  }
}

void ContactTracker::deliver(const Event& e, int side) {
  Object* own = e.obj[side].get();
  if (!own) return;
  Contact contact;
  contact.other = e.obj[1 - side];
  contact.other_collider = e.col[1 - side];
  contact.own_collider = e.col[side];
  if (!e.trigger) {
    float sign = side == 0 ? 1.0f : -1.0f;
    contact.point = e.point;
    contact.normal = e.normal * sign;
    contact.relative_velocity = e.relative_velocity * sign;
  }
  std::vector<Handle<Component>> list;
  list.swap(recipients_);
  list.clear();
  for (const auto& c : own->components())
    if (c->listens_to_contacts()) list.push_back(c->handle());
  if (Object* body = e.body_obj[side].get(); body && body != own)
    for (const auto& c : body->components())
      if (c->listens_to_contacts()) list.push_back(c->handle());
  for (const auto& h : list) {
    Component* c = h.get();
    if (!c || !c->is_active_and_enabled() || doomed(*c)) continue;
    switch (e.phase) {
      case Phase::Enter:
        e.trigger ? c->on_trigger_enter(contact) : c->on_collision_enter(contact);
        break;
      case Phase::Stay:
        e.trigger ? c->on_trigger_stay(contact) : c->on_collision_stay(contact);
        break;
      case Phase::Exit:
        e.trigger ? c->on_trigger_exit(contact) : c->on_collision_exit(contact);
        break;
    }
  }
  list.swap(recipients_);
}

void ContactTracker::dispatch() {
  dispatching_ = true;
  // Hooks may end pairs (appending exits) or make colliders: index, never iterate.
  for (std::size_t i = 0; i < events_.size(); ++i) {
    Event e = std::move(events_[i]);  // hooks may append, so not a reference; never read again
    if (e.pair != kNoPair) {
      Pair& p = pairs_[e.pair];
      if (e.phase != Phase::Exit && p.dead) continue;
      if (e.phase == Phase::Enter) p.announced = true;
    }
    deliver(e, 0);
    deliver(e, 1);
  }
  events_.clear();
  dispatching_ = false;
}

}  // namespace bl::physics_detail
