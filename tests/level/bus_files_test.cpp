#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/register_types.h"
#include "level/bus_properties.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"
#include "platform/physics/collider.h"
#include "platform/tween/path_container.h"
#include "platform/vehicle/vehicle_figures.h"
#include "platform/vehicle/vehicle_measure.h"

using namespace busline;

namespace {

const std::string kBuses = BUSLINE_ASSETS_DIR "/buses";
constexpr std::array kFiles = {"bus1.json", "bus2.json", "bus3.json", "bus4.json", "bus5.json", "bus6.json"};

// The bus as the level scene makes it: an object that includes the bus's file.
bl::Result<bl::SceneRoots> load_bus(const std::string& file) {
  return bl::load_scene_text(R"({ "objects": [ { "name": "Bus", "include": ")" + file + R"(" } ] })",
                             kBuses + "/track.json");
}

bl::Object& adopt_bus(bl::World& world, const std::string& file) {
  bl::Result<bl::SceneRoots> b = load_bus(file);
  if (!b.ok()) throw std::runtime_error(b.error().message());
  return world.adopt(std::move(b.value()[0]));
}

class BusFiles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    busline::register_all_types();
    bl::log::set_echo(false);
  }
};

struct Driven {
  std::string file;
  float speed = 0, steering = 0, performance = 0;  // the showroom's stats
  bl::MeasuredFigures measured;
};

// Each bus drives within 10 % of the four figures its file states, and the stats the showroom shows rank
// the buses as they drive: a higher speed is a higher top speed and a quicker 0-30 km/h, a higher steering
// a tighter turning circle, a higher performance a shorter stop.
TEST_F(BusFiles, EachBusDrivesAsItsFileStatesAndItsStatsRankItSo) {
  std::vector<Driven> buses;
  for (const std::string file : kFiles) {
    SCOPED_TRACE(file);
    bl::Result<bl::SceneRoots> b = load_bus(file);
    ASSERT_TRUE(b.ok()) << b.error().message();
    const auto* stated = b.value()[0]->get_component<bl::VehicleFigures>();
    const auto* stats = b.value()[0]->get_component<BusProperties>();
    ASSERT_TRUE(stated && stats);
    Driven d{file, stats->speed, stats->steering, stats->performance,
             bl::measure_vehicle([&file](bl::World& w) -> bl::Object& { return adopt_bus(w, file); })};
    const bl::MeasuredFigures& m = d.measured;
    // What to state after a retune.
    std::printf("%s: topSpeedKmh %.1f, zeroTo30Seconds %.2f, turningCircleM %.1f, stoppingDistance30M %.1f\n",
                file.c_str(), m.topSpeedKmh, m.zeroTo30Seconds, m.turningCircleM, m.stoppingDistance30M);
    EXPECT_NEAR(m.topSpeedKmh, stated->topSpeedKmh, 0.1f * stated->topSpeedKmh);
    EXPECT_NEAR(m.zeroTo30Seconds, stated->zeroTo30Seconds, 0.1f * stated->zeroTo30Seconds);
    EXPECT_NEAR(m.turningCircleM, stated->turningCircleM, 0.1f * stated->turningCircleM);
    EXPECT_NEAR(m.stoppingDistance30M, stated->stoppingDistance30M, 0.1f * stated->stoppingDistance30M);
    buses.push_back(std::move(d));
  }
  for (std::size_t i = 0; i < buses.size(); ++i) {
    const Driven& a = buses[i];
    // Every dearer bus is faster.
    if (i > 0) {
      EXPECT_GT(a.measured.topSpeedKmh, buses[i - 1].measured.topSpeedKmh) << a.file;
    }
    for (const Driven& b : buses) {
      SCOPED_TRACE(a.file + " against " + b.file);
      if (a.speed > b.speed) {
        EXPECT_GT(a.measured.topSpeedKmh, b.measured.topSpeedKmh);
        EXPECT_LT(a.measured.zeroTo30Seconds, b.measured.zeroTo30Seconds);
      }
      if (a.steering > b.steering) {
        EXPECT_LT(a.measured.turningCircleM, b.measured.turningCircleM);
      }
      if (a.performance > b.performance) {
        EXPECT_LT(a.measured.stoppingDistance30M, b.measured.stoppingDistance30M);
      }
    }
  }
}

