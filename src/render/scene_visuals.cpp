// The one place that turns scene data into drawn solids. What an object looks like is its Shapes' (their
// kinds, roles, sizes and colours) read with the components that move it (bodies, animators, the vehicle,
// the stop zones' flags); an object without a Shape shows its solid colliders as plain blocks. Nothing here
// goes by an object's name or tag.

#include "render/scene_visuals.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/animation/animator.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"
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
// The plain under everything lies this far below the ground's level, beneath the water's floor too.
constexpr float kGroundBelowCity = 1;
constexpr Vec3 kGlass{0.13f, 0.18f, 0.26f};
constexpr Vec3 kTyre{0.08f, 0.08f, 0.09f};
constexpr Vec3 kHub{0.65f, 0.66f, 0.7f};
constexpr Vec3 kConcrete = palette::kPaving.vec3();
// Lamps. A lit one is over-bright, so the lit shader saturates it and it reads as a lamp in sun or shade.
constexpr Vec3 kBrakeOn{2.6f, 0.3f, 0.22f}, kBrakeOff{0.5f, 0.07f, 0.06f};
constexpr Vec3 kReverseOn{2.4f, 2.4f, 2.2f}, kReverseOff{0.5f, 0.52f, 0.55f};
constexpr float kRolling = 0.3f;  // m/s: slower is standing
constexpr float kSlowing = 1.0f;  // m/s², a car slowing harder than this is braking

constexpr float kDoorSpeed = 2.0f;        // of the door's opening, a second: half a second to open
constexpr float kFullStrideSpeed = 1.4f;  // m/s a person walks at with full strides
constexpr float kStrideRadius = 0.22f;    // one walk cycle, about 1.4 m, as a turn of this radius

