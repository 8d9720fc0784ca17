// Contact dispatch: enter once, stay every step, exit once, whatever moves the bodies.

#include <algorithm>
#include <ostream>
#include <set>

#include "physics_test_support.h"

namespace bl::test {
namespace {

using Contacts = PhysicsWorld;

// Drives colliders into, through and out of one another and checks the exact events their
// Listeners hear. Objects, boxes and bodies are set up first, then steps() runs fixed steps of
// 0.02 s, and take() returns the events as one comma-joined string and empties the list, so the
// next look shows only what came since. Overlap follows from half sizes: a 2 m zone and a 1 m box
// meet while their centres are less than 1.5 m apart. Parameterised fixtures run the same checks
// over tables of drives, switches between kinematic and dynamic, and ways of removal.
enum class Zone { Static, KinematicBody };
// The two velocity drives are set once and left to run, while the transform and move_to drives are
// given a new pose before each step. All four must pass through the same positions.
enum class Drive { DynamicVelocity, KinematicVelocity, KinematicTransform, KinematicMoveTo };

struct PassCase {
  const char* name;
  Zone zone;
  Drive drive;
  bool mover_is_trigger;
};
// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter; without
// it a failure would show the raw bytes of the struct.
void PrintTo(const PassCase& c, std::ostream* os) {
  *os << c.name;
}

// A 2 m zone at the origin; a 1 m box from x = -3.1 passes through at 0.25 m a step. Overlap runs from
// step 7 (x = -1.35) to step 18 (x = 1.4).
std::vector<std::string> expected_pass(const char* kind) {
  // One entry per step, with index 0 standing for the start, before any step has run. Steps 1 to 6
  // and 20 to 21 stay empty, so an early, late or repeated event fails the comparison too. The
  // exit falls on step 19, where x = 1.65 is past the 1.5 m reach.
  std::vector<std::string> out(22);
  out[7] = std::string(kind) + " enter";
  for (int i = 8; i <= 18; ++i) out[i] = std::string(kind) + " stay";
  out[19] = std::string(kind) + " exit";
  return out;
}

class TriggerPass : public Contacts, public ::testing::WithParamInterface<PassCase> {};

TEST_P(TriggerPass, EntersOnceStaysEveryStepExitsOnce) {
  const PassCase& c = GetParam();
  Object& zone = object("Zone", {0, 0, 0});
  box(zone, {2, 1, 2}, true);
  // Without this the zone is a collider with no body, which is what Zone::Static stands for.
  if (c.zone == Zone::KinematicBody) body(zone, true);
  auto& zone_ears = zone.add_component<Listener>();

  // Starting at -3.1 keeps every sampled position at least 0.1 m from the edges at -1.5 and 1.5.
  // From -3 the box would stand exactly on the edge at step 6, and rounding would decide when the
  // enter comes.
  Object& mover = object("Mover", {-3.1f, 0, 0});
  box(mover, {1, 1, 1}, c.mover_is_trigger);
  RigidBody& rb = body(mover, c.drive != Drive::DynamicVelocity);
  auto& mover_ears = mover.add_component<Listener>();
  constexpr float kStep = 0.25f;
  // 0.25 m in a step of 0.02 s is 12.5 m/s, the speed that matches the poses the other two drives
  // set by hand.
  if (c.drive == Drive::DynamicVelocity || c.drive == Drive::KinematicVelocity)
    rb.set_velocity({kStep / 0.02f, 0, 0});

  // The leading empty entry fills index 0, so that index i holds what was heard in step i, as in
  // expected_pass.
  std::vector<std::string> zone_seen{""}, mover_seen{""};
  for (int i = 1; i < 22; ++i) {
    Vec3 next{-3.1f + kStep * static_cast<float>(i), 0, 0};
    // The pose has to be set before steps(), since the check below expects the mover to be there
    // once this same step is over.
    if (c.drive == Drive::KinematicTransform) mover.transform().set_position(next);
    if (c.drive == Drive::KinematicMoveTo) rb.move_to(next, 0);
    steps();
    EXPECT_NEAR(mover.transform().position().x, next.x, 1e-3f) << "step " << i;
    zone_seen.push_back(zone_ears.take());
    mover_seen.push_back(mover_ears.take());
  }
  EXPECT_EQ(zone_seen, expected_pass("trigger"));
  EXPECT_EQ(mover_seen, expected_pass("trigger"));
}

// Plain Box2D makes no contact between two bodies when neither is dynamic, so the rows with a
// kinematic mover pass only if the physics module makes up for that. The two rows ending in true
// pair a trigger with a trigger. The names become part of the test names, so they must be unique
// and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Bodies, TriggerPass,
    ::testing::Values(
        PassCase{"StaticZoneDynamicBox", Zone::Static, Drive::DynamicVelocity, false},
        PassCase{"StaticZoneKinematicVelocity", Zone::Static, Drive::KinematicVelocity, false},
        PassCase{"StaticZoneKinematicByTransform", Zone::Static, Drive::KinematicTransform, false},
        PassCase{"StaticZoneKinematicMoveTo", Zone::Static, Drive::KinematicMoveTo, false},
        PassCase{"KinematicZoneKinematicTrigger", Zone::KinematicBody, Drive::KinematicTransform, true},
        PassCase{"KinematicZoneKinematicMoveTo", Zone::KinematicBody, Drive::KinematicMoveTo, false},
        PassCase{"KinematicZoneDynamicTrigger", Zone::KinematicBody, Drive::DynamicVelocity, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Contacts, StaticCollidersWithoutBodiesNeverMeet) {
  Object& zone = object("Zone", {0, 0, 0});
  box(zone, {2, 1, 2}, true);
  auto& ears = zone.add_component<Listener>();
  // The kerb lies well inside the zone, 0.5 m from its centre, yet neither has a body, so no event
  // is due.
  box(object("Kerb", {0.5f, 0, 0}));
  steps(3);
  EXPECT_EQ(ears.take(), "");
}

// A bus: one body, a body collider, and four wheel colliders on tagged children.
struct Bus {
  // These pointers own nothing: the objects belong to the world and are gone once the root is
  // destroyed. wheels keeps the order of the table in make_bus, so wheels[0] is FrontLeftWheel.
  Object* root;
  RigidBody* rb;
  std::vector<Object*> wheels;
};

Bus make_bus(PhysicsWorld& w, World& world, Vec3 at, bool kinematic) {
  Object& root = world.create_object("Bus");
  root.set_tag("Bus");
  root.transform().set_position(at);
  auto& rb = root.add_component<RigidBody>();
  rb.isKinematic = kinematic;
  rb.mass = 6000;
  auto& shell = root.add_component<BoxCollider>();
  shell.size = {2, 1, 6};
  Bus bus{&root, &rb, {}};
  const std::pair<const char*, Vec3> wheels[] = {{"FrontLeftWheel", {-1, 0, 2}},
                                                 {"FrontRightWheel", {1, 0, 2}},
                                                 {"RearLeftWheel", {-1, 0, -2}},
                                                 {"RearRightWheel", {1, 0, -2}}};
  // The wheels get colliders but no bodies of their own, so they count as parts of the root's
  // body. The offset is local to the root, which already stands at its place.
  for (const auto& [tag, offset] : wheels) {
    Object& wheel = world.create_object(tag, &root);
    wheel.set_tag(tag);
    wheel.transform().set_local_position(offset);
    wheel.add_component<CircleCollider>().radius = 0.4f;
    bus.wheels.push_back(&wheel);
  }
  (void)w;
  return bus;
}

TEST_F(Contacts, EachWheelEntersAZoneWithItsOwnTagAndTheBusHearsThemAll) {
  for (bool kinematic : {false, true}) {
    SCOPED_TRACE(kinematic ? "kinematic bus" : "dynamic bus");
    Object& stop = object("Stop", {40, 0, 0});
    box(stop, {10, 1, 10}, true);
    auto& stop_ears = stop.add_component<Listener>();
    // At z = 30 the 6 m shell reaches down to z = 27, far from the edge of the stop at z = 5, so
    // the first step must be silent.
    Bus bus = make_bus(*this, world, {40, 0, 30}, kinematic);
    auto& bus_ears = bus.root->add_component<Listener>();
    auto& wheel_ears = bus.wheels[0]->add_component<Listener>();
    steps();
    EXPECT_EQ(stop_ears.take(), "");

    bus.root->transform().set_position({40, 0, 0});  // placed at the stop
    steps();
    // The order in which the five pairs are reported is left open, so they are compared as
    // multisets. A plain set would hide a collider that entered twice.
    std::multiset<std::string> others, owns;
    for (const auto& h : stop_ears.heard) {
      EXPECT_EQ(h.what, "trigger enter");
      others.insert(h.other);
    }
    for (const auto& h : bus_ears.heard) {
      EXPECT_EQ(h.what, "trigger enter");
      EXPECT_EQ(h.other, "Stop");
      owns.insert(h.own);
    }
    const std::multiset<std::string> all{"Bus", "FrontLeftWheel", "FrontRightWheel", "RearLeftWheel",
                                         "RearRightWheel"};
    EXPECT_EQ(others, all);
    EXPECT_EQ(owns, all);
    // A listener on a wheel hears that wheel's contact alone, while the one on the root, which
    // carries the body, hears all five.
    ASSERT_EQ(wheel_ears.heard.size(), 1u);
    EXPECT_EQ(wheel_ears.heard[0].own, "FrontLeftWheel");
    // Both go before the next round, which puts a new stop and bus in the same places; the old
    // ones would add events of their own.
    world.destroy(stop);
    world.destroy(*bus.root);
    steps();
  }
}

// The switch happens between steps while the pair overlaps; it must read as one unbroken contact.
struct SwitchCase {
  const char* name;
  bool zone_is_trigger;
  // The first word of the expected events; it has to agree with zone_is_trigger.
  const char* kind;
};
void PrintTo(const SwitchCase& c, std::ostream* os) {
  *os << c.name;
}

class KinematicSwitch : public Contacts, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(KinematicSwitch, KeepsTheContact) {
  const SwitchCase& c = GetParam();
  Object& wall = object("Wall", {0, 0, 0});
  box(wall, {2, 1, 2}, c.zone_is_trigger);
  auto& wall_ears = wall.add_component<Listener>();
  // The faces would just touch at x = -1.5, so the crate starts 0.05 m inside the wall and the
  // contact begins at once.
  Object& crate = object("Crate", {-1.45f, 0, 0});
  box(crate);
  RigidBody& rb = body(crate);
  auto& ears = crate.add_component<Listener>();

  // The push is given again before each step, so that the crate keeps leaning on the wall. In the
  // solid case the solver works to undo the overlap, and the contact could otherwise lapse for
  // reasons unrelated to the switch.
  auto push = [&] { rb.add_force({20, 0, 0}); };
  for (int i = 0; i < 10; ++i) {
    push();
    steps();
  }
  // One enter in ten steps shows that the contact was steady before the first switch. Both lists
  // are then emptied, so the loop below sees its own events alone.
  ASSERT_EQ(ears.count(std::string(c.kind) + " enter"), 1);
  ears.take();
  wall_ears.take();

  // Each direction is switched twice. If a switch remade the contact, an exit or a second enter
  // would appear in the string of one of the three steps that follow, and the comparison with a
  // lone stay would fail.
  for (bool kinematic : {true, false, true, false}) {
    rb.set_kinematic(kinematic);
    EXPECT_EQ(rb.is_kinematic(), kinematic);
    for (int i = 0; i < 3; ++i) {
      push();
      steps();
      std::string stay = std::string(c.kind) + " stay";
      EXPECT_EQ(ears.take(), stay) << (kinematic ? "kinematic" : "dynamic") << " step " << i;
      EXPECT_EQ(wall_ears.take(), stay);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Pairs, KinematicSwitch,
                         ::testing::Values(SwitchCase{"Trigger", true, "trigger"},
                                           SwitchCase{"Solid", false, "collision"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Contacts, ABodyReparentedUnderAMovingBodyKeepsItsContacts) {
  for (bool dynamic_bus : {false, true}) {
    SCOPED_TRACE(dynamic_bus ? "dynamic bus" : "kinematic bus");
    Object& bus = object("Bus", {0, 0, 0});
    RigidBody& bus_rb = body(bus, !dynamic_bus);
    // The zone is a trigger on the bus's own body, and the passenger inside it has a body too, so
    // the pair is between two bodies even after the passenger becomes a child.
    box(bus, {3, 1, 8}, true);
    auto& bus_ears = bus.add_component<Listener>();
    Object& rider = object("Passenger", {0.5f, 0, 1});
    RigidBody& rider_rb = body(rider, true);
    box(rider, {0.5f, 1, 0.5f});
    auto& rider_ears = rider.add_component<Listener>();
    steps();
    ASSERT_EQ(rider_ears.take(), "trigger enter");
    ASSERT_EQ(bus_ears.take(), "trigger enter");

    // Reparenting keeps the world pose: the passenger stays at z = 1 and from there travels with
    // the bus. Nothing sets its own velocity.
    rider.set_parent(&bus);
    bus_rb.set_velocity({0, 0, 5});
    for (int i = 0; i < 50; ++i) {
      steps();
      ASSERT_EQ(rider_ears.take(), "trigger stay") << "step " << i;
      ASSERT_EQ(bus_ears.take(), "trigger stay") << "step " << i;
    }
    // The passenger rode along, and physics saw it move.
    EXPECT_NEAR(bus.transform().position().z, 5.0f, 1e-2f);
    // 50 steps of 0.02 s at 5 m/s carry the bus 5 m, and the passenger from z = 1 to z = 6. Its
    // body must also report the 5 m/s it was carried at.
    EXPECT_NEAR(rider.transform().position().z, 6.0f, 1e-2f);
    EXPECT_NEAR(rider_rb.velocity().z, 5.0f, 1e-2f);
    // The collider stays with the nearest body, its own. Were it handed to the bus, zone and
    // passenger would share one body, and Box2D makes no contacts within a body.
    EXPECT_EQ(rider.get_component<Collider>()->attached_body(), &rider_rb);
    world.destroy(bus);
    steps();
  }
}

TEST_F(Contacts, NothingHappensAtTimeScaleZero) {
  Object& zone = object("Zone", {0, 0, 0});
  box(zone, {2, 1, 2}, true);
  auto& ears = zone.add_component<Listener>();
  Object& crate = object("Crate", {0, 0, 0});
  box(crate);
  body(crate).set_velocity({0, 0, 1});
  steps();
  ASSERT_EQ(ears.take(), "trigger enter");

  world.clock().set_time_scale(0);
  float z = crate.transform().position().z;
  // Frames go by but physics stands still: no stays are repeated and the crate, which has a
  // velocity, keeps exactly its old z. The contact is not forgotten, as the first step afterwards
  // brings a stay and not a new enter.
  world.step_frames(30);
  EXPECT_EQ(ears.take(), "");
  EXPECT_EQ(crate.transform().position().z, z);

  world.clock().set_time_scale(1);
  steps();
  EXPECT_EQ(ears.take(), "trigger stay");
}

TEST_F(Contacts, SolidEnterAndExitBetweenDynamicAndKinematic) {
  Object& post = object("Post", {0, 0, 0});
  box(post);
  RigidBody& post_rb = body(post, true);
  auto& post_ears = post.add_component<Listener>();
  Object& crate = object("Crate", {-3, 0, 0});
  box(crate);
  RigidBody& rb = body(crate);
  auto& ears = crate.add_component<Listener>();
  rb.set_velocity({5, 0, 0});

  // The faces are 2 m apart and close by 0.1 m a step, so they meet after about 20 steps; the
  // limit of 30 ends the loop if they never do.
  for (int i = 0; i < 30 && ears.heard.empty(); ++i) steps();
  ASSERT_EQ(ears.take(), "collision enter");
  ASSERT_EQ(post_ears.heard.size(), 1u);
  // This refers to an entry of the listener's list, so it must be read before post_ears.take()
  // empties that list.
  const Heard& h = post_ears.heard[0];
  EXPECT_EQ(h.what, "collision enter");
  EXPECT_EQ(h.other, "Crate");
  // Seen from the post: the crate came from -x, so the normal points away from it, and it closed at 5 m/s.
  EXPECT_NEAR(h.contact.normal.x, 1.0f, 1e-3f);
  // This is the listener's own velocity less the other's: 0 - 5 = -5 along x.
  EXPECT_NEAR(h.contact.relative_velocity.x, -5.0f, 0.1f);
  EXPECT_NEAR(h.contact.point.x, -0.5f, 0.05f);
  post_ears.take();

  steps();
  EXPECT_EQ(ears.take(), "collision stay");
  // The post drives off sideways; the crate stays behind. Stays until it is clear, then one exit.
  post_rb.set_velocity({0, 0, 10});
  std::vector<std::string> heard;
  for (int i = 0; i < 20; ++i) {
    steps();
    heard.push_back(ears.take());
  }
  auto exit = std::find(heard.begin(), heard.end(), "collision exit");
  // Must stop the test here if there was no exit, because exit + 1 below would run past the end.
  ASSERT_NE(exit, heard.end());
  EXPECT_TRUE(std::all_of(heard.begin(), exit, [](const auto& h) { return h == "collision stay"; }));
  EXPECT_TRUE(std::all_of(exit + 1, heard.end(), [](const auto& h) { return h.empty(); }));
  EXPECT_EQ(post_ears.count("collision exit"), 1);
  // The crate rests where it was stopped: the post's face at -0.5 less the crate's own half size
  // of 0.5.
  EXPECT_NEAR(crate.transform().position().x, -1.0f, 0.05f);
}

enum class Removal { DestroyCollider, DestroyObject, DisableCollider, DeactivateObject };

struct RemovalCase {
  const char* name;
  Removal removal;
};
void PrintTo(const RemovalCase& c, std::ostream* os) {
  *os << c.name;
}

class RemovedMidContact : public Contacts, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(RemovedMidContact, EndsWithOneExit) {
  Object& zone = object("Zone", {0, 0, 0});
  box(zone, {2, 1, 2}, true);
  auto& ears = zone.add_component<Listener>();
  Object& crate = object("Crate", {0, 0, 0});
  BoxCollider& col = box(crate);
  body(crate, true);
  // The first step brings the enter and the second a stay, so the removal below strikes a contact
  // that is well under way.
  steps(2);
  ASSERT_EQ(ears.take(), "trigger enter,trigger stay");

  switch (GetParam().removal) {
    case Removal::DestroyCollider:
      world.destroy(col);
      break;
    case Removal::DestroyObject:
      world.destroy(crate);
      break;
    case Removal::DisableCollider:
      col.set_enabled(false);
      break;
    case Removal::DeactivateObject:
      crate.set_active(false);
      break;
  }
  // Three steps rather than one, so that an exit given twice, or a stay after it, would show in
  // the string.
  steps(3);
  EXPECT_EQ(ears.take(), "trigger exit");
}

INSTANTIATE_TEST_SUITE_P(Ways, RemovedMidContact,
                         ::testing::Values(RemovalCase{"DestroyCollider", Removal::DestroyCollider},
                                           RemovalCase{"DestroyObject", Removal::DestroyObject},
                                           RemovalCase{"DisableCollider", Removal::DisableCollider},
                                           RemovalCase{"DeactivateObject", Removal::DeactivateObject}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Contacts, ColliderDestroyedByAHookMidDispatchGetsOneExitAndNoMoreEvents) {
  Object& zone = object("Zone", {0, 0, 0});
  box(zone, {4, 1, 4}, true);
  auto& ears = zone.add_component<Listener>();
  Object& first = object("First", {0, 0, 0});
  box(first);
  body(first, true);
  Object& second = object("Second", {1, 0, 0});
  BoxCollider& doomed = box(second);
  body(second, true);
  steps();
  ASSERT_EQ(ears.take(), "trigger enter,trigger enter");

  // On the first pair's stay, the second collider goes, before its own stay is delivered.
  ears.react = [&](const Heard& h) {
    if (h.other == "First") {
      // The collider is disabled and then its object destroyed, both from inside the dispatch. Two
      // removals must still lead to a single exit, delivered in this same step in place of the
      // stay.
      doomed.set_enabled(false);
      world.destroy(second);
    }
  };
  steps();
  // The hook has to go before the next step: another stay from First would call it again, and it
  // would use doomed and second after they were destroyed.
  ears.react = nullptr;
  std::vector<std::string> seen;
  // take() gives the kinds of event alone, so the list is read directly here to tell which object
  // each one came from.
  for (const auto& h : ears.heard) seen.push_back(h.what + " " + h.other);
  EXPECT_EQ(seen, (std::vector<std::string>{"trigger stay First", "trigger exit Second"}));
  ears.take();
  steps(2);
  EXPECT_EQ(ears.take(), "trigger stay,trigger stay");
}

TEST_F(Contacts, AStaticZoneMovedOntoABodyDetectsIt) {
  Object& zone = object("Zone", {10, 0, 0});
  box(zone, {2, 1, 2}, true);
  auto& ears = zone.add_component<Listener>();
  Object& crate = object("Crate", {0, 0, 0});
  box(crate);
  body(crate, true);
  steps();
  EXPECT_EQ(ears.take(), "");
  // Only the zone's transform changes and the crate never moves, so the overlap has to be noticed
  // from the side that has no body.
  zone.transform().set_position({0.5f, 0, 0});
  steps();
  EXPECT_EQ(ears.take(), "trigger enter");
}

// Zones made before and after the mover, among few or many other still colliders: however the pairs are
// looked for, each zone hears one enter, a stay on each step of overlap, one exit.
TEST_F(Contacts, EveryZoneOfAStreetHearsAPassOnce) {
  for (int kerbs : {0, 12}) {
    SCOPED_TRACE(std::to_string(kerbs) + " kerbs");
    // A new world for each round, so that the number of colliders is just the four zones, the
    // mover and the kerbs.
    World street;
    install_physics(street);
    auto zone_at = [&](float x) -> Listener& {
      Object& z = street.create_object("Zone");
      z.transform().set_position({x, 0, 0});
      auto& b = z.add_component<BoxCollider>();
      b.size = {2, 1, 2};
      b.isTrigger = true;
      return z.add_component<Listener>();
    };
    Listener* ears[4];
    // The array is ordered by x and not by creation: zones 0 and 2 exist before the mover, 1 and 3
    // come after it.
    ears[0] = &zone_at(-9);
    ears[2] = &zone_at(3);
    Object& mover = street.create_object("Mover");
    mover.transform().set_position({-14.2f, 0, 0});
    mover.add_component<BoxCollider>();
    mover.add_component<RigidBody>().isKinematic = true;
    ears[1] = &zone_at(-3);
    ears[3] = &zone_at(9);
    for (int i = 0; i < kerbs; ++i) {
      Object& k = street.create_object("Kerb");
      // At z = 50 the kerbs are out of the mover's way and add nothing but their number.
      k.transform().set_position({static_cast<float>(i) * 3, 0, 50});
      k.add_component<BoxCollider>();
    }
    for (int i = 1; i <= 56; ++i) {
      mover.transform().set_position({-14.2f + 0.5f * static_cast<float>(i), 0, 0});
      street.step(kFixedStepFlicks);
    }
    // For the zone at -9 the mover is within 1.5 m from step 8 (x = -10.2) to step 13 (x = -7.7):
    // one enter and five stays, then the exit at step 14. The zones are 6 m or 12 whole steps
    // apart, so the same string fits all four.
    const std::string pass =
        "trigger enter,trigger stay,trigger stay,trigger stay,trigger stay,trigger stay,"
        "trigger exit";
    for (Listener* e : ears) EXPECT_EQ(e->take(), pass);
  }
}

TEST_F(Contacts, AStaticZoneResizedOrCarriedByItsParentDetectsABody) {
  Object& crate = object("Crate", {0, 0, 0});
  box(crate);
  body(crate, true);
  Object& grown = object("Grown", {10, 0, 0});
  BoxCollider& grown_box = box(grown, {2, 1, 2}, true);
  auto& grown_ears = grown.add_component<Listener>();
  Object& stop = object("Stop", {0, 0, -10});
  // The position is in world space despite the parent, so Carried sits right on Stop and goes
  // wherever Stop is put.
  Object& carried = object("Carried", {0, 0, -10}, &stop);
  box(carried, {2, 1, 2}, true);
  auto& carried_ears = carried.add_component<Listener>();
  steps(2);
  EXPECT_EQ(grown_ears.take(), "");
  EXPECT_EQ(carried_ears.take(), "");

  // A 30 m box centred at x = 10 reaches from -5 to 25 and so covers the crate at the origin. It
  // covers Carried as well, but neither of those has a body, so one enter is all it hears.
  grown_box.size = {30, 1, 30};
  stop.transform().set_position({0.5f, 0, 0});
  steps();
  EXPECT_EQ(grown_ears.take(), "trigger enter");
  EXPECT_EQ(carried_ears.take(), "trigger enter");
  grown_box.size = {2, 1, 2};
  steps();
  EXPECT_EQ(grown_ears.take(), "trigger exit");
}

TEST_F(Contacts, AColliderTakesToABodyAddedAboveIt) {
  Object& zone = object("Zone", {0, 0, 0});
  box(zone, {2, 1, 2}, true);
  auto& ears = zone.add_component<Listener>();
  Object& cart = object("Cart", {5, 0, 0});
  box(object("Panel", {5, 0, 0}, &cart));
  steps();
  cart.transform().set_position({0.5f, 0, 0});
  steps();
  EXPECT_EQ(ears.take(), "");  // still colliders never meet
  // Nothing moves in this step. The panel's collider passes from still to part of the cart's new
  // kinematic body, and that alone makes the overlap count.
  body(cart, true);
  steps();
  EXPECT_EQ(ears.take(), "trigger enter");
}

}  // namespace
}  // namespace bl::test
