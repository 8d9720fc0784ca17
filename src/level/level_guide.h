#pragma once
// The HUD's guidance for a new player: where the level stands ("Stop 1 of 3 · Pick-up · 42 m", in the
// colour of the stop's zone), the bus's speed, and while the bus stands lined up in the stop's zone which
// of its four wheels the zone counts, so the player sees why the parking bar does not fill; the line
// then says what to do ("drive on", "back up") instead of the distance, and off the road that the bus
// is on the pavement, which is why it crawls. Also the completion panel's total. It only reads the stops
// and the bus; it changes nothing of the level.

#include <cstdint>
#include <string>
#include <utility>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/scene_singleton.h"

namespace bl {
class Text;
class VehicleController;
}  // namespace bl

namespace busline {

class PickParking;
class DropParking;

class LevelGuide : public bl::Component, public bl::SceneSingleton<LevelGuide> {
 public:
  bl::Handle<bl::Text> stopText;
  bl::Handle<bl::Text> speedText;
  // Its children FrontLeft, FrontRight, BackLeft and BackRight are Images: "wheel_in" or "wheel_out".
  bl::Handle<bl::Object> wheelGuide;
  bl::Handle<bl::Text> totalEarnedText;

  void on_create() override { claim_instance(*this); }
  void start() override { update(); }
  void update() override;

  // The completion panel's total: what the level earned, bonuses together.
  void show_total(int cash);

 private:
  // What the stop line last showed, and the texts last written.
  struct StopKey {
    enum Kind { None, OpenDoors, GettingOn, GettingOff, Zone, AllServed } kind = None;
    int index = 0, count = 0;
    bool pick_up = false;
    long metres = 0;
    int hint = 0;  // a ZoneHint
    bool operator==(const StopKey&) const = default;
  };
  // The components found on the stop's zone and the bus, with the tree and the objects they were found in.
  struct Found {
    std::uint64_t tree = 0;
    const bl::Object* zone = nullptr;
    const bl::Object* bus = nullptr;
    bl::Handle<PickParking> pick;
    bl::Handle<DropParking> drop;
    bl::Handle<bl::VehicleController> vc;
  };
  Found found_;
  StopKey stop_key_;
  std::string stop_text_;
  std::pair<long, bool> speed_shown_{-1, false};
  std::string speed_text_;
};

// What the stop line says in place of the distance. In the zone the right way round, from which wheels
// it counts: every one, hold still; a side out, move the other way; behind the zone's middle, drive on,
// and ahead of it, back up, unless one wheel of the pair at that end is in and the other out; else
// straighten up. Off the road, that the bus is on the pavement.
enum class ZoneHint { Distance, HoldStill, DriveOn, BackUp, MoveLeft, MoveRight, Straighten, OnPavement };
// The hint for a bus in the zone the right way round, from the wheels the zone counts (the bus's own
// sides) and how far the bus is ahead of the zone's middle along its arrow (metres, behind negative).
ZoneHint wheels_hint(bool front_left, bool front_right, bool back_left, bool back_right, float ahead);

// The HUD line for stop `index` (from 0) of `count`, `metres` away, or held still once the zone counts
// all four wheels. Pure, for tests.
std::string stop_line(int index, int count, bool pick_up, float metres, bool all_wheels_in = false);
// The same with any hint in place of the distance.
std::string stop_line(int index, int count, bool pick_up, float metres, ZoneHint hint);
// The speedometer's text: "23 km/h", "R 4 km/h" backing up.
std::string speed_line(float kmh);

}  // namespace busline
