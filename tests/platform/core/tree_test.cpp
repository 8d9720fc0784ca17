/*
 * Checks the object tree from two sides: what searches by tag, name and path return, and how
 * position, rotation, scale and activity pass from parents to children. Most tests build a small
 * tree, change something above or around an object, and read the result at the object below. The
 * expected positions rest on one convention, that a yaw of 90 degrees turns +z to +x and +x to -z.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/world.h"

namespace bl {
namespace {

using ::testing::ElementsAre;

// Turns pointers into names, so a failed match prints a readable order.
std::vector<std::string> names(const std::vector<Object*>& objects) {
  std::vector<std::string> out;
  for (Object* o : objects) out.push_back(o->name());
  return out;
}

TEST(Find, ByTagIsActiveOnlyInHierarchyOrderWithPersistentObjectsFirst) {
  World w;
  Object& a = w.create_object("A");
  a.set_tag("T");
  Object& a1 = a.create_child("A1");
  a1.set_tag("T");
  a1.create_child("A1x").set_tag("T");
  a.create_child("A2").set_tag("T");
  Object& hidden = a.create_child("Hidden");
  hidden.set_tag("T");
  hidden.set_active(false);
  Object& keep = w.create_object("Keep");
  keep.set_tag("T");
  w.set_persistent(keep);
  w.create_object("Z").set_tag("T");

  // Parents come before their children, and siblings in order of creation. Keep leads because it
  // is persistent, though it was created after A, and Hidden is left out as inactive.
  EXPECT_THAT(names(w.find_all_with_tag("T")), ElementsAre("Keep", "A", "A1", "A1x", "A2", "Z"));
  EXPECT_EQ(w.find_with_tag("T"), &keep);
  EXPECT_EQ(w.find_with_tag("nothing"), nullptr);
}

TEST(Find, ByNameAndPath) {
  World w;
  Object& bus = w.create_object("Bus");
  Object& door = bus.create_child("door");
  Object& other = w.create_object("Depot").create_child("door");
  Object& hidden = bus.create_child("hidden");
  hidden.set_active(false);

  EXPECT_EQ(w.find("Bus"), &bus);
  EXPECT_EQ(w.find("Bus/door"), &door);
  EXPECT_EQ(w.find("/Bus/door"), &door);
  EXPECT_EQ(w.find("Depot/door"), &other);
  EXPECT_EQ(w.find("door"), &door);  // the first in tree order
  EXPECT_EQ(w.find("hidden"), nullptr);
  // A leading slash ties the path to a root, and neither door is one; without the slash the same
  // name was found at depth.
  EXPECT_EQ(w.find("/door"), nullptr);
  EXPECT_EQ(w.find(""), nullptr);
  // A child lookup from an object sees inactive children too.
  EXPECT_EQ(bus.find_child("hidden"), &hidden);
  EXPECT_EQ(w.find("Depot")->find_child("door"), &other);
  EXPECT_EQ(other.path(), "Depot/door");
}

// The tolerance absorbs the float rounding of the quaternion turns.
void expect_near(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// A search kept from an earlier frame is reused while the tree version stays: every change a search by
// tag, activity or component could see must move it, and frames that change nothing must not.
TEST(Find, TheTreeVersionMovesWithEveryChangeASearchCouldSee) {
  World w;
  Object& a = w.create_object("A");
  // Starts below A, so that the later move to the roots is a real change.
  Object& b = w.create_object("B", &a);
  struct Quiet : Component {};
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  // The cases run in order on the same object and build on each other: switching on needs the
  // switch-off before it, and destruction comes last because the others still use b.
  const std::vector<Case> cases = {
      {"a tag", [&] { b.set_tag("Civilian"); }},
      {"another tag", [&] { b.set_tag("Passangers"); }},
      {"switched off", [&] { b.set_active(false); }},
      {"switched on", [&] { b.set_active(true); }},
      {"a new child", [&] { w.create_object("C", &b); }},
      {"a new component", [&] { b.add_component<Quiet>(); }},
      {"moved to the roots", [&] { b.set_parent(nullptr); }},
      {"destroyed", [&] { w.destroy(b); }},
  };
  for (const Case& c : cases) {
    // Lets the work left by the previous case finish first, so that the next step is a frame in
    // which nothing changed.
    w.step();
    const std::uint64_t before = w.tree_version();
    w.step();
    EXPECT_EQ(w.tree_version(), before) << "a frame with nothing changed, before " << c.what;
    c.change();
    EXPECT_NE(w.tree_version(), before) << c.what;
  }
  const std::uint64_t now = w.tree_version();
  a.set_tag(a.tag());  // the same tag again changes nothing
  EXPECT_EQ(w.tree_version(), now);
}

TEST(Transform, WorldValuesFollowTheParentChain) {
  World w;
  Object& bus = w.create_object("Bus");
  bus.transform().set_position({10, 0, 5});
  bus.transform().set_euler_angles({0, 90, 0});
  Object& seat = bus.create_child("Seat");
  seat.transform().set_local_position({0, 1, 2});  // two metres ahead of the bus's centre
  // The bus faces +x, so the local (0, 1, 2) becomes (2, 1, 0) in the world; adding (10, 0, 5)
  // gives (12, 1, 5).
  expect_near(seat.transform().position(), {12, 1, 5});
  expect_near(bus.transform().forward(), {1, 0, 0});
  expect_near(seat.transform().euler_angles(), {0, 90, 0});
  // Setting the world position works backwards through the parent: the same spot as the bus is a
  // local offset of zero.
  seat.transform().set_position({10, 0, 5});
  expect_near(seat.transform().local_position(), {0, 0, 0});
}

TEST(Transform, ReparentingKeepsTheWorldPoseUnlessAskedNotTo) {
  World w;
  Object& bus = w.create_object("Bus");
  bus.transform().set_position({3, 0, 4});
  bus.transform().set_euler_angles({0, 45, 0});
  Object& walker = w.create_object("Walker");
  walker.transform().set_position({5, 0, 5});
  walker.transform().set_euler_angles({0, 180, 0});

  walker.set_parent(&bus);
  EXPECT_EQ(walker.parent(), &bus);
  expect_near(walker.transform().position(), {5, 0, 5});
  expect_near(walker.transform().euler_angles(), {0, 180, 0});
  bus.transform().set_position({0, 0, 0});  // the walker rides along
  // The walker stood at (2, 0, 1) from the bus, which moved without turning, so that offset is now
  // its world position.
  expect_near(walker.transform().position(), {2, 0, 1});

  // Without keep_world the local values stay as they are and are now read as world values, so the
  // object may jump.
  walker.set_parent(nullptr, /*keep_world=*/false);
  expect_near(walker.transform().position(), walker.transform().local_position());
  EXPECT_EQ(walker.parent(), nullptr);
  // An object that loses its parent joins the end of the root list.
  EXPECT_EQ(w.roots().back(), &walker);
  // Putting an object under its own child is refused.
  Object& child = bus.create_child("Child");
  // Accepting this would make the bus its own ancestor, and any walk up the parents would never
  // end.
  bus.set_parent(&child);
  EXPECT_EQ(bus.parent(), nullptr);
}

