#pragma once
// The Kestrel Ads listener (its object must be named "KestrelAdsEventListener"): logs what the network
// reports and starts the network again after every finished ad.

#include <string>

#include "platform/ads/ad_handlers.h"
#include "platform/core/component.h"

namespace busline {

class KestrelAdsEventListener : public bl::Component {
 public:
  void OnKestrelAdsReady(std::string placementId);
  void OnKestrelAdsDidFinish(const std::string& placementId, bl::ads::KestrelShowResult result);
  void OnKestrelAdsDidError(std::string message);
  void OnKestrelAdsDidStart(std::string placementId);

  // The handlers as the network takes them.
  bl::ads::KestrelListener as_listener();
};

}  // namespace busline
