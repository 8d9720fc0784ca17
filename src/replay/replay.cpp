/*
 * Supplies the exact equality of recorded events and the words and summary line shown for a run.
 * Event equality goes through the bit comparison for each drive input, while the other fields use
 * plain ==.
 */
#include "replay/replay.h"

#include <bit>

namespace replay {

namespace {
// Compares bits, not values: 0.0 and -0.0 differ, and a NaN equals a NaN with the same bits, which
// plain == would get the other way round.
bool same(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}
}  // namespace

// Every field counts, even those that the event's kind does not use.
bool Event::operator==(const Event& o) const {
  return frame == o.frame && kind == o.kind && same(drive.throttle, o.drive.throttle) &&
         same(drive.steer, o.drive.steer) && same(drive.brake, o.drive.brake) && button == o.button &&
         edge == o.edge && between_frames == o.between_frames && on == o.on && check == o.check;
}

std::string_view to_string(Driver driver) {
  switch (driver) {
    case Driver::Player:
      return "player";
    case Driver::Autopilot:
      return "autopilot";
    case Driver::Script:
      return "script";
  }
  return "";
}

std::string_view to_string(Outcome outcome) {
  switch (outcome) {
    case Outcome::Completed:
      return "completed";
    case Outcome::Failed:
      return "failed";
    case Outcome::Left:
      return "left";
  }
  return "";
}

std::string result_line(int level, int bus, const Result& r) {
  return "level " + std::to_string(level) + " bus " + std::to_string(bus) + ": " + r.text + ", " +
         std::to_string(r.time_left) + " s left, cash " + std::to_string(r.cash_before) + " -> " +
         std::to_string(r.cash_after);
}

}  // namespace replay
