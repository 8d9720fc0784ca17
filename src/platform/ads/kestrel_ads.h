#pragma once
// Kestrel Ads, as the game uses it: placements that become ready after initialisation, shown by id, a
// banner, metadata (consent), and one listener for its events.

#include <string>

#include "platform/ads/ad_handlers.h"

namespace bl::ads {

enum class KestrelBannerPosition {
  TopLeft,
  TopCenter,
  TopRight,
  BottomLeft,
  BottomCenter,
  BottomRight,
  Center
};

class KestrelAds {
 public:
  virtual ~KestrelAds() = default;
  virtual void initialize(const std::string& game_id, bool test_mode) = 0;
  virtual void add_listener(KestrelListener listener) = 0;
  // The default placement is the interstitial video.
  virtual bool is_ready() = 0;
  virtual bool is_ready(const std::string& placement) = 0;
  virtual void show(const std::string& placement) = 0;
  virtual void set_metadata(const std::string& category, const std::string& key,
                            const std::string& value) = 0;

  virtual bool banner_is_loaded() = 0;
  virtual void banner_set_position(KestrelBannerPosition position) = 0;
  virtual void banner_show(const std::string& placement) = 0;
  // Hides the banner; `destroy` also drops it, so that it is no longer loaded.
  virtual void banner_hide(bool destroy) = 0;
};

}  // namespace bl::ads