// What each bus does at parking speeds under the player's drive (DriveAssist), as docs/vehicle.md states
// it: seconds to stop from 30 km/h with the brake held, the creep's pace, and reverse held from a 10 km/h
// forward roll: metres it rolls on, seconds until it backs at 5 km/h.
struct LowSpeedStated {
  const char* file;
  float stopFrom30Seconds, creepKmh, reverseRollOnM, reverseSeconds;
};
constexpr std::array kLowSpeed = {
    LowSpeedStated{"bus1.json", 2.32f, 4.88f, 1.08f, 2.14f},
    LowSpeedStated{"bus2.json", 2.26f, 4.88f, 1.04f, 2.0f},
    LowSpeedStated{"bus3.json", 2.16f, 4.88f, 1.0f, 1.86f},
    LowSpeedStated{"bus4.json", 2.08f, 4.88f, 0.96f, 1.76f},
    LowSpeedStated{"bus5.json", 1.98f, 4.88f, 0.91f, 1.64f},
    LowSpeedStated{"bus6.json", 1.9f, 4.88f, 0.87f, 1.56f},
};

// Every bus creeps at a steady walking pace, stops firmly and brakes a roll before it backs up, each
// within 10 % of what is stated for it.
TEST_F(BusFiles, EachBusCreepsStopsAndReversesAsStated) {
  for (const LowSpeedStated& stated : kLowSpeed) {
    SCOPED_TRACE(stated.file);
    const std::string file = stated.file;
    const bl::LowSpeedFigures m =
        bl::measure_low_speed([&file](bl::World& w) -> bl::Object& { return adopt_bus(w, file); });
    std::printf(
        "%s: stop from 30 km/h %.2f s, creep %.2f km/h (spread %.2f), reverse from 10 km/h: on %.2f m, "
        "backing at 5 km/h after %.2f s\n",
        stated.file, m.stopFrom30Seconds, m.creepKmh, m.creepSpreadKmh, m.reverseRollOnM, m.reverseSeconds);
    EXPECT_NEAR(m.stopFrom30Seconds, stated.stopFrom30Seconds, 0.1f * stated.stopFrom30Seconds);
    EXPECT_NEAR(m.creepKmh, stated.creepKmh, 0.1f * stated.creepKmh);
    EXPECT_NEAR(m.reverseRollOnM, stated.reverseRollOnM, 0.1f * stated.reverseRollOnM);
    EXPECT_NEAR(m.reverseSeconds, stated.reverseSeconds, 0.1f * stated.reverseSeconds);
    // A walking pace, held steady; a roll stopped within a few metres.
    EXPECT_GE(m.creepKmh, 4);
    EXPECT_LE(m.creepKmh, 6);
    EXPECT_LT(m.creepSpreadKmh, 0.3f);
    EXPECT_LT(m.reverseRollOnM, 3);
  }
}

// Each dearer bus is longer and seats more, with stats of its own; every seat path starts outside the
// door, goes in through it and ends at a seat inside the body.
TEST_F(BusFiles, EachDearerBusIsBiggerAndEverySeatIsReachedThroughTheDoor) {
  bl::Vec3 smaller;
  std::size_t fewer = 0;
  std::vector<std::array<float, 4>> seen;
  for (const std::string file : kFiles) {
    SCOPED_TRACE(file);
    bl::World world;
    bl::Object& bus = adopt_bus(world, file);
    const auto* body = bus.get_component<bl::BoxCollider>();
    const auto* stats = bus.get_component<BusProperties>();
    bl::Object* seats = bus.find_child("Seats");
    bl::Object* door = bus.find_child("door");
    ASSERT_TRUE(body && stats && seats && door);
    const bl::Vec3 size = body->size;
    EXPECT_GT(size.z, smaller.z);
    EXPECT_GE(size.x, smaller.x);
    EXPECT_GT(seats->child_count(), fewer);
    smaller = size;
    fewer = seats->child_count();

    const std::array<float, 4> mine{stats->speed, stats->steering, stats->performance, stats->Engine};
    for (float s : mine) {
      EXPECT_GE(s, 0.4f);
      EXPECT_LE(s, 1.0f);
    }
    for (const auto& other : seen) EXPECT_NE(mine, other);
    seen.push_back(mine);

    const bl::Vec3 doorway = door->transform().local_position();
    EXPECT_NEAR(doorway.x, size.x / 2, 1e-3);
    for (const auto& seat : seats->children()) {
      SCOPED_TRACE(seat->name());
      const auto* path = seat->get_component<bl::PathContainer>();
      ASSERT_NE(path, nullptr);
      // Outside the door, the door, the aisle, the row, the seat; the seat objects sit at the bus's origin.
      const std::vector<bl::Vec3> points = path->positions(/*local=*/true);
      ASSERT_EQ(points.size(), 5u);
      const bl::Vec3 outside = points.front(), in_door = points[1], at = points.back();
      EXPECT_GT(outside.x, size.x / 2);
      EXPECT_LT(in_door.x, size.x / 2);
      EXPECT_NEAR(outside.z, doorway.z, 1e-3);
      EXPECT_NEAR(in_door.z, doorway.z, 1e-3);
      EXPECT_LT(std::abs(at.x), size.x / 2);
      EXPECT_LT(at.z, doorway.z);
      EXPECT_GT(at.z, -size.z / 2);
    }
  }
}

}  // namespace
