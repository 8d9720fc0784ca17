#pragma once
// The four wheels a stop zone counts, by their colliders' tags.

#include <string_view>

namespace busline {

struct ZoneWheels {
  bool frontleft = false;
  bool frontRight = false;
  bool backLeft = false;
  bool backRight = false;
};

// The wheel flag of a tag, or nullptr for a collider that is not a wheel.
inline bool* wheel_flag(bool& fl, bool& fr, bool& bl, bool& br, std::string_view tag) {
  if (tag == "FrontLeftWheel") return &fl;
  if (tag == "FrontRightWheel") return &fr;
  if (tag == "BackLeftWheel") return &bl;
  if (tag == "BackRightWheel") return &br;
  return nullptr;
}

}  // namespace busline
