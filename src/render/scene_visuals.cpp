// The one place that turns scene data into drawn solids. A Shape component wins; otherwise the look
// comes from what the scenes already hold (colliders, tags, names), until the levels carry Shapes.

#include "render/scene_visuals.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <string>
#include <string_view>

#include "platform/animation/animator.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/data/type_registry.h"
#include "platform/navigation/navmesh.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/tween/path_container.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/visual/palette.h"
#include "platform/visual/shape.h"
#include "render/figures.h"

namespace bl::render {

namespace {

// The city's own colours, for what has no shape of its own.
constexpr Vec3 kAsphalt = palette::kAsphalt.vec3();
constexpr Vec3 kGrass = palette::kGrass.vec3();
constexpr Vec3 kWater = palette::kWater.vec3();
constexpr Vec3 kGlass{0.13f, 0.18f, 0.26f};
constexpr Vec3 kTyre{0.08f, 0.08f, 0.09f};
constexpr Vec3 kHub{0.65f, 0.66f, 0.7f};
constexpr Vec3 kConcrete = palette::kPaving.vec3();
constexpr Vec3 kRouteHint{0.75f, 0.95f, 1.0f};
// Lamps. A lit one is over-bright, so the lit shader saturates it and it reads as a lamp in sun or shade.
constexpr Vec3 kBrakeOn{2.6f, 0.3f, 0.22f}, kBrakeOff{0.5f, 0.07f, 0.06f};
constexpr Vec3 kReverseOn{2.4f, 2.4f, 2.2f}, kReverseOff{0.5f, 0.52f, 0.55f};
constexpr float kRolling = 0.3f;  // m/s: slower is standing
constexpr float kSlowing = 1.0f;  // m/s², a car slowing harder than this is braking

constexpr float kDoorSpeed = 2.0f;        // of the door's opening, a second: half a second to open
constexpr float kFullStrideSpeed = 1.4f;  // m/s a person walks at with full strides
constexpr float kStrideRadius = 0.22f;    // one walk cycle, about 1.4 m, as a turn of this radius

// Bus liveries by the number in the bus's name, so the showroom tells them apart.
constexpr Vec3 kBusColors[] = {{0.98f, 0.76f, 0.1f}, {0.85f, 0.2f, 0.18f}, {0.2f, 0.45f, 0.85f},
                               {0.2f, 0.65f, 0.35f}, {0.95f, 0.5f, 0.12f}, {0.92f, 0.92f, 0.9f}};
constexpr Vec3 kCarColors[] = {{0.75f, 0.15f, 0.15f},
                               {0.15f, 0.3f, 0.7f},
                               {0.85f, 0.85f, 0.82f},
                               {0.2f, 0.2f, 0.22f},
                               {0.3f, 0.6f, 0.3f}};
constexpr Vec3 kShirtColors[] = {{0.85f, 0.25f, 0.25f}, {0.25f, 0.45f, 0.85f}, {0.95f, 0.8f, 0.2f},
                                 {0.3f, 0.7f, 0.4f},    {0.6f, 0.3f, 0.7f},    {0.95f, 0.55f, 0.2f}};

template <std::size_t N>
Vec3 pick(const Vec3 (&palette)[N], std::size_t key) {
  return palette[key % N];
}

std::size_t name_key(const Object& o) {
  return std::hash<std::string>{}(o.path());
}

std::size_t bus_number(const Object& o) {
  const std::string& n = o.name();
  std::size_t i = n.size();
  while (i > 0 && std::isdigit(static_cast<unsigned char>(n[i - 1]))) --i;
  if (i == n.size()) return name_key(o);
  return static_cast<std::size_t>(std::max(1, std::stoi(n.substr(i))) - 1);
}

bool starts_with(std::string_view s, std::string_view p) {
  return s.substr(0, p.size()) == p;
}

bool is_person_tag(const std::string& tag) {
  return tag == "Passangers" || tag == "Civilian" || tag == "passangersInBus";
}

Mat4 world_matrix(const Object& o) {
  const Transform& t = o.transform();
  return trs(t.position(), t.rotation(), t.lossy_scale());
}

// The object's place without its scale: sizes from colliders already carry the scale.
Mat4 world_pose(const Object& o) {
  return translation(o.transform().position()) * rotation(o.transform().rotation());
}

Vec3 scaled_xz(const Object& o, Vec3 size) {
  Vec3 s = o.transform().lossy_scale();
  return {size.x * std::fabs(s.x), size.y * std::fabs(s.y), size.z * std::fabs(s.z)};
}

Vec3 flat_center(const Collider& c) {
  return {c.center.x, 0, c.center.z};
}

class Collector {
 public:
  Collector(SceneVisuals& out, Motions& motions, float dt, const Object* player)
      : out_(out), motions_(motions), dt_(dt), player_(player) {
    bus_type_ = type_registry().find("BusProperties");
    hands_type_ = type_registry().find("hands");
    pick_type_ = type_registry().find("PickParking");
    drop_type_ = type_registry().find("DropParking");
    stops_type_ = type_registry().find("ParkingController");
    if (player_) reach_ = zone_reach(*player_);
  }

