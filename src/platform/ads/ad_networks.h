#pragma once
// The five simulated ad networks of this platform, behind the interfaces the game calls. One per process:
// what scripts change (fill, latency, failures) holds across scene loads.
//
// The simulation keeps every ad object's state (loading, loaded, failed, shown, closed, disposed),
// decides fill, latency and failure per network and format from its settings (assets/ads.json), and
// delivers every event on the main thread in the frame phase for platform events, at a later frame than
// the call that caused it. Latency and the closing of a shown ad run on the unscaled clock, so an ad shown
// while the game is paused still closes. Every call is recorded as one line: the network's word, the
// call's name, then key=value pairs.
//
// A shown ad is a full-screen overlay object (AdOverlay) on top of every widget; a player closes it (a
// rewarded video only once its countdown has run out), and headless it closes by itself.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/ad_config.h"
#include "platform/ads/ad_kinds.h"
#include "platform/ads/admob.h"
#include "platform/ads/applovin.h"
#include "platform/ads/audience_network.h"
#include "platform/ads/chartboost.h"
#include "platform/ads/kestrel_ads.h"

namespace bl {
class World;
}

namespace bl::ads {

struct CallLine {
  Network network;
  std::string text;  // "RequestInterstitial unit=... npa=1": the call's name, then key=value pairs
};

// A banner on screen: its network and where, in the network's own word ("BOTTOM", "TOP_CENTER", "CUSTOM").
struct VisibleBanner {
  Network network;
  std::string position;
};

// The ad on screen, if any.
struct ShownAd {
  Network network;
  Format format;
  std::string label;          // what it is, for the overlay ("AdMob interstitial")
  double shown_at = 0;        // unscaled seconds
  double countdown_left = 0;  // rewarded videos: seconds until it may be closed
};

class AdNetworks {
 public:
  // Hooks itself into `world`'s frame; `world` must outlive it.
  AdNetworks(World& world, AdConfig config);
  ~AdNetworks();
  AdNetworks(const AdNetworks&) = delete;
  AdNetworks& operator=(const AdNetworks&) = delete;

  AdMob& admob();
  AudienceNetwork& audience();
  Chartboost& chartboost();
  AppLovin& applovin();
  KestrelAds& kestrel();

  // Fill, latency and failures, changed by scripts and the command line.
  AdConfig& config();

  const std::vector<CallLine>& calls() const;
  void clear_calls();

  const ShownAd* shown_ad() const;
  // Banner: whether one of the network's banners is on screen; the others: whether the overlay shows
  // that network's ad of that format.
  bool ad_shown(Network network, Format format) const;
  // The banners on screen, in network order.
  std::vector<VisibleBanner> visible_banners() const;
  // Closes the ad on screen as its close control would. Refused, with why, when there is none or a
  // rewarded video's countdown has not run out.
  bool close_shown_ad(std::string& why_not);

  // Makes a network send one of its events, delivered at the next frame. `words` are the event's name and
  // its arguments, as the script command `ads event` takes them. Returns "" or what is wrong.
  std::string send_event(Network network, const std::vector<std::string>& words);

  // The frame phase for platform events: delivers what is due and closes a headless ad whose time is up.
  void deliver_due();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The process's networks, installed by the application (nullptr when there are none).
AdNetworks* networks();
void set_networks(AdNetworks* networks);

}  // namespace bl::ads
