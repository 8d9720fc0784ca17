#pragma once
// Chartboost, as the game uses it: interstitials cached and shown at a named location, automatic caching,
// the behavioural-advertising consent, and its events for listeners that subscribe and unsubscribe.

#include <string>

#include "platform/ads/ad_handlers.h"

namespace bl::ads {

inline constexpr const char* kChartboostDefaultLocation = "Default";

class Chartboost {
 public:
  virtual ~Chartboost() = default;
  virtual void create(const std::string& app_id, const std::string& app_signature) = 0;
  virtual void cache_interstitial(const std::string& location) = 0;
  virtual void set_auto_cache_ads(bool on) = 0;
  virtual bool has_interstitial(const std::string& location) = 0;
  virtual void show_interstitial(const std::string& location) = 0;
  // Whether personal data may be used for behavioural advertising.
  virtual void set_pi_data_use_consent(bool behavioural) = 0;
  // Returns an id for unsubscribe.
  virtual int subscribe(ChartboostListener listener) = 0;
  virtual void unsubscribe(int id) = 0;
};

}  // namespace bl::ads