  void visit(Object& o, bool in_bus, bool moving) {
    if (!o.active_self()) return;
    if (const auto* body = o.get_component<RigidBody>(); body && !body->isStatic) moving = true;
    source_ = &o;
    still_ = !in_bus && !moving;
    bool bus_here = false;
    if (const Shape* shape = o.get_component<Shape>(); shape && shape->enabled()) {
      add_shape(o, *shape);
    } else if (!in_bus && is_bus(o)) {
      add_bus(o);
      bus_here = true;
    } else if (in_bus && hands_type_ && hands_type_->find_on(o)) {
      add_driver(o);
    } else if (is_person_tag(o.tag()) && !has_trigger_only(o)) {
      add_person(o);
    } else if (!in_bus) {
      add_default(o);
    }
    // The level's route is a hint on the road; the walkers' and the traffic's paths are nobody's business.
    if (const auto* path = o.get_component<PathContainer>();
        path && path->enabled() && !in_bus && o.name() == "Route")
      add_route(path->positions());
    for (const auto& ch : o.children()) visit(*ch, in_bus || bus_here, moving);
  }

 private:
  void add(MeshKind mesh, const Mat4& model, Vec3 color, VisualRole role, float opacity = 1,
           bool shadow = true, bool player_body = false) {
    VisualItem item;
    item.mesh = mesh;
    item.model = model;
    item.color = color;
    item.role = role;
    item.opacity = opacity;
    item.casts_shadow = shadow && opacity >= 1;
    item.player_body = player_body;
    item.still = still_ && (role == VisualRole::Solid || role == VisualRole::Ground ||
                            role == VisualRole::Water || role == VisualRole::Route);
    item.source = source_;
    out_.items.push_back(item);
  }

  bool is_bus(const Object& o) const {
    if (o.compare_tag("Player")) return true;
    return bus_type_ && bus_type_->find_on(o) != nullptr;
  }

  static bool has_trigger_only(const Object& o) {
    bool any = false;
    for (const Collider* c : o.get_components<Collider>()) {
      if (!c->isTrigger) return false;
      any = true;
    }
    return any;
  }

  void add_shape(const Object& o, const Shape& s) {
    MeshKind mesh = MeshKind::Box;
    switch (s.kind) {
      case ShapeKind::Box:
        mesh = MeshKind::Box;
        break;
      case ShapeKind::Cylinder:
        mesh = MeshKind::Cylinder;
        break;
      case ShapeKind::Sphere:
        mesh = MeshKind::Sphere;
        break;
      case ShapeKind::Plane:
        mesh = MeshKind::Plane;
        break;
    }
    Mat4 model = world_matrix(o) * translation(s.center) * scaling(s.size);
    add(mesh, model, s.color, VisualRole::Solid, std::clamp(s.opacity, 0.0f, 1.0f), s.castsShadow);
    if (!s.onMinimap) {
      // Not merged into the still city either, whose chunks the minimap draws whole.
      out_.items.back().on_map = false;
      out_.items.back().still = false;
    }
  }