TEST(Transform, AChangeAboveReachesEveryObjectBelow) {
  World w;
  Object& depot = w.create_object("Depot");
  Object& bus = depot.create_child("Bus");
  bus.transform().set_local_position({0, 0, 2});
  Object& seat = bus.create_child("Seat");
  seat.transform().set_local_position({1, 0, 0});
  expect_near(seat.transform().position(), {1, 0, 2});  // read once, then everything above changes

  depot.transform().set_position({10, 0, 0});
  expect_near(seat.transform().position(), {11, 0, 2});
  bus.transform().set_local_euler_angles({0, 90, 0});
  // The turn takes the seat's local (1, 0, 0) to (0, 0, -1). With the bus at z 2 and the depot at
  // x 10 this gives (10, 0, 1).
  expect_near(seat.transform().position(), {10, 0, 1});
  depot.transform().set_local_scale({2, 2, 2});
  // The depot's scale doubles both offsets below it, 2 to 4 and -1 to -2, so z is 4 - 2 = 2, while
  // the depot's own x stays 10.
  expect_near(seat.transform().position(), {10, 0, 2});
  expect_near(seat.transform().lossy_scale(), {2, 2, 2});

  // A subtree moved under another parent, keeping its local values, follows its new chain.
  Object& ferry = w.create_object("Ferry");
  ferry.transform().set_position({0, 0, -5});
  bus.set_parent(&ferry, /*keep_world=*/false);
  // The depot's move and scale no longer count: z is -5 + 2 - 1 = -4.
  expect_near(seat.transform().position(), {0, 0, -4});
  // So does a tree built apart and then taken in.
  auto trailer = std::make_unique<Object>("Trailer");
  Object& hitch = trailer->create_child("Hitch");
  hitch.transform().set_local_position({0, 0, -1});
  expect_near(hitch.transform().position(), {0, 0, -1});
  // Ownership passes to the seat, but the objects stay where they are in memory, so the hitch
  // reference remains valid.
  seat.adopt_child(std::move(trailer));
  expect_near(hitch.transform().position(), {-1, 0, -4});  // the seat faces +x
}

TEST(Transform, EulerAnglesRoundTrip) {
  struct Case {
    Vec3 degrees;
  };
  for (Case c :
       {Case{{0, 0, 0}}, Case{{10, 20, 30}}, Case{{350, 270, 5}}, Case{{0, 359, 0}}, Case{{45, 0, 90}}}) {
    // The same turn can be written with different angles, such as 350 and -10, so the test
    // compares what the angles do and not their numbers.
    Vec3 back = Quat::euler(c.degrees).to_euler();
    SCOPED_TRACE(testing::Message() << c.degrees.x << "," << c.degrees.y << "," << c.degrees.z);
    expect_near(Quat::euler(back).rotate({0, 0, 1}), Quat::euler(c.degrees).rotate({0, 0, 1}));
    // A second direction is needed: +z alone would not reveal a wrong turn about +z itself.
    expect_near(Quat::euler(back).rotate({0, 1, 0}), Quat::euler(c.degrees).rotate({0, 1, 0}));
  }
}

TEST(Transform, ReparentingMovesActivity) {
  World w;
  Object& off = w.create_object("Off");
  off.set_active(false);
  Object& o = w.create_object("O");
  EXPECT_TRUE(o.active_in_hierarchy());
  // O is not switched off itself; it becomes inactive through its new parent, and the world search
  // then passes over it.
  o.set_parent(&off);
  EXPECT_FALSE(o.active_in_hierarchy());
  EXPECT_EQ(w.find("O"), nullptr);
}

}  // namespace
}  // namespace bl
