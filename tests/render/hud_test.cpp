// What the window draws over the game on its own: which stop the arrow points to, where the minimap puts
// its markers, where the edge arrow sits, and where banners go.

#include "render/hud.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/register_types.h"
#include "platform/ads/ad_networks.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/minimap/minimap.h"
#include "platform/physics/collider.h"
#include "stops/drop_parking.h"
#include "stops/parking_controller.h"
#include "stops/pick_parking.h"

using namespace busline;

namespace bl::render {
namespace {

// A level's stops as the level data has them: the sequencer and its zones, all switched off until the
// sequencer's start step switches on the first.
struct Stops {
  ParkingController* sequencer;
  std::vector<Object*> zones;
};

Stops stops(World& w, Object* parent, const std::vector<std::pair<const char*, Vec3>>& zones) {
  busline::register_all_types();
  Object& holder = w.create_object("Stops", parent);
  Stops out{&holder.add_component<ParkingController>(), {}};
  for (const auto& [name, at] : zones) {
    Object& z = w.create_object(name, &holder);
    z.set_active(false);
    z.transform().set_local_position(at);
    z.add_component<BoxCollider>().isTrigger = true;
    if (std::string_view(name).starts_with("Pick")) {
      z.set_tag("PickParkingPoints");
      z.add_component<PickParking>();
    } else {
      z.add_component<DropParking>();
    }
    out.zones.push_back(&z);
  }
  return out;
}

// What a zone does when its stop's passengers start moving: the next stop is switched on, this one stays.
void serve(ParkingController& sequencer) {
  ++sequencer.currntParkingPointCounter;
  sequencer.parkingPointActive();
}

TEST(Hud, TheNextStopIsTheSequencersCurrentZoneNotTheFirstShownOne) {
  World world;
  // A level not being played has its stops too: they do not count.
  Object& other = world.create_object("Level2");
  other.set_active(false);
  stops(world, &other, {{"Pick1", {}}});
  Object& level = world.create_object("Level1");
  Stops s = stops(world, &level, {{"Pick1", {0, 0, 35}}, {"Pick2", {0, 0, 70}}, {"Drop", {0, 0, 110}}});
  world.step();  // the sequencer's start step switches on the first zone

  struct Case {
    int served;
    int next;  // index of the zone expected, -1 for none
    bool pick_up;
  };
  const Case cases[] = {{0, 0, true}, {1, 1, true}, {2, 2, false}, {3, -1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("stops served: " + std::to_string(c.served));
    while (s.sequencer->currntParkingPointCounter < c.served) serve(*s.sequencer);
    const std::optional<StopZone> next = next_stop_zone(world);
    if (c.next < 0) {
      EXPECT_FALSE(next);
      continue;
    }
    ASSERT_TRUE(next);
    EXPECT_EQ(next->object, s.zones[static_cast<std::size_t>(c.next)]);
    EXPECT_EQ(next->pick_up, c.pick_up);
    EXPECT_TRUE(s.zones[0]->active_self());  // served zones stay on
  }
}

TEST(Hud, TheEdgeArrowPointsToTheNextStopOffTheScreenOnly) {
  World world;
  Object& bus = world.create_object("Bus1");
  bus.set_tag("Player");
  Stops s = stops(world, nullptr, {{"Pick1", {0, 0, 30}}, {"Drop", {0, 0, 30}}});
  world.step();
  Object& pick = *s.zones[0];
  View view;  // behind the bus, looking along +z
  view.eye = {0, 5, -12};
  view.target = {0, 1, 4};
  EXPECT_FALSE(stop_arrow(world, view, 1280, 720));

  pick.transform().set_local_position({0, 0, -40});  // behind: the arrow is at the bottom, pointing down
  auto a = stop_arrow(world, view, 1280, 720);
  ASSERT_TRUE(a);
  EXPECT_NEAR(a->x, 640, 2);
  EXPECT_GT(a->y, 600);
  EXPECT_LT(a->y, 720);
  EXPECT_NEAR(std::fabs(a->degrees), 180, 1);
  EXPECT_NEAR(a->metres, 40, 1e-3);
  EXPECT_TRUE(a->pick_up);

  pick.transform().set_local_position({80, 0, 5});  // far to the right
  a = stop_arrow(world, view, 1280, 720);
  ASSERT_TRUE(a);
  EXPECT_GT(a->x, 1150);
  EXPECT_LT(a->x, 1280);
  EXPECT_GT(a->degrees, 45);
  EXPECT_LT(a->degrees, 135);

  // Once the pick-up is served the arrow leaves it for the drop-off, and says so.
  serve(*s.sequencer);
  s.zones[1]->transform().set_local_position({-80, 0, 5});  // far to the left
  a = stop_arrow(world, view, 1280, 720);
  ASSERT_TRUE(a);
  EXPECT_LT(a->x, 130);
  EXPECT_FALSE(a->pick_up);
  serve(*s.sequencer);
  EXPECT_FALSE(stop_arrow(world, view, 1280, 720));
}

TEST(Hud, TheMinimapTurnsWithTheBusAndHoldsFarMarkersAtItsEdge) {
  World world;
  Object& bus = world.create_object("Bus1");
  bus.transform().set_local_position({10, 0, 10});
  bus.transform().set_local_rotation(Quat::axis_angle({0, 1, 0}, 90));  // facing +x
  Object& near = world.create_object("Near");
  near.transform().set_local_position({20, 0, 10});  // 10 m ahead
  near.add_component<MinimapMarker>().sprite = "stop";
  Object& far = world.create_object("Far");
  far.transform().set_local_position({10, 0, 500});  // far to the bus's left
  far.add_component<MinimapMarker>().sprite = "stop";
  Object& off = world.create_object("Off");
  off.add_component<MinimapMarker>().set_enabled(false);  // switched off: not on the map
  Minimap& map = world.create_object("Minimap").add_component<Minimap>();
  map.playerIconSprite = "bus_icon";
  EXPECT_FALSE(minimap_frame(world, 1280, 720));  // nothing followed yet
  map.follow(&bus);

  auto f = minimap_frame(world, 1280, 720);
  ASSERT_TRUE(f);
  EXPECT_GT(f->box.w, 100);
  EXPECT_LT(f->box.x + f->box.w, 640);  // a corner, not the middle
  ASSERT_EQ(f->icons.size(), 3u);
  const MapIcon& ahead = f->icons[0];
  EXPECT_NEAR(ahead.x, f->box.center_x(), 0.5f);
  EXPECT_LT(ahead.y, f->box.center_y() - 10);  // ahead is up the map
  EXPECT_FALSE(ahead.at_edge);
  const MapIcon& left = f->icons[1];
  EXPECT_TRUE(left.at_edge);
  EXPECT_LT(left.x, f->box.x + left.size);  // at the left border
  EXPECT_TRUE(f->box.contains(left.x, left.y));
  EXPECT_TRUE(f->icons[2].player);  // the bus comes last, over the rest
  EXPECT_EQ(f->icons[2].sprite, "bus_icon");
  // Zooming in spreads the same marker further from the middle.
  const float before = f->box.center_y() - ahead.y;
  map.ZoomIn();
  f = minimap_frame(world, 1280, 720);
  EXPECT_GT(f->box.center_y() - f->icons[0].y, before);
}

TEST(Hud, BannersSitWhereTheirNetworksSayAtTheirSize) {
  using ads::Network;
  std::vector<ads::VisibleBanner> banners{
      {Network::AdMob, "BOTTOM"}, {Network::Kestrel, "TOP_CENTER"}, {Network::Audience, "TOP"}};
  auto boxes = banner_boxes(banners, 1920, 1080);
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].network, "AdMob");
  EXPECT_EQ(boxes[0].box, (Rect{0, 1005, 1920, 75}));  // smart: the whole width, 50 at 720 lines
  EXPECT_EQ(boxes[1].box, (Rect{720, 0, 480, 75}));    // standard 320 x 50, scaled
  EXPECT_EQ(boxes[2].network, "Audience Network");
  EXPECT_EQ(boxes[2].box, (Rect{0, 75, 1920, 75}));  // the top is taken: just below
}

}  // namespace
}  // namespace bl::render