  void add_bus(Object& bus) {
    const bool player = bus.compare_tag("Player");
    Vec3 size{2.4f, 3, 9};
    if (const auto* box = bus.get_component<BoxCollider>(); box && !box->isTrigger) size = box->size;
    const float w = size.x, l = size.z, clearance = 0.35f, h = std::max(1.0f, size.y - clearance);
    const Vec3 livery = pick(kBusColors, bus_number(bus));
    const Mat4 pose = world_matrix(bus);
    auto part = [&](Vec3 at, Vec3 dims, Vec3 color, MeshKind mesh = MeshKind::Box) {
      add(mesh, pose * translation(at) * scaling(dims), color, VisualRole::Bus, 1, true, player);
    };
    part({0, clearance + h / 2, 0}, {w, h, l}, livery);
    part({0, clearance + h * 0.64f, -0.1f}, {w + 0.04f, h * 0.3f, l * 0.86f}, kGlass);
    part({0, clearance + h * 0.6f, l / 2 + 0.01f}, {w * 0.88f, h * 0.42f, 0.04f}, kGlass);
    part({0, clearance + h + 0.05f, 0}, {w * 0.92f, 0.1f, l * 0.94f},
         livery * 0.85f + Vec3{0.12f, 0.12f, 0.12f});
    part({0, clearance + 0.15f, l / 2 + 0.05f}, {w, 0.3f, 0.12f}, {0.15f, 0.15f, 0.16f});
    part({0, clearance + 0.15f, -l / 2 - 0.05f}, {w, 0.3f, 0.12f}, {0.15f, 0.15f, 0.16f});
    part({-w * 0.36f, clearance + 0.5f, l / 2 + 0.03f}, {0.35f, 0.18f, 0.04f}, {1, 0.97f, 0.8f});
    part({w * 0.36f, clearance + 0.5f, l / 2 + 0.03f}, {0.35f, 0.18f, 0.04f}, {1, 0.97f, 0.8f});
    part({0, clearance + h * 0.66f, -l / 2 - 0.01f}, {w * 0.8f, h * 0.28f, 0.04f}, kGlass);
    const Lamps lamps = bus_lamps(bus);
    for (float sx : {-1.0f, 1.0f}) {
      part({sx * w * 0.38f, clearance + 0.55f, -l / 2 - 0.03f}, {0.3f, 0.22f, 0.04f},
           lamps.brake ? kBrakeOn : kBrakeOff);
      part({sx * w * 0.2f, clearance + 0.55f, -l / 2 - 0.03f}, {0.16f, 0.14f, 0.04f},
           lamps.reverse ? kReverseOn : kReverseOff);
    }

    // The door where the bus file puts it, folding open as its animator says.
    float door_z = l * 0.36f, open = 0;
    if (Object* door = bus.find_child("door")) {
      door_z = door->transform().local_position().z;
      if (const auto* anim = door->get_component<Animator>())
        open = motions_.ease(*door, anim->GetBool("OpenDoor") ? 1.0f : 0.0f, kDoorSpeed, dt_);
    }
    figures_.clear();
    door_figure(pose * translation({w / 2 + 0.02f, clearance + h * 0.4f, door_z}), 1.1f, h * 0.75f, open,
                kGlass, figures_);
    for (const FigureSolid& f : figures_) add(f.mesh, f.model, f.color, VisualRole::Bus, 1, true, player);

    // Wheels where the bus file puts them, spun by the distance driven and steered like the front axle.
    float forward_speed = 0;
    if (const auto* body = bus.get_component<RigidBody>())
      forward_speed = dot(body->velocity(), bus.transform().forward());
    float steer = 0;
    if (const auto* vc = bus.get_component<VehicleController>()) steer = vc->wheel_angle();
    struct WheelAt {
      Vec3 at;
      float radius;
      bool front;
    };
    std::vector<WheelAt> wheels;
    for (const auto& ch : bus.children()) {
      const std::string& tag = ch->tag();
      if (tag.size() < 5 || tag.compare(tag.size() - 5, 5, "Wheel") != 0) continue;
      float radius = 0.5f;
      if (const auto* box = ch->get_component<BoxCollider>()) radius = std::max(0.2f, box->size.z / 2);
      wheels.push_back({ch->transform().local_position(), radius, starts_with(tag, "Front")});
    }
    if (wheels.empty())
      for (float x : {-1.0f, 1.0f})
        for (float z : {l * 0.28f, -l * 0.26f}) wheels.push_back({{x * w * 0.42f, 0.5f, z}, 0.5f, z > 0});
    const float spin = motions_.spin(bus, forward_speed, dt_, wheels.front().radius);
    for (const WheelAt& wh : wheels) {
      const float d = wh.radius * 2;
      const Vec3 at{wh.at.x, wh.radius, wh.at.z};
      Mat4 hub = pose * translation(at) * rotation(Quat::axis_angle({0, 1, 0}, wh.front ? steer : 0)) *
                 rotation(Quat::axis_angle({1, 0, 0}, spin));
      Mat4 axis = rotation(Quat::axis_angle({0, 0, 1}, 90));
      add(MeshKind::Cylinder, hub * axis * scaling({d, 0.34f, d}), kTyre, VisualRole::Wheel, 1, true, player);
      add(MeshKind::Box, hub * scaling({0.36f, d * 0.55f, d * 0.18f}), kHub, VisualRole::Wheel, 1, false,
          player);
    }
    if (!out_.first_bus) {
      out_.first_bus = bus.transform().position();
      out_.first_bus_forward = bus.transform().forward();
      out_.first_bus_length = l;
    }
  }

