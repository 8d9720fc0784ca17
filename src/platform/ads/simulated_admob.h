#pragma once
// AdMob of the simulation: banner views, interstitials and rewarded ads, each an entry of its own; the
// objects the game holds are proxies of those entries.

#include <array>
#include <deque>
#include <string>
#include <vector>

#include "platform/ads/ad_hub.h"
#include "platform/ads/admob.h"

namespace bl::ads::detail {

class SimulatedAdMob final : public AdMob {
 public:
  explicit SimulatedAdMob(Hub& hub) : hub_(hub) {}

  void initialize(const std::string& app_id) override;
  std::shared_ptr<AdmobBannerView> create_banner_view(const std::string& unit, AdmobAdSize size,
                                                      AdmobAdPosition position) override;
  std::shared_ptr<AdmobInterstitial> create_interstitial(const std::string& unit) override;
  std::shared_ptr<AdmobRewardedAd> create_rewarded_ad(const std::string& unit) override;

  // --- what the proxies call, by key ---
  void set_handlers(int key, AdmobAdHandlers handlers);
  void set_handlers(int key, AdmobRewardedHandlers handlers);
  void load(int key, const AdRequest& request);
  bool is_loaded(int key);
  void show(int key);
  void hide(int key);
  void destroy(int key);

  std::string send_event(const std::vector<std::string>& words);
  void add_visible_banners(std::vector<VisibleBanner>& out) const;

 private:
  struct Ad {
    int key = 0;  // the entry's place, which its proxy holds
    int id = 0;   // what the record shows: from 1 for each kind of object
    Format format = Format::Banner;
    std::string unit;
    AdmobAdPosition position = AdmobAdPosition::Bottom;
    AdState state = AdState::New;
    bool hidden = false;  // banners: a new view counts as shown, as the real one appears on load
    int load_serial = 0;  // a new load replaces one under way
    AdmobAdHandlers handlers;
    AdmobRewardedHandlers rewarded;
  };

  Ad& create(Format format, const std::string& unit);
  Ad* find(int key);
  // The most recently made entry of a format that is not destroyed.
  Ad* current(Format format);
  const char* kind(const Ad& ad) const;  // "BannerView", "Interstitial", "RewardedAd"
  void record(CallText call) { hub_.record(Network::AdMob, call); }
  void closed(int key);
  bool overlay_shows(const Ad& ad) const {
    return hub_.overlay.showing(Network::AdMob, ad.format, "id=" + std::to_string(ad.id));
  }
  // Runs a handler of the entry at the next frame, if it still exists and is not destroyed.
  template <typename Fn>
  void later(int key, Fn&& fn);

  Hub& hub_;
  std::deque<Ad> ads_;  // by key, from 1
  std::array<int, kFormatCount> next_id_{};
};

}  // namespace bl::ads::detail
