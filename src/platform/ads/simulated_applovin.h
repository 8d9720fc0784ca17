#pragma once
// AppLovin of the simulation: one interstitial and one incentivised interstitial of the default zone. Its
// events are texts, sent at delivery to the active object named as the receiver.

#include <string>
#include <vector>

#include "platform/ads/ad_hub.h"
#include "platform/ads/applovin.h"

namespace bl::ads::detail {

class SimulatedAppLovin final : public AppLovin {
 public:
  explicit SimulatedAppLovin(Hub& hub) : hub_(hub) {}

  void set_test_ads_enabled(const std::string& value) override;
  void initialize_sdk() override;
  void set_event_receiver(const std::string& object_name) override;
  void set_has_user_consent(const std::string& value) override;
  void preload_interstitial() override;
  bool has_preloaded_interstitial() override;
  void show_interstitial() override;
  void load_incentivized_interstitial() override;
  bool is_incent_interstitial_ready() override;
  void show_rewarded_interstitial() override;

  std::string send_event(const std::vector<std::string>& words);

 private:
  struct Slot {
    AdState state = AdState::New;
    int load_serial = 0;
  };

  void record(CallText call) { hub_.record(Network::AppLovin, call); }
  Slot& slot(Format format) { return format == Format::Rewarded ? rewarded_ : interstitial_; }
  void load(Format format);
  void show(Format format);
  void closed(Format format);
  void send(std::string text, double delay = 0);
  void deliver(const std::string& text) const;

  Hub& hub_;
  std::string receiver_;
  Slot interstitial_;
  Slot rewarded_;
};

}  // namespace bl::ads::detail