  // A person walks with the speed its animator is given and sits once it is in the bus.
  void add_person(Object& o) {
    PersonLook look;
    if (const auto* c = o.get_component<CircleCollider>()) look.radius = c->radius;
    look.shirt = pick(kShirtColors, name_key(o));
    float speed = 0;
    if (const auto* anim = o.get_component<Animator>()) {
      speed = std::max(0.0f, anim->GetFloat("Speed"));
      look.seated = anim->GetBool("PersonInBus");
    }
    look.stride = std::clamp(speed / kFullStrideSpeed, 0.0f, 1.0f);
    look.phase = motions_.spin(o, speed, dt_, kStrideRadius) * kDegToRad;
    figures_.clear();
    person_figure(world_pose(o), look, figures_);
    for (const FigureSolid& f : figures_) add(f.mesh, f.model, f.color, VisualRole::Person);
  }

  // The driver with his hands where the IK pass put them (on the wheel's grips), and the wheel itself.
  void add_driver(const Object& o) {
    const Mat4 pose = world_pose(o);
    DriverArms arms{pose.transform_point({-0.2f, 0.1f, 0.35f}), pose.transform_point({0.2f, 0.1f, 0.35f}),
                    pose.transform_point({-0.35f, 0.1f, 0.2f}), pose.transform_point({0.35f, 0.1f, 0.2f})};
    if (const auto* anim = o.get_component<Animator>()) {
      auto goal = [&](AvatarIKGoal g, Vec3& at) {
        if (anim->ik_goal(g).position_weight > 0) at = anim->ik_goal(g).position;
      };
      auto hint = [&](AvatarIKHint h, Vec3& at) {
        if (anim->ik_hint(h).position_weight > 0) at = anim->ik_hint(h).position;
      };
      goal(AvatarIKGoal::LeftHand, arms.left_hand);
      goal(AvatarIKGoal::RightHand, arms.right_hand);
      hint(AvatarIKHint::LeftElbow, arms.left_hint);
      hint(AvatarIKHint::RightElbow, arms.right_hint);
    }
    figures_.clear();
    std::vector<FigureSolid> arm_solids;
    driver_figure(pose, arms, figures_, arm_solids);
    // The cockpit view looks out of his head: it shows his arms and the wheel, not him.
    for (const FigureSolid& f : figures_) add(f.mesh, f.model, f.color, VisualRole::Bus, 1, true, true);
    for (const FigureSolid& f : arm_solids) add(f.mesh, f.model, f.color, VisualRole::Bus);
    if (const Component* hands = hands_type_->find_on(o))
      if (const FieldInfo* field = hands_type_->field("steeringWheel")) {
        const Value v = field->get(*hands);
        if (v.is<Handle<Object>>())
          if (const Object* wheel = v.as<Handle<Object>>().get()) {
            figures_.clear();
            steering_wheel_figure(world_pose(*wheel), figures_);
            for (const FigureSolid& f : figures_) add(f.mesh, f.model, f.color, VisualRole::Bus);
          }
      }
  }

