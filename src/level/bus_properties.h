#pragma once
// A bus's four stats, shown as bars in the showroom (0.4 to 1.0), and its name there.

#include <string>

#include "platform/core/component.h"

namespace busline {

class BusProperties : public bl::Component {
 public:
  float speed = 0.4f;
  float steering = 0.4f;
  float performance = 0.4f;
  float Engine = 0.4f;
  std::string busName;  // ours: the showroom says which bus it shows
};

}  // namespace busline
