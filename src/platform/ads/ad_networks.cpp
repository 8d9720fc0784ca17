/*
 * Owns the hub behind the simulated networks and connects it to the world. The constructor adds a
 * system that delivers due events and takes over the back key, and the destructor undoes both. The
 * other methods pass their work on to the hub. A global pointer, set separately, lets other code
 * find the current instance.
 */
#include "platform/ads/ad_networks.h"

#include "platform/ads/ad_hub.h"
#include "platform/ads/simulated_admob.h"
#include "platform/ads/simulated_applovin.h"
#include "platform/ads/simulated_audience.h"
#include "platform/ads/simulated_chartboost.h"
#include "platform/ads/simulated_kestrel.h"
#include "platform/core/world.h"
#include "platform/data/type_registry.h"

namespace bl::ads {

namespace {

// Does not own the networks; null until set_networks is called.
AdNetworks* g_networks = nullptr;

}  // namespace

struct AdNetworks::State {
  std::shared_ptr<detail::Hub> hub;
  int system = 0;
};

AdNetworks::AdNetworks(World& world, AdConfig config) : state_(std::make_unique<State>()) {
  // The lookup keeps a second AdNetworks from registering the type again.
  if (!type_registry().find("AdOverlay")) register_ad_overlay_type(type_registry());
  state_->hub = std::make_shared<detail::Hub>(world, std::move(config));
  // The system captures this, so it must be removed before the object goes.
  state_->system = world.add_system(SystemPhase::PlatformEvents, [this] { deliver_due(); });
  // As on a phone, the back key goes to the ad on screen and not to the game under it: it closes the ad
  // as its close control would, and does nothing while a rewarded video still counts down.
  std::weak_ptr<detail::Hub> hub = state_->hub;
  world.input().set_back_taker([hub] {
    auto h = hub.lock();
    if (!h || !h->overlay.shown()) return false;
    std::string why_not;
    h->overlay.close(why_not);
    return true;
  });
}

// Reaches the world through the hub, so the world has to outlive this object.
AdNetworks::~AdNetworks() {
  state_->hub->world.remove_system(state_->system);
  state_->hub->world.input().set_back_taker(nullptr);
  // Clears the global only if it still points here, so a replacement already set is kept.
  if (g_networks == this) g_networks = nullptr;
}

AdMob& AdNetworks::admob() {
  return *state_->hub->admob;
}
AudienceNetwork& AdNetworks::audience() {
  return *state_->hub->audience;
}
Chartboost& AdNetworks::chartboost() {
  return *state_->hub->chartboost;
}
AppLovin& AdNetworks::applovin() {
  return *state_->hub->applovin;
}
KestrelAds& AdNetworks::kestrel() {
  return *state_->hub->kestrel;
}

// Changes take effect at once for later loads; an outcome already decided keeps its values.
AdConfig& AdNetworks::config() {
  return state_->hub->config;
}

const std::vector<CallLine>& AdNetworks::calls() const {
  return state_->hub->calls;
}
void AdNetworks::clear_calls() {
  state_->hub->calls.clear();
}

const ShownAd* AdNetworks::shown_ad() const {
  return state_->hub->overlay.shown();
}

// Banners can be up beside each other, so they are searched as a list, while the overlay reports a
// single full-screen ad. Chartboost and AppLovin add nothing to that list, so asking for their
// banners gives false.
bool AdNetworks::ad_shown(Network network, Format format) const {
  if (format == Format::Banner) {
    for (const VisibleBanner& b : visible_banners())
      if (b.network == network) return true;
    return false;
  }
  const ShownAd* shown = shown_ad();
  return shown && shown->network == network && shown->format == format;
}

std::vector<VisibleBanner> AdNetworks::visible_banners() const {
  return state_->hub->visible_banners();
}

bool AdNetworks::close_shown_ad(std::string& why_not) {
  return state_->hub->overlay.close(why_not);
}

std::string AdNetworks::send_event(Network network, const std::vector<std::string>& words) {
  detail::Hub& hub = *state_->hub;
  switch (network) {
    case Network::AdMob:
      return hub.admob->send_event(words);
    case Network::Audience:
      return hub.audience->send_event(words);
    case Network::Chartboost:
      return hub.chartboost->send_event(words);
    case Network::AppLovin:
      return hub.applovin->send_event(words);
    case Network::Kestrel:
      return hub.kestrel->send_event(words);
  }
  // Reached only by a value outside the enum.
  return "unknown network";
}

void AdNetworks::deliver_due() {
  // Held for the pass: a handler may drop the networks.
  std::shared_ptr<detail::Hub> hub = state_->hub;
  // Touch no member after this call, as this object may already be destroyed.
  hub->deliver_due();
}

AdNetworks* networks() {
  return g_networks;
}
void set_networks(AdNetworks* networks) {
  g_networks = networks;
}

}  // namespace bl::ads