  void add_default(Object& o) {
    const Mat4 pose = world_pose(o);
    if (o.compare_tag("water")) {
      Vec3 size{20, 0, 20};
      Vec3 center{};
      if (const auto* box = o.get_component<BoxCollider>())
        size = scaled_xz(o, box->size), center = flat_center(*box);
      add(MeshKind::Plane, pose * translation(center + Vec3{0, 0.03f, 0}) * scaling({size.x, 1, size.z}),
          kWater, VisualRole::Water, 1, false);
      return;
    }
    if (const auto* area = o.get_component<NavigationArea>(); area && area->enabled()) {
      Vec3 size = scaled_xz(o, area->size);
      add(MeshKind::Plane,
          pose * translation(area->center + Vec3{0, 0.015f, 0}) * scaling({size.x, 1, size.z}), kGrass,
          VisualRole::Ground, 1, false);
    }
    for (const BoxCollider* box : o.get_components<BoxCollider>()) {
      if (!box->enabled()) continue;
      const Vec3 size = scaled_xz(o, box->size);
      const Mat4 at = pose * translation(flat_center(*box));
      const std::string& name = o.name();
      if (box->isTrigger) {
        if (starts_with(name, "Pick") || starts_with(name, "Drop"))
          add_zone(o, at, size, starts_with(name, "Pick"));
        continue;
      }
      const RigidBody* body = box->attached_body();
      if (body && !body->isStatic) {
        add_car(at, size, pick(kCarColors, name_key(o)), car_lamps(o, *body));
      } else {
        const float h = size.y > 0 ? size.y : 2;
        add(MeshKind::Box, at * translation({0, h / 2, 0}) * scaling({size.x, h, size.z}), kConcrete,
            VisualRole::Solid);
      }
    }
    for (const CircleCollider* c : o.get_components<CircleCollider>()) {
      if (!c->enabled() || c->isTrigger) continue;
      const float d = c->radius * 2 * std::fabs(o.transform().lossy_scale().x);
      add(MeshKind::Cylinder, pose * translation(flat_center(*c) + Vec3{0, 0.5f, 0}) * scaling({d, 1, d}),
          kConcrete, VisualRole::Solid);
    }
  }

