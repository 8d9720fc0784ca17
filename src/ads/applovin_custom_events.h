#pragma once
// Receives AppLovin's event texts (its object must be named "ApplovinCustomEvents"), logs them and asks
// for a new ad once a shown one is hidden.

#include <string>

#include "platform/core/component.h"

namespace busline {

class ApplovinCustomEvents : public bl::Component {
 public:
  void onAppLovinEventReceived(std::string ev);
};

}  // namespace busline
