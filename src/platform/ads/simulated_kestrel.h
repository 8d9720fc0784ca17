#pragma once
// Kestrel Ads of the simulation: placements made ready by initialisation, shown by id, one banner, and
// listeners for its events. Each placement has the format the settings give it; an unknown one counts
// as an interstitial.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/ads/ad_hub.h"
#include "platform/ads/kestrel_ads.h"

namespace bl::ads::detail {

class SimulatedKestrel final : public KestrelAds {
 public:
  explicit SimulatedKestrel(Hub& hub) : hub_(hub) {}

  void initialize(const std::string& game_id, bool test_mode) override;
  void add_listener(KestrelListener listener) override;
  bool is_ready() override;
  bool is_ready(const std::string& placement) override;
  void show(const std::string& placement) override;
  void set_metadata(const std::string& category, const std::string& key, const std::string& value) override;

  bool banner_is_loaded() override;
  void banner_set_position(KestrelBannerPosition position) override;
  void banner_show(const std::string& placement) override;
  void banner_hide(bool destroy) override;

  std::string send_event(const std::vector<std::string>& words);
  void add_visible_banners(std::vector<VisibleBanner>& out) const;

 private:
  void record(CallText call) { hub_.record(Network::Kestrel, call); }
  Format format_of(const std::string& placement) const;
  bool ready(const std::string& placement) const;
  template <typename Fn, typename... Args>
  void tell_all(Fn KestrelListener::*slot, const Args&... args) const;
  void finished(const std::string& placement);

  Hub& hub_;
  std::vector<KestrelListener> listeners_;
  std::map<std::string, bool> ready_;
  std::set<std::string> readying_;  // initialisation under way
  KestrelBannerPosition banner_position_ = KestrelBannerPosition::BottomCenter;
  bool banner_loaded_ = false;
  bool banner_visible_ = false;
};

}  // namespace bl::ads::detail