// The object's Shape of that role, if it has an enabled one.
const Shape* shape_with(const Object& o, ShapeRole role) {
  for (const Shape* s : o.get_components<Shape>())
    if (s->enabled() && s->role == role) return s;
  return nullptr;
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
    bool bus_here = false, shaped = false;
    for (const Shape* shape : o.get_components<Shape>()) {
      if (!shape->enabled()) continue;
      shaped = true;
      switch (shape->role) {
        case ShapeRole::Solid:
          add_shape(o, *shape);
          break;
        case ShapeRole::Bus:
          if (in_bus) break;  // a bus on a bus is the same bus
          add_bus(o, *shape);
          bus_here = true;
          break;
        case ShapeRole::Driver:
          add_driver(o);
          break;
        case ShapeRole::SteeringWheel:
          figures_.clear();
          steering_wheel_figure(world_pose(o), figures_);
          for (const FigureSolid& f : figures_) add(f.mesh, f.model, f.color, VisualRole::Bus);
          break;
        case ShapeRole::Car:
          add_car(o, *shape);
          break;
        case ShapeRole::Person:
          add_person(o, *shape);
          break;
        case ShapeRole::Zone:
          add_zone(o, *shape);
          break;
        case ShapeRole::Route:
          // The level's route is a hint on the road; the walkers' and the traffic's paths have no Shape.
          if (const auto* path = o.get_component<PathContainer>(); path && path->enabled())
            add_route(path->positions(), shape->color);
          break;
        case ShapeRole::Windows:
        case ShapeRole::Lamp:
        case ShapeRole::Shelter:
        case ShapeRole::Sign:
          add_furniture(o, *shape);
          break;
        case ShapeRole::Wheel:
        case ShapeRole::Door:
          break;  // drawn by their bus
      }
    }
    if (!shaped && !in_bus) add_default(o);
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
      case ShapeKind::Arrow:
        mesh = MeshKind::Arrow;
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

  void add_bus(Object& bus, const Shape& look) {
    // The driven bus is the game's "Player": the cockpit view leaves its body out.
    const bool player = bus.compare_tag("Player");
    const Vec3 size = look.size;
    const float w = size.x, l = size.z, clearance = 0.35f, h = std::max(1.0f, size.y - clearance);
    const Vec3 livery = look.color;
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
    for (const auto& ch : bus.children()) {
      if (!ch->active_self() || !shape_with(*ch, ShapeRole::Door)) continue;
      door_z = ch->transform().local_position().z;
      if (const auto* anim = ch->get_component<Animator>())
        open = motions_.ease(*ch, anim->GetBool("OpenDoor") ? 1.0f : 0.0f, kDoorSpeed, dt_);
      break;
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
      const Shape* wheel = ch->active_self() ? shape_with(*ch, ShapeRole::Wheel) : nullptr;
      if (!wheel) continue;
      const Vec3 at = ch->transform().local_position();
      wheels.push_back({at, std::max(0.2f, wheel->size.z / 2), at.z > 0});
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
  void add_person(Object& o, const Shape& shape) {
    PersonLook look;
    if (const auto* c = o.get_component<CircleCollider>()) look.radius = c->radius;
    look.shirt = shape.color;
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
  }

  // The city's furniture: several solids from one Shape, in its object's frame.
  void add_furniture(const Object& o, const Shape& s) {
    const Mat4 frame = world_matrix(o);
    auto part = [&](Vec3 at, Vec3 size, Vec3 color, bool shadow = true) {
      add(MeshKind::Box, frame * translation(at) * scaling(size), color, VisualRole::Solid, 1, shadow);
    };
    const Vec3 c = s.center, pole = palette::kPole.vec3();
    switch (s.role) {
      case ShapeRole::Windows: {
        // Which floors are lit goes by where the block stands, so it is the same on every run.
        const Vec3 p = o.transform().position();
        std::uint32_t seed = static_cast<std::uint32_t>(std::lround(p.x * 10)) * 73856093u ^
                             static_cast<std::uint32_t>(std::lround(p.z * 10)) * 19349663u;
        const float bottom = c.y - s.size.y / 2, top = c.y + s.size.y / 2;
        for (float y = bottom + 3.2f; y + 1.3f < top - 1; y += 3.6f) {
          seed = seed * 1664525u + 1013904223u;
          const bool lit = (seed >> 16) % 100 < 38;
          part({c.x, y + 0.65f, c.z}, {s.size.x + 0.1f, 1.3f, s.size.z + 0.1f},
               lit ? s.color : palette::kWindowDark.vec3(), false);
        }
        break;
      }
      case ShapeRole::Lamp: {
        const float h = s.size.y, reach = s.size.x;
        part({c.x, c.y + h / 2, c.z}, {0.16f, h, 0.16f}, pole);
        part({c.x + reach / 2, c.y + h, c.z}, {std::fabs(reach) + 0.1f, 0.1f, 0.1f}, pole);
        part({c.x + reach * 0.9f, c.y + h - 0.07f, c.z}, {0.5f, 0.14f, 0.28f}, s.color, false);
        break;
      }
      case ShapeRole::Shelter: {
        const Vec3 roof = palette::kShelterRoof.vec3(), glass = palette::kShelterGlass.vec3();
        part(c + Vec3{0, 2.6f, 0}, {2.1f, 0.12f, 6}, roof);
        part(c + Vec3{0.75f, 1.35f, 0}, {0.08f, 2.2f, 6}, glass);
        for (float z : {-2.9f, 2.9f}) part(c + Vec3{-0.9f, 1.28f, z}, {0.1f, 2.55f, 0.1f}, pole);
        part(c + Vec3{0.58f, 0.23f, 0}, {0.3f, 0.45f, 2.4f}, roof);
        part(c + Vec3{-0.95f, 1.45f, 3.6f}, {0.08f, 2.9f, 0.08f}, pole);
        part(c + Vec3{-0.95f, 2.75f, 3.6f}, {0.06f, 0.55f, 0.55f}, s.color);
        break;
      }
      case ShapeRole::Sign:
        part(c + Vec3{0, 1.6f, 0}, {0.1f, 3.2f, 0.1f}, pole);
        part(c + Vec3{0, 3.0f, 0}, {1.3f, 0.3f, 0.05f}, s.color);
        part(c + Vec3{0, 2.62f, 0}, {0.05f, 0.3f, 1.3f}, s.color);
        break;
      default:
        break;
    }
  }

  // No Shape: the solid colliders as plain blocks (a moving one rides along), and a navigation area as
  // its lawn.
  void add_default(Object& o) {
    const Mat4 pose = world_pose(o);
    if (const auto* area = o.get_component<NavigationArea>(); area && area->enabled()) {
      Vec3 size = scaled_xz(o, area->size);
      add(MeshKind::Plane,
          pose * translation(area->center + Vec3{0, 0.015f, 0}) * scaling({size.x, 1, size.z}), kGrass,
          VisualRole::Ground, 1, false);
    }
    for (const BoxCollider* box : o.get_components<BoxCollider>()) {
      if (!box->enabled() || box->isTrigger) continue;
      const Vec3 size = scaled_xz(o, box->size);
      const RigidBody* body = box->attached_body();
      const float h = size.y > 0 ? size.y : 2;
      add(MeshKind::Box,
          pose * translation(flat_center(*box) + Vec3{0, h / 2, 0}) * scaling({size.x, h, size.z}), kConcrete,
          body && !body->isStatic ? VisualRole::Vehicle : VisualRole::Solid);
    }
    for (const CircleCollider* c : o.get_components<CircleCollider>()) {
      if (!c->enabled() || c->isTrigger) continue;
      const float d = c->radius * 2 * std::fabs(o.transform().lossy_scale().x);
      add(MeshKind::Cylinder, pose * translation(flat_center(*c) + Vec3{0, 0.5f, 0}) * scaling({d, 1, d}),
          kConcrete, VisualRole::Solid);
    }
  }

  // The zone as the player sees it: where the bus's body may stand while the zone counts all four of its
  // wheels in (its trigger grown by the body's reach beyond its wheels), lit while the bus stands in it
  // the right way round, with a pad under each wheel, green when counted and red when not.
  void add_zone(const Object& zone, const Shape& look) {
    const BoxCollider* box = nullptr;
    for (const BoxCollider* b : zone.get_components<BoxCollider>())
      if (b->enabled() && b->isTrigger) box = b;
    if (!box) return;
    const Vec3 size = scaled_xz(zone, box->size);
    const Mat4 trigger = world_pose(zone) * translation(flat_center(*box));
    const Vec3 base = look.color;
    const ZoneWheels wheels = zone_wheels(zone);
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
      if (!ch->active_self() || !shape_with(*ch, ShapeRole::Wheel)) continue;
      const std::optional<bool> in = wheels.counted(ch->transform().local_position());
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
      const auto* box = ch->get_component<BoxCollider>();
      if (!box || !ch->active_self() || !shape_with(*ch, ShapeRole::Wheel)) continue;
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
  // counted, read through the type registry from its pick-up or drop-off component.
  struct ZoneWheels {
    bool armed = false;
    bool fl = false, fr = false, bl = false, br = false;
    // A wheel's flag by where it sits on the bus: front is +z, left is -x.
    std::optional<bool> counted(Vec3 at) const {
      if (at.x == 0 || at.z == 0) return std::nullopt;
      return at.z > 0 ? (at.x < 0 ? fl : fr) : (at.x < 0 ? bl : br);
    }
  };
  ZoneWheels zone_wheels(const Object& zone) const {
    ZoneWheels z;
    const Component* pick = pick_type_ ? pick_type_->find_on(zone) : nullptr;
    const bool pick_up = pick != nullptr;
    const TypeInfo* type = pick_up ? pick_type_ : drop_type_;
    const Component* c = pick_up ? pick : type ? type->find_on(zone) : nullptr;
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

  void add_route(const std::vector<Vec3>& points, Vec3 color) {
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
      Vec3 a = points[i], b = points[i + 1];
      Vec3 d = b - a;
      d.y = 0;
      const float len = d.length();
      if (len < 0.01f) continue;
      const float yaw = yaw_of(d);
      // Each piece runs a little into the next so the bends have no gaps.
      const Mat4 at = translation((a + b) * 0.5f + Vec3{0, 0.05f, 0}) *
                      rotation(Quat::axis_angle({0, 1, 0}, yaw)) * scaling({0.7f, 1, len + 0.35f});
      add(MeshKind::Plane, at, color, VisualRole::Route, 0.3f, false);
    }
  }

  void add_car(Object& car, const Shape& look) {
    Lamps lamps;
    if (const auto* body = car.get_component<RigidBody>()) lamps = car_lamps(car, *body);
    const Mat4 at = world_pose(car) * translation({look.center.x, 0, look.center.z});
    const Vec3 size = scaled_xz(car, look.size), color = look.color;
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

SceneBackdrop::SceneBackdrop() = default;
SceneBackdrop::~SceneBackdrop() = default;

Result<SceneBackdrop::Made> SceneBackdrop::make(const std::filesystem::path& file, Vec3 focus) {
  Result<SceneRoots> roots = load_scene_file(file);
  if (!roots.ok()) return roots.error();
  SceneVisuals visuals;
  Motions still;
  Collector collector(visuals, still, 0, nullptr);
  for (const auto& root : roots.value()) collector.visit(*root, false, false);
  Made made;
  const Mat4 shift = translation(Vec3{0, 0, 0} - focus);
  for (VisualItem& i : visuals.items) {
    if (!i.still) continue;  // a backdrop holds still
    i.model = shift * i.model;
    i.source = nullptr;  // the tree goes; nothing of it ever moves
    made.items.push_back(i);
  }
  made.lowered = focus.y;
  return made;
}

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
// A browser build without threads reads it when it is taken.
SceneBackdrop::Making::Making(std::filesystem::path file, Vec3 focus)
    : file_(std::move(file)), focus_(focus) {}

SceneBackdrop::Making::~Making() = default;

Result<SceneBackdrop::Made> SceneBackdrop::Making::take() {
  return make(file_, focus_);
}
#else
SceneBackdrop::Making::Making(std::filesystem::path file, Vec3 focus)
    : thread_([this, file = std::move(file), focus] {
        Result<Made> made = make(file, focus);
        if (made.ok())
          made_ = std::move(made).value();
        else
          error_ = made.error();
      }) {}

SceneBackdrop::Making::~Making() {
  if (thread_.joinable()) thread_.join();
}

Result<SceneBackdrop::Made> SceneBackdrop::Making::take() {
  if (thread_.joinable()) thread_.join();
  if (error_) return *error_;
  return std::move(made_);
}
#endif

Result<void> SceneBackdrop::load(const std::filesystem::path& file, Vec3 focus) {
  making_.reset();
  made_ = {};
  Result<Made> made = make(file, focus);
  if (!made.ok()) return std::move(made).error();
  made_ = std::move(made).value();
  return {};
}

void SceneBackdrop::take(std::unique_ptr<Making> making, std::function<void(const Error&)> on_failure) {
  made_ = {};
  making_ = std::move(making);
  on_failure_ = std::move(on_failure);
}

void SceneBackdrop::settle() const {
  if (!making_) return;
  Result<Made> made = making_->take();
  making_.reset();
  if (made.ok()) {
    made_ = std::move(made).value();
  } else if (on_failure_) {
    on_failure_(made.error());
  }
  on_failure_ = nullptr;
}

const std::vector<VisualItem>& SceneBackdrop::items() const {
  settle();
  return made_.items;
}

float SceneBackdrop::lowered() const {
  settle();
  return made_.lowered;
}

SceneVisuals collect_scene_visuals(const World& world, Motions& motions, float dt) {
  SceneVisuals out;
  VisualItem ground;
  ground.mesh = MeshKind::Plane;
  // Under the city's own land, not level with it: two planes at one height are a tie that the depth
  // buffer settles at random far off, and the plain's asphalt showed through the land as a dark band.
  ground.model = translation({0, -kGroundBelowCity, 0}) * scaling({1200, 1, 1200});
  ground.color = kAsphalt;
  ground.role = VisualRole::Ground;
  ground.casts_shadow = false;
  ground.still = true;
  out.items.push_back(ground);
  const Object* player = world.find_with_tag("Player");
  Collector collector(out, motions, dt, player);
  for (Object* root : world.roots()) collector.visit(*root, false, false);
  if (!player)
    if (const SceneBackdrop* backdrop = world.find_state<SceneBackdrop>();
        backdrop && !backdrop->items().empty()) {
      out.items.front().model = translation({0, -backdrop->lowered(), 0}) * out.items.front().model;
      out.items.insert(out.items.end(), backdrop->items().begin(), backdrop->items().end());
    }
  return out;
}

}  // namespace bl::render
