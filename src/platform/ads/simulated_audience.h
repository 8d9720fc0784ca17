#pragma once
// Audience Network of the simulation: banner views, interstitials and rewarded videos, an entry each. An
// object's events reach the game only while the host object it was registered with is alive, and never
// after it was disposed.

#include <array>
#include <deque>
#include <string>
#include <vector>

#include "platform/ads/ad_hub.h"
#include "platform/ads/audience_network.h"

namespace bl::ads::detail {

class SimulatedAudience final : public AudienceNetwork {
 public:
  explicit SimulatedAudience(Hub& hub) : hub_(hub) {}

  std::shared_ptr<AudienceAdView> create_ad_view(const std::string& placement, AudienceAdSize size) override;
  std::shared_ptr<AudienceInterstitial> create_interstitial(const std::string& placement) override;
  std::shared_ptr<AudienceRewardedVideo> create_rewarded_video(const std::string& placement) override;

  // --- what the proxies call, by key ---
  void register_host(int key, Handle<Object> host);
  void set_handlers(int key, AudienceHandlers handlers);
  void load(int key);
  void show(int key, AudienceAdPosition position = AudienceAdPosition::Custom);
  bool is_valid(int key);
  void dispose(int key);

  std::string send_event(const std::vector<std::string>& words);
  void add_visible_banners(std::vector<VisibleBanner>& out) const;

 private:
  struct Ad {
    int key = 0;  // the entry's place, which its proxy holds
    int id = 0;   // what the record shows: from 1 for each kind of object
    Format format = Format::Banner;
    std::string placement;
    Handle<Object> host;
    AudienceHandlers handlers;
    AdState state = AdState::New;
    AudienceAdPosition position = AudienceAdPosition::Custom;
    int load_serial = 0;
  };

  Ad& create(Format format, const std::string& placement);
  Ad* find(int key);
  Ad* current(Format format);
  void record(CallText call) { hub_.record(Network::Audience, call); }
  void closed(int key);
  bool overlay_shows(const Ad& ad) const {
    return hub_.overlay.showing(Network::Audience, ad.format, "id=" + std::to_string(ad.id));
  }
  // Runs `fn` at the next frame (or after `delay`) if the object may still deliver then.
  template <typename Fn>
  void later(int key, Fn&& fn, double delay = 0);

  Hub& hub_;
  std::deque<Ad> ads_;  // by key, from 1
  std::array<int, kFormatCount> next_id_{};
};

}  // namespace bl::ads::detail
