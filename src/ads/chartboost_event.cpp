/*
 * Subscribes to Chartboost while the component is enabled and writes the events it gets to the
 * log. on_enable bundles one lambda per event into a listener, each forwarding to the member
 * function of the same name, and keeps the id that subscribe returns. on_disable gives that id
 * back. The handlers change no state, so subscription_ alone decides whether the component is
 * connected.
 */
#include "ads/chartboost_event.h"

#include "ads/ads_manager.h"
#include "platform/ads/ad_networks.h"
#include "platform/core/log.h"

namespace busline {

namespace {

// The caller has already joined the text by the time logging is tested, so a switched-off log
// saves the output but not the building of the string.
void event_log(const std::string& line) {
  if (AdsManager::logging()) bl::log::info(line);
}

const char* true_false(bool b) {
  return b ? "True" : "False";
}

}  // namespace

// A component created later overwrites the handle of an earlier one.
void ChartboostEvent::on_create() {
  instance = handle_as<ChartboostEvent>();
}

// Returning while an id is held keeps a repeated enable from subscribing twice and losing the
// first id, which on_disable needs. Without networks subscription_ stays 0, so the next enable
// tries again.
void ChartboostEvent::on_enable() {
  bl::ads::AdNetworks* n = bl::ads::networks();
  if (!n || subscription_ != 0) return;
  bl::ads::ChartboostListener l;
  l.owner = handle();
  // The lambdas hold a plain this pointer, so they must not be called once the component is gone;
  // on_disable ends the subscription that carries them.
  l.didInitialize = [this](bool s) { didInitialize(s); };
  l.didFailToLoadInterstitial = [this](const std::string& loc, const std::string& e) {
    didFailToLoadInterstitial(loc, e);
  };
  l.didDismissInterstitial = [this](const std::string& loc) { didDismissInterstitial(loc); };
  l.didCloseInterstitial = [this](const std::string& loc) { didCloseInterstitial(loc); };
  l.didClickInterstitial = [this](const std::string& loc) { didClickInterstitial(loc); };
  l.didCacheInterstitial = [this](const std::string& loc) { didCacheInterstitial(loc); };
  // The two shouldDisplay lambdas must return the handler's answer, unlike the others, which just
  // report.
  l.shouldDisplayInterstitial = [this](const std::string& loc) { return shouldDisplayInterstitial(loc); };
  l.didDisplayInterstitial = [this](const std::string& loc) { didDisplayInterstitial(loc); };
  l.didFailToRecordClick = [this](const std::string& loc, const std::string& e) {
    didFailToRecordClick(loc, e);
  };
  l.didFailToLoadRewardedVideo = [this](const std::string& loc, const std::string& e) {
    didFailToLoadRewardedVideo(loc, e);
  };
  l.didDismissRewardedVideo = [this](const std::string& loc) { didDismissRewardedVideo(loc); };
  l.didCloseRewardedVideo = [this](const std::string& loc) { didCloseRewardedVideo(loc); };
  l.didClickRewardedVideo = [this](const std::string& loc) { didClickRewardedVideo(loc); };
  l.didCacheRewardedVideo = [this](const std::string& loc) { didCacheRewardedVideo(loc); };
  l.shouldDisplayRewardedVideo = [this](const std::string& loc) { return shouldDisplayRewardedVideo(loc); };
  l.didCompleteRewardedVideo = [this](const std::string& loc, int r) { didCompleteRewardedVideo(loc, r); };
  l.didDisplayRewardedVideo = [this](const std::string& loc) { didDisplayRewardedVideo(loc); };
  l.didPauseClickForConfirmation = [this] { didPauseClickForConfirmation(); };
  l.willDisplayVideo = [this](const std::string& loc) { willDisplayVideo(loc); };
  // The listener is moved into the call, so l must not be used after this line.
  subscription_ = n->chartboost().subscribe(std::move(l));
}

// The id is cleared even when the networks are already gone; otherwise the guard in on_enable
// would block every later subscription.
void ChartboostEvent::on_disable() {
  if (subscription_ == 0) return;
  if (bl::ads::AdNetworks* n = bl::ads::networks()) n->chartboost().unsubscribe(subscription_);
  subscription_ = 0;
}

void ChartboostEvent::didInitialize(bool status) {
  event_log(std::string("didInitialize: ") + true_false(status));
}
// Location comes first in the parameters but last in the text: location "Default" and error
// "NoFill" give "didFailToLoadInterstitial: NoFill at location Default". Both are strings, so
// swapped arguments would compile.
void ChartboostEvent::didFailToLoadInterstitial(const std::string& location, const std::string& error) {
  event_log("didFailToLoadInterstitial: " + error + " at location " + location);
}
void ChartboostEvent::didDismissInterstitial(const std::string& location) {
  event_log("didDismissInterstitial: " + location);
}
void ChartboostEvent::didCloseInterstitial(const std::string& location) {
  event_log("didCloseInterstitial: " + location);
}
void ChartboostEvent::didClickInterstitial(const std::string& location) {
  event_log("didClickInterstitial: " + location);
}
void ChartboostEvent::didCacheInterstitial(const std::string& location) {
  event_log("didCacheInterstitial: " + location);
}
// The answer is a constant yes, written twice: once for the log and once as the result. Change
// both together. For location "Default" the log reads "shouldDisplayInterstitial @Default : True".
bool ChartboostEvent::shouldDisplayInterstitial(const std::string& location) {
  event_log("shouldDisplayInterstitial @" + location + " : " + true_false(true));
  return true;
}
void ChartboostEvent::didDisplayInterstitial(const std::string& location) {
  event_log("didDisplayInterstitial: " + location);
}
void ChartboostEvent::didFailToRecordClick(const std::string& location, const std::string& error) {
  event_log("didFailToRecordClick: " + error + " at location: " + location);
}
void ChartboostEvent::didFailToLoadRewardedVideo(const std::string& location, const std::string& error) {
  event_log("didFailToLoadRewardedVideo: " + error + " at location " + location);
}
void ChartboostEvent::didDismissRewardedVideo(const std::string& location) {
  event_log("didDismissRewardedVideo: " + location);
}
void ChartboostEvent::didCloseRewardedVideo(const std::string& location) {
  event_log("didCloseRewardedVideo: " + location);
}
void ChartboostEvent::didClickRewardedVideo(const std::string& location) {
  event_log("didClickRewardedVideo: " + location);
}
void ChartboostEvent::didCacheRewardedVideo(const std::string& location) {
  event_log("didCacheRewardedVideo: " + location);
}
bool ChartboostEvent::shouldDisplayRewardedVideo(const std::string& location) {
  event_log("shouldDisplayRewardedVideo @" + location + " : " + true_false(true));
  return true;
}
// The reward is a number and has to go through std::to_string before it can be joined to the text.
void ChartboostEvent::didCompleteRewardedVideo(const std::string& location, int reward) {
  event_log("didCompleteRewardedVideo: reward " + std::to_string(reward) + " at location " + location);
}
void ChartboostEvent::didDisplayRewardedVideo(const std::string& location) {
  event_log("didDisplayRewardedVideo: " + location);
}
// Wired like the other events but has no effect, not even a log line.
void ChartboostEvent::didPauseClickForConfirmation() {}
void ChartboostEvent::willDisplayVideo(const std::string& location) {
  event_log("willDisplayVideo: " + location);
}

}  // namespace busline
