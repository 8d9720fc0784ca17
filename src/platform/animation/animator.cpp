#include "platform/animation/animator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/data/type_registry.h"

namespace bl {

namespace {

bool listed(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

float weight(float w) {
  return std::isnan(w) ? 0.0f : std::clamp(w, 0.0f, 1.0f);
}

// The animators that are active and enabled, in no order: the IK pass sorts the few there are instead
// of walking the whole tree every frame.
std::vector<Animator*>& live_animators() {
  static std::vector<Animator*> list;
  return list;
}

}  // namespace

// --- parameters ---

const Animator::Param* Animator::find(std::string_view name) const {
  for (const Param& p : values_)
    if (p.name == name) return &p;
  return nullptr;
}

Animator::Kind Animator::kind_of(std::string_view name) const {
  if (const Param* p = find(name)) return p->kind;
  if (listed(boolParameters, name)) return Kind::Bool;
  if (listed(intParameters, name)) return Kind::Int;
  if (listed(floatParameters, name)) return Kind::Float;
  return Kind::None;
}

Animator::Param* Animator::writable(std::string_view name, Kind kind) {
  // Every frame's writes find the name set before: one scan, no string made.
  if (const Param* found = find(name)) {
    if (found->kind == kind) return const_cast<Param*>(found);
    log::warning("Animator on {}: parameter {} has another type", object().path(), name);
    return nullptr;
  }
  Kind declared = kind_of(name);
  if (declared == Kind::None) {
    (kind == Kind::Bool  ? boolParameters
     : kind == Kind::Int ? intParameters
                         : floatParameters)
        .emplace_back(name);
  } else if (declared != kind) {
    log::warning("Animator on {}: parameter {} has another type", object().path(), name);
    return nullptr;
  }
  Param& p = values_.emplace_back();
  p.name = name;
  p.kind = kind;
  return &p;
}

void Animator::SetBool(std::string_view name, bool v) {
  if (Param* p = writable(name, Kind::Bool)) p->b = v;
}
bool Animator::GetBool(std::string_view name) const {
  const Param* p = find(name);
  return p && p->kind == Kind::Bool && p->b;
}

void Animator::SetInteger(std::string_view name, int v) {
  if (Param* p = writable(name, Kind::Int)) p->i = v;
}
int Animator::GetInteger(std::string_view name) const {
  const Param* p = find(name);
  return p && p->kind == Kind::Int ? p->i : 0;
}

void Animator::SetFloat(std::string_view name, float v) {
  if (Param* p = writable(name, Kind::Float)) {
    p->f = v;
    p->velocity = 0;
  }
}
float Animator::GetFloat(std::string_view name) const {
  const Param* p = find(name);
  return p && p->kind == Kind::Float ? p->f : 0.0f;
}

void Animator::SetFloat(std::string_view name, float target, float dampTime, float deltaTime) {
  Param* p = writable(name, Kind::Float);
  if (!p) return;
  if (!(dampTime > 0)) {
    p->f = target;
    p->velocity = 0;
    return;
  }
  if (!(deltaTime > 0)) return;
  // Critically damped spring, integrated exactly enough for any step by a rational fit of exp(-x).
  float omega = 2.0f / dampTime;
  float x = omega * deltaTime;
  float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = p->f - target;
  float temp = (p->velocity + omega * change) * deltaTime;
  p->velocity = (p->velocity - omega * temp) * decay;
  float next = target + (change + temp) * decay;
  // Never overshoot: a spring this stiff would only ring around the target.
  if ((target - p->f > 0) == (next > target)) {
    next = target;
    p->velocity = 0;
  }
  p->f = next;
}

bool Animator::parameter(std::string_view name, Value& out) const {
  switch (kind_of(name)) {
    case Kind::None:
      return false;
    case Kind::Bool:
      out = GetBool(name);
      return true;
    case Kind::Int:
      out = GetInteger(name);
      return true;
    case Kind::Float:
      out = GetFloat(name);
      return true;
  }
  return false;
}

// --- IK ---

void Animator::SetIKPosition(AvatarIKGoal g, Vec3 p) {
  goals_[static_cast<std::size_t>(g)].position = p;
}
void Animator::SetIKPositionWeight(AvatarIKGoal g, float w) {
  goals_[static_cast<std::size_t>(g)].position_weight = weight(w);
  weighted_ = true;
}
void Animator::SetIKRotation(AvatarIKGoal g, Quat q) {
  goals_[static_cast<std::size_t>(g)].rotation = q.normalized();
}
void Animator::SetIKRotationWeight(AvatarIKGoal g, float w) {
  goals_[static_cast<std::size_t>(g)].rotation_weight = weight(w);
  weighted_ = true;
}
void Animator::SetIKHintPosition(AvatarIKHint h, Vec3 p) {
  hints_[static_cast<std::size_t>(h)].position = p;
}
void Animator::SetIKHintPositionWeight(AvatarIKHint h, float w) {
  hints_[static_cast<std::size_t>(h)].position_weight = weight(w);
  weighted_ = true;
}

void Animator::reset_ik_weights() {
  for (Goal& g : goals_) g.position_weight = g.rotation_weight = 0;
  for (Hint& h : hints_) h.position_weight = 0;
  weighted_ = false;
}

void Animator::on_enable() {
  live_animators().push_back(this);
}

void Animator::on_disable() {
  auto& list = live_animators();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

Animator::~Animator() {
  on_disable();
}

// --- the pass ---

namespace {

// Where an object sits in hierarchy order: its root's place among the world's roots, then the sibling
// index at each level down.
std::vector<std::size_t> tree_path(const Object& o, const std::vector<Object*>& roots) {
  std::vector<std::size_t> path;
  const Object* at = &o;
  for (; at->parent(); at = at->parent()) path.push_back(at->sibling_index());
  path.push_back(static_cast<std::size_t>(std::find(roots.begin(), roots.end(), at) - roots.begin()));
  std::reverse(path.begin(), path.end());
  return path;
}

bool runs_ik(const Animator* a, const World& world) {
  return a->ikPass && a->is_active_and_enabled() && !a->destroy_pending() && !a->object().destroy_pending() &&
         a->object().world() == &world;
}

// Whether the pass has anything to do for this animator: a component of its object that sets goals, or
// weights left from outside the pass to reset. The walkers' animators have neither, and there are many.
bool needs_pass(const Animator& a) {
  if (a.ik_weighted()) return true;
  for (const auto& c : a.object().components())
    if (c->listens_to_animator_ik()) return true;
  return false;
}

void run_ik_pass(World& world) {
  std::vector<Animator*> due;
  for (Animator* a : live_animators())
    if (runs_ik(a, world) && needs_pass(*a)) due.push_back(a);
  if (due.empty()) return;
  if (due.size() > 1) {
    std::vector<Object*> roots = world.roots();
    std::vector<std::pair<std::vector<std::size_t>, Animator*>> keyed;
    keyed.reserve(due.size());
    for (std::size_t i = 0; i < due.size(); ++i) {
      auto path = tree_path(due[i]->object(), roots);
      path.push_back(i);  // several on one object keep their order of enabling
      keyed.emplace_back(std::move(path), due[i]);
    }
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < due.size(); ++i) due[i] = keyed[i].second;
  }

  std::vector<Handle<Animator>> handles;
  handles.reserve(due.size());
  for (Animator* a : due) handles.push_back(a->handle_as<Animator>());

  const Object* last_object = nullptr;
  for (const Handle<Animator>& h : handles) {
    Animator* a = h.get();
    // An earlier IK callback may have switched it off or destroyed it.
    if (!a || !runs_ik(a, world)) continue;
    a->reset_ik_weights();
    Object& o = a->object();
    if (&o == last_object) continue;  // the object's components were asked once this frame already
    last_object = &o;
    // By index: a callback may add components.
    for (std::size_t i = 0; i < o.components().size(); ++i) {
      Component& c = *o.components()[i];
      if (c.is_active_and_enabled() && !c.destroy_pending() && !o.destroy_pending()) c.on_animator_ik(0);
    }
  }
}

// The world's IK pass, in its animation phase while installed.
class IkPass : public WorldState {
 public:
  explicit IkPass(World& world)
      : world_(world), system_(world.add_system(SystemPhase::Animation, [&world] { run_ik_pass(world); })) {}
  ~IkPass() override { world_.remove_system(system_); }

 private:
  World& world_;
  int system_;
};

}  // namespace

void install_animation(World& world) {
  world.state<IkPass>();
}

void register_animation_types(TypeRegistry& registry) {
  registry.add<Animator>("Animator")
      .field("boolParameters", &Animator::boolParameters)
      .field("intParameters", &Animator::intParameters)
      .field("floatParameters", &Animator::floatParameters)
      .field("ikPass", &Animator::ikPass);
}

}  // namespace bl
