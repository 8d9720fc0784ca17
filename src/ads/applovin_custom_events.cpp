/*
 * Turns AppLovin's event texts into log lines and, once an ad is hidden, into a request for the
 * next one of the same kind. The two groups of tests read the same text independently. Requests go
 * out whether or not logging is on.
 */
#include "ads/applovin_custom_events.h"

#include "ads/ads_manager.h"
#include "platform/ads/ad_networks.h"
#include "platform/core/log.h"

namespace busline {

namespace {

void event_log(const char* line) {
  if (AdsManager::logging()) bl::log::info(line);
}

// Matches the marker anywhere in the text and minds case, so an event with further details around
// REWARDAPPROVEDINFO is still recognised.
bool has(const std::string& text, const char* marker) {
  return text.find(marker) != std::string::npos;
}

}  // namespace

void ApplovinCustomEvents::onAppLovinEventReceived(std::string ev) {
  // With no networks the events are still logged and just the reload is skipped.
  bl::ads::AdNetworks* n = bl::ads::networks();
  // Interstitials. The failure marker must be the whole text.
  if (has(ev, "DISPLAYEDINTER")) {
    event_log("Applovin interstitial is shown now");
  } else if (has(ev, "HIDDENINTER")) {
    event_log("Applovin interstitial was closed");
    if (n) n->applovin().preload_interstitial();
  } else if (has(ev, "LOADEDINTER")) {
    event_log("Applovin interstitial ad was successfully loaded.");
  } else if (ev == "LOADINTERFAILED") {
    event_log("Applovin interstitial ad failed to load.");
  }
  // Rewarded videos, tested whatever the first group found.
  if (has(ev, "REWARDAPPROVEDINFO")) {
    event_log("Applovin Rewarded ad display");
  } else if (has(ev, "LOADEDREWARDED")) {
    event_log("Applovin rewarded video was successfully loaded.");
  } else if (has(ev, "LOADREWARDEDFAILED")) {
    event_log("Applovin rewarded video failed to load.");
  } else if (has(ev, "HIDDENREWARDED")) {
    event_log("Applovin rewarded video was closed");
    if (n) n->applovin().load_incentivized_interstitial();
  }
}

}  // namespace busline
