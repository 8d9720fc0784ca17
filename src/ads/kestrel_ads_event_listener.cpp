/*
 * Logs what Kestrel reports and restarts the network through the manager when an ad ends.
 * as_listener packs the four handlers into the form the network takes; the component itself does
 * not subscribe, so whoever calls as_listener must pass the result on.
 */
#include "ads/kestrel_ads_event_listener.h"

#include "ads/ads_manager.h"
#include "platform/core/log.h"

namespace busline {

namespace {

void event_log(const std::string& line) {
  if (AdsManager::logging()) bl::log::info(line);
}

}  // namespace

// The lambdas capture a plain this pointer, so the listener must not be used after this component
// is destroyed. The owner handle travels with it.
bl::ads::KestrelListener KestrelAdsEventListener::as_listener() {
  bl::ads::KestrelListener l;
  l.owner = handle();
  l.ready = [this](const std::string& p) { OnKestrelAdsReady(p); };
  l.did_finish = [this](const std::string& p, bl::ads::KestrelShowResult r) { OnKestrelAdsDidFinish(p, r); };
  l.did_error = [this](const std::string& m) { OnKestrelAdsDidError(m); };
  l.did_start = [this](const std::string& p) { OnKestrelAdsDidStart(p); };
  return l;
}

void KestrelAdsEventListener::OnKestrelAdsReady(std::string placementId) {
  // The network's own placement names, not the manager's settings.
  if (placementId == "rewardedVideo") event_log("Kestrel rewarded video is ready");
  if (placementId == "Banner") event_log("Kestrel Banner Ad is ready");
  if (placementId == "video") event_log("Kestrel video Ad is ready");
}

void KestrelAdsEventListener::OnKestrelAdsDidFinish(const std::string& placementId,
                                                    bl::ads::KestrelShowResult result) {
  switch (result) {
    // A failure is logged as a warning and, unlike the other two results, does not name the
    // placement.
    case bl::ads::KestrelShowResult::Failed:
      if (AdsManager::logging()) bl::log::warning("The ad did not finish due to an error.");
      break;
    case bl::ads::KestrelShowResult::Skipped:
      event_log("Skipped kestrel ad : " + placementId + " with result : Skipped");
      break;
    case bl::ads::KestrelShowResult::Finished:
      event_log("Finished kestrel ad : " + placementId + " with result : Finished");
      break;
  }
  // Placed after the switch so that failed and skipped ads restart the network just as finished
  // ones do. Without a manager the restart is left out.
  if (AdsManager* m = AdsManager::instance.get()) m->InitKestrelAd();
}

void KestrelAdsEventListener::OnKestrelAdsDidError(std::string message) {
  event_log("OnKestrelAdsDidError : " + message);
}

void KestrelAdsEventListener::OnKestrelAdsDidStart(std::string placementId) {
  event_log("OnKestrelAdsDidStart : " + placementId);
}

}  // namespace busline