  // The zone as the player sees it: where the bus's body may stand while the zone counts all four of its
  // wheels in (the trigger grown by the body's reach beyond its wheels), lit while the bus stands in it
  // the right way round, with a pad under each wheel, green when counted and red when not.
  void add_zone(const Object& zone, const Mat4& trigger, Vec3 size, bool pick_up) {
    const Vec3 base = pick_up ? Vec3{0.25f, 0.9f, 0.35f} : Vec3{1.0f, 0.62f, 0.15f};
    const ZoneWheels wheels = zone_wheels(zone, pick_up);
    const Vec3 color = wheels.armed ? base * 0.7f + Vec3{0.35f, 0.35f, 0.35f} : base;
    const float sx = size.x + reach_.left + reach_.right, sz = size.z + reach_.front + reach_.back;
    const Mat4 at =
        trigger * translation({(reach_.right - reach_.left) / 2, 0, (reach_.front - reach_.back) / 2});
    add(MeshKind::Plane, at * translation({0, 0.04f, 0}) * scaling({sx, 1, sz}), color, VisualRole::Zone,
        wheels.armed ? 0.62f : 0.4f, false);
    const float t = 0.18f;
    const Vec3 edge = wheels.armed ? Vec3{0.95f, 1, 0.95f} : base;
    for (float side : {-1.0f, 1.0f})
      add(MeshKind::Box, at * translation({side * (sx / 2 - t / 2), 0.05f, 0}) * scaling({t, 0.06f, sz}),
          edge, VisualRole::Zone, 0.9f, false);
    for (float side : {-1.0f, 1.0f})
      add(MeshKind::Box, at * translation({0, 0.05f, side * (sz / 2 - t / 2)}) * scaling({sx, 0.06f, t}),
          edge, VisualRole::Zone, 0.9f, false);
    const float arrow = std::min(sz * 0.45f, sx * 1.2f);
    add(MeshKind::Arrow, at * translation({0, 0.06f, 0}) * scaling({sx * 0.7f, 1, arrow}), {1, 1, 1},
        VisualRole::Zone, 0.75f, false);
    if (!wheels.armed || !player_) return;
    for (const auto& ch : player_->children()) {
      const std::optional<bool> in = wheels.counted(ch->tag());
      if (!in) continue;
      // Wider than the tyre and pushed outwards, so it shows beside the body from above and behind.
      const float out = ch->transform().local_position().x < 0 ? -0.35f : 0.35f;
      const Vec3 p = player_->transform().transform_point(ch->transform().local_position() + Vec3{out, 0, 0});
      const Mat4 pad = translation({p.x, 0.075f, p.z}) * rotation(player_->transform().rotation()) *
                       scaling({1.2f, 1, 1.8f});
      add(MeshKind::Plane, pad, *in ? Vec3{0.5f, 1.6f, 0.55f} : Vec3{1.6f, 0.25f, 0.2f}, VisualRole::Zone,
          0.9f, false);
    }
  }

  struct Reach {
    float front = 0, back = 0, left = 0, right = 0;
  };
  // How far the bus's body reaches beyond a zone that just counts each of its wheels in: a wheel counts
  // as soon as its collider touches the zone, so a wheel's far edge may stand on the zone's line.
  static Reach zone_reach(const Object& bus) {
    Reach r;
    const BoxCollider* body = nullptr;
    for (const BoxCollider* b : bus.get_components<BoxCollider>())
      if (!b->isTrigger) body = b;
    if (!body) return r;
    const float half_l = body->size.z / 2 + body->center.z, half_l_back = body->size.z / 2 - body->center.z;
    const float half_w = body->size.x / 2 + body->center.x, half_w_left = body->size.x / 2 - body->center.x;
    float front = 1e9f, back = 1e9f, left = 1e9f, right = 1e9f;
    bool any = false;
    for (const auto& ch : bus.children()) {
      const std::string& tag = ch->tag();
      const auto* box = ch->get_component<BoxCollider>();
      if (!box || tag.size() < 5 || tag.compare(tag.size() - 5, 5, "Wheel") != 0) continue;
      any = true;
      const Vec3 c = ch->transform().local_position() + box->center;
      // Each side's reach is set by the wheel nearest the middle on that side.
      front = std::min(front, half_l - (c.z - box->size.z / 2));
      back = std::min(back, half_l_back + (c.z + box->size.z / 2));
      right = std::min(right, half_w - (c.x - box->size.x / 2));
      left = std::min(left, half_w_left + (c.x + box->size.x / 2));
    }
    if (!any) return r;
    // Only the wheels on a side bound that side: a front wheel gives the front, a back wheel the back.
    r.front = std::max(0.0f, front), r.back = std::max(0.0f, back);
    r.left = std::max(0.0f, left), r.right = std::max(0.0f, right);
    return r;
  }

