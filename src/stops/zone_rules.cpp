/*
 * Holds the parking rules as free functions without state of their own: flags, counter and
 * progress belong to the calling zone and are changed by reference. Display goes through
 * StopEvents, and without a listener the counting and filling still go on.
 */
#include "stops/zone_rules.h"

#include <algorithm>
#include <cmath>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "stops/stop_events.h"
#include "stops/zone_wheels.h"

namespace busline {

bool faces_same_way(const bl::Object& zone, const bl::Object& bus) {
  float d = bl::dot(zone.transform().forward(), bus.transform().forward());
  // A bus exactly across the zone gives 0 and counts as facing wrong, as does a result that is not
  // finite.
  return std::isfinite(d) && d > 0;
}

void show_wrong_parking() {
  if (StopEvents* level = StopEvents::listener()) level->wrong_way(true);
}

void hide_wrong_parking() {
  if (StopEvents* level = StopEvents::listener()) level->wrong_way(false);
}

bool count_wheel(bool& fl, bool& fr, bool& bl_, bool& br, int& counter, std::string_view tag) {
  bool* flag = wheel_flag(fl, fr, bl_, br, tag);
  // A wheel already flagged changes nothing, so repeated stay events are harmless to the count.
  if (!flag || *flag) return false;
  *flag = true;
  ++counter;
  return true;
}

void uncount_wheel(bool& fl, bool& fr, bool& bl_, bool& br, int& counter, float& progress,
                   std::string_view tag) {
  bool* flag = wheel_flag(fl, fr, bl_, br, tag);
  if (!flag) return;
  *flag = false;
  --counter;
  progress = 0;
  hide_bar();
}

void hide_bar() {
  if (StopEvents* level = StopEvents::listener()) level->parking_bar_hidden();
}

bool fill_bar(const bl::World& world, float& progress) {
  if (world.clock().time_scale() == 0) return false;
  if (StopEvents* level = StopEvents::listener()) level->parking_bar(std::clamp(progress, 0.0f, 1.0f));
  if (progress >= 1) {
    progress = 1;
    return true;
  }
  // From 0 the bar needs about 200 unpaused calls, a little over 3 seconds at 60 frames a second.
  progress += 0.005f;
  return false;
}

void show_stop_buttons() {
  if (StopEvents* level = StopEvents::listener()) level->stop_ready();
}

}  // namespace busline
