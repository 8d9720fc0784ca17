#pragma once
// AppLovin, as the game uses it: interstitials and incentivised interstitials (its rewarded videos) for
// the default zone. AppLovin reports what happens as texts, sent to the scene object it was given by name:
// that object's component with the operation `onAppLovinEventReceived(string)` receives them.

#include <string>

namespace bl::ads {

class AppLovin {
 public:
  virtual ~AppLovin() = default;
  virtual void set_test_ads_enabled(const std::string& value) = 0;  // "true" or "false"
  virtual void initialize_sdk() = 0;
  virtual void set_event_receiver(const std::string& object_name) = 0;
  virtual void set_has_user_consent(const std::string& value) = 0;  // "true" or "false"
  virtual void preload_interstitial() = 0;
  virtual bool has_preloaded_interstitial() = 0;
  virtual void show_interstitial() = 0;
  virtual void load_incentivized_interstitial() = 0;
  virtual bool is_incent_interstitial_ready() = 0;
  virtual void show_rewarded_interstitial() = 0;
};

}  // namespace bl::ads