  // Whether the zone is armed (the bus in it the right way round, not yet parked) and which wheels it has
  // counted, read through the type registry.
  struct ZoneWheels {
    bool armed = false;
    bool fl = false, fr = false, bl = false, br = false;
    std::optional<bool> counted(const std::string& tag) const {
      if (tag == "FrontLeftWheel") return fl;
      if (tag == "FrontRightWheel") return fr;
      if (tag == "BackLeftWheel") return bl;
      if (tag == "BackRightWheel") return br;
      return std::nullopt;
    }
  };
  ZoneWheels zone_wheels(const Object& zone, bool pick_up) const {
    ZoneWheels z;
    const TypeInfo* type = pick_up ? pick_type_ : drop_type_;
    const Component* c = type ? type->find_on(zone) : nullptr;
    if (!c || !c->enabled()) return z;
    auto flag = [](const TypeInfo& t, const Component& on, const char* field) {
      const FieldInfo* f = t.field(field);
      if (!f) return false;
      const Value v = f->get(on);
      return v.is<bool>() && v.as<bool>();
    };
    if (pick_up) {
      // The pick-up zones share their sequencer's flag, for the current one.
      const Object* holder = zone.parent();
      const Component* stops = holder && stops_type_ ? stops_type_->find_on(*holder) : nullptr;
      if (!stops || !flag(*stops_type_, *stops, "pickParkingStart")) return z;
      const FieldInfo* index = stops_type_->field("currntParkingPointCounter");
      const Value i = index ? index->get(*stops) : Value{};
      if (!i.is<int>() || i.as<int>() < 0 || static_cast<std::size_t>(i.as<int>()) >= holder->child_count() ||
          &holder->child(static_cast<std::size_t>(i.as<int>())) != &zone)
        return z;
    } else if (!flag(*type, *c, "dropParkingStart")) {
      return z;
    }
    z.armed = true;
    z.fl = flag(*type, *c, "frontleft");
    z.fr = flag(*type, *c, "frontRight");
    z.bl = flag(*type, *c, "backLeft");
    z.br = flag(*type, *c, "backRight");
    return z;
  }

  struct Lamps {
    bool brake = false, reverse = false;
  };
  // A bus brakes on its brake or on a throttle against the way it rolls, and shows it backs up as soon
  // as it is asked to while standing.
  static Lamps bus_lamps(const Object& bus) {
    Lamps l;
    const auto* vc = bus.get_component<VehicleController>();
    if (!vc) return l;
    float roll = 0;
    if (const auto* body = bus.get_component<RigidBody>())
      roll = dot(body->velocity(), bus.transform().forward());
    const Input::Drive in = vc->input();
    l.brake = in.brake > 0.05f || (roll > kRolling && in.throttle < -0.05f) ||
              (roll < -kRolling && in.throttle > 0.05f);
    l.reverse = roll < -kRolling || (in.throttle < -0.05f && roll < kRolling);
    return l;
  }
  // A car's driver is not known: a car slowing down hard, or standing, holds its brake.
  Lamps car_lamps(Object& car, const RigidBody& body) {
    Lamps l;
    const float roll = dot(body.velocity(), car.transform().forward());
    const float change = motions_.change(car, roll, dt_);
    l.brake = std::fabs(roll) < kRolling || (roll > kRolling && change < -kSlowing);
    l.reverse = roll < -kRolling;
    return l;
  }

  void add_route(const std::vector<Vec3>& points) {
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
      Vec3 a = points[i], b = points[i + 1];
      Vec3 d = b - a;
      d.y = 0;
      const float len = d.length();
      if (len < 0.01f) continue;
      const float yaw = std::atan2(d.x, d.z) * kRadToDeg;
      // Each piece runs a little into the next so the bends have no gaps.
      const Mat4 at = translation((a + b) * 0.5f + Vec3{0, 0.05f, 0}) *
                      rotation(Quat::axis_angle({0, 1, 0}, yaw)) * scaling({0.7f, 1, len + 0.35f});
      add(MeshKind::Plane, at, kRouteHint, VisualRole::Route, 0.3f, false);
    }
  }

  void add_car(const Mat4& at, Vec3 size, Vec3 color, Lamps lamps) {
    const float h = size.y > 0 ? size.y : 1.5f;
    for (float sx : {-1.0f, 1.0f}) {
      add(MeshKind::Box,
          at * translation({sx * size.x * 0.36f, 0.25f + h * 0.3f, -size.z / 2 - 0.02f}) *
              scaling({0.32f, 0.16f, 0.04f}),
          lamps.brake ? kBrakeOn : kBrakeOff, VisualRole::Vehicle);
      add(MeshKind::Box,
          at * translation({sx * size.x * 0.18f, 0.25f + h * 0.3f, -size.z / 2 - 0.02f}) *
              scaling({0.14f, 0.12f, 0.04f}),
          lamps.reverse ? kReverseOn : kReverseOff, VisualRole::Vehicle);
    }
    add(MeshKind::Box, at * translation({0, 0.25f + h * 0.22f, 0}) * scaling({size.x, h * 0.44f, size.z}),
        color, VisualRole::Vehicle);
    add(MeshKind::Box,
        at * translation({0, 0.25f + h * 0.6f, -size.z * 0.05f}) *
            scaling({size.x * 0.86f, h * 0.36f, size.z * 0.5f}),
        kGlass, VisualRole::Vehicle);
    for (float sx : {-1.0f, 1.0f})
      for (float sz : {-1.0f, 1.0f})
        add(MeshKind::Cylinder,
            at * translation({sx * size.x * 0.42f, 0.32f, sz * size.z * 0.32f}) *
                rotation(Quat::axis_angle({0, 0, 1}, 90)) * scaling({0.64f, 0.24f, 0.64f}),
            kTyre, VisualRole::Vehicle);
  }

  SceneVisuals& out_;
  Motions& motions_;
  float dt_;
  const TypeInfo* bus_type_ = nullptr;
  const TypeInfo* hands_type_ = nullptr;
  const TypeInfo* pick_type_ = nullptr;
  const TypeInfo* drop_type_ = nullptr;
  const TypeInfo* stops_type_ = nullptr;
  const Object* player_ = nullptr;  // the driven bus, whose reach the zones are drawn with
  Reach reach_;
  std::vector<FigureSolid> figures_;
  Object* source_ = nullptr;
  bool still_ = false;
};

}  // namespace

Motions::Entry& Motions::entry(Object& o, bool& is_new) {
  // Destroyed objects' entries are dropped now and then, not on every look-up.
  if (++sweep_ > entries_.size() * 4 + 64) {
    std::erase_if(entries_, [](const Entry& e) { return !e.object; });
    sweep_ = 0;
  }
  for (Entry& e : entries_)
    if (e.object.get() == &o) {
      is_new = false;
      return e;
    }
  is_new = true;
  entries_.push_back({o.handle()});
  return entries_.back();
}

float Motions::spin(Object& o, float forward_speed, float dt, float radius) {
  bool is_new = false;
  Entry& e = entry(o, is_new);
  if (is_new) return 0;
  e.angle = std::fmod(e.angle + forward_speed * dt / std::max(radius, 0.05f) * kRadToDeg, 360.0f);
  return e.angle;
}

float Motions::ease(Object& o, float target, float rate, float dt) {
  bool is_new = false;
  Entry& e = entry(o, is_new);
  if (!e.has_eased) {
    e.has_eased = true;
    e.eased = target;
  }
  const float step = rate * std::max(dt, 0.0f);
  e.eased = std::clamp(target, e.eased - step, e.eased + step);
  return e.eased;
}

float Motions::change(Object& o, float value, float dt) {
  bool is_new = false;
  Entry& e = entry(o, is_new);
  if (e.has_value && dt > 1e-4f) {
    const float k = std::min(1.0f, dt * 8);  // an eighth of a second of smoothing: a lamp does not flicker
    e.change += ((value - e.last_value) / dt - e.change) * k;
  }
  e.has_value = true;
  e.last_value = value;
  return e.change;
}

SceneVisuals collect_scene_visuals(const World& world, Motions& motions, float dt) {
  SceneVisuals out;
  VisualItem ground;
  ground.mesh = MeshKind::Plane;
  ground.model = scaling({1200, 1, 1200});
  ground.color = kAsphalt;
  ground.role = VisualRole::Ground;
  ground.casts_shadow = false;
  ground.still = true;
  out.items.push_back(ground);
  Collector collector(out, motions, dt, world.find_with_tag("Player"));
  for (Object* root : world.roots()) collector.visit(*root, false, false);
  return out;
}

}  // namespace bl::render
