/*
 * Routes AdMob's callbacks to one live adapter. The manager creates an ad object, then calls the
 * matching register method, which fills a set of handlers with lambdas calling this component's
 * Handle methods and gives it to that object. Nearly all of those only write a log line, and only
 * while the manager's logging is on; a banner that fails to load also starts the Kestrel Ads
 * routine.
 */
#include "ads/admob_event.h"

#include <charconv>

#include "ads/ads_manager.h"
#include "platform/ads/admob.h"
#include "platform/core/log.h"

namespace busline {

namespace {

void event_log(const std::string& line) {
  if (AdsManager::logging()) bl::log::info(line);
}

// A decimal in its shortest general form: 10, 2.5.
std::string decimal(double value) {
  // The shortest form of a double takes at most 24 characters, so 32 is enough. to_chars writes no
  // terminating zero, hence the string is built from both ends of the range.
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

}  // namespace

// A scene that brings a second manager brings a second adapter with it, which goes with that manager at
// the end of the frame: the live adapter keeps serving, so AdMob's events are not lost.
void AdmobEvent::on_create() {
  // The current adapter counts as live only if neither it nor its object is waiting to be
  // destroyed; an object on its way out takes its components with it.
  if (AdmobEvent* current = instance.get();
      current && !current->destroy_pending() && !current->object().destroy_pending())
    return;
  instance = handle_as<AdmobEvent>();
}

// Handlers belong to one view, so a new view needs a new call. RequestBanner_Admob makes it after
// creating the view and before loading it, so the load's outcome finds the handlers in place.
void AdmobEvent::RegisterAdmobBannerEvent() {
  if (!AdsManager::admob_BannerView) return;
  bl::ads::AdmobAdHandlers h;
  // The lambdas capture a bare pointer to this component; the handle tells the ad object whose
  // they are.
  h.owner = handle();
  h.loaded = [this] { HandleOnAdLoaded(); };
  h.failed_to_load = [this](const std::string& m) { HandleOnAdFailedToLoad(m); };
  h.opening = [this] { HandleOnAdOpened(); };
  h.closed = [this] { HandleOnAdClosed(); };
  h.leaving_application = [this] { HandleOnAdLeavingApplication(); };
  AdsManager::admob_BannerView->set_handlers(std::move(h));
}

void AdmobEvent::RegisterAdmob_InterstitialEvent() {
  if (!AdsManager::admob_Interstitial) return;
  bl::ads::AdmobAdHandlers h;
  h.owner = handle();
  h.loaded = [this] { HandleInterstitialLoaded(); };
  h.failed_to_load = [this](const std::string& m) { HandleInterstitialFailedToLoad(m); };
  h.opening = [this] { HandleInterstitialOpened(); };
  h.closed = [this] { HandleInterstitialClosed(); };
  h.leaving_application = [this] { HandleInterstitialLeftApplication(); };
  AdsManager::admob_Interstitial->set_handlers(std::move(h));
}

// Rewarded ads have their own handler type: it adds a failure to show and the earned reward, and
// nothing is set here for leaving the application.
void AdmobEvent::RegisterAdmob_RewardAdEvent() {
  if (!AdsManager::admob_RewardAd) return;
  bl::ads::AdmobRewardedHandlers h;
  h.owner = handle();
  h.loaded = [this] { HandleRewardedAdLoaded(); };
  h.failed_to_load = [this](const std::string& m) { HandleRewardedAdFailedToLoad(m); };
  h.opening = [this] { HandleRewardedAdOpening(); };
  h.failed_to_show = [this](const std::string& m) { HandleRewardedAdFailedToShow(m); };
  h.earned_reward = [this](double amount, const std::string& type) { HandleUserEarnedReward(amount, type); };
  h.closed = [this] { HandleRewardedAdClosed(); };
  AdsManager::admob_RewardAd->set_handlers(std::move(h));
}

// --- banner ---

void AdmobEvent::HandleOnAdLoaded() {
  event_log("HandleAdLoaded event received");
}

// The routine runs on this component but looks the manager up again at each step, so it can go on
// after that manager is gone. It polls every half second until the placement is ready and banners
// are not held, or ends after a frame if Kestrel Ads is switched off. With no manager the failure
// is only logged.
void AdmobEvent::HandleOnAdFailedToLoad(std::string message) {
  event_log("HandleFailedToReceiveAd event received with message: " + message);
  // Kestrel Ads takes over the banner, whatever the banner preferences say.
  if (AdsManager* m = AdsManager::instance.get()) start_routine(m->Show_Kestrel_BannerWhenReady());
}

void AdmobEvent::HandleOnAdOpened() {
  event_log("HandleAdOpened event received");
}
void AdmobEvent::HandleOnAdClosed() {
  event_log("HandleAdClosed event received");
}
void AdmobEvent::HandleOnAdLeavingApplication() {
  event_log("HandleAdLeavingApplication event received");
}

// --- interstitial: the same lines as the banner's ---

void AdmobEvent::HandleInterstitialLoaded() {
  event_log("HandleAdLoaded event received");
}
// Unlike a failed banner, this starts no other network.
void AdmobEvent::HandleInterstitialFailedToLoad(std::string message) {
  event_log("HandleFailedToReceiveAd event received with message: " + message);
}
void AdmobEvent::HandleInterstitialOpened() {
  event_log("HandleAdOpened event received");
}
void AdmobEvent::HandleInterstitialClosed() {
  event_log("HandleAdClosed event received");
}
void AdmobEvent::HandleInterstitialLeftApplication() {
  event_log("HandleAdLeavingApplication event received");
}

// --- rewarded ---

void AdmobEvent::HandleRewardedAdLoaded() {
  event_log("HandleRewardedAdLoaded event received");
}
void AdmobEvent::HandleRewardedAdFailedToLoad(std::string message) {
  event_log("HandleRewardedAdFailedToLoad event received with message: " + message);
}
void AdmobEvent::HandleRewardedAdOpening() {
  event_log("HandleRewardedAdOpening event received");
}
void AdmobEvent::HandleRewardedAdFailedToShow(std::string message) {
  event_log("HandleRewardedAdFailedToShow event received with message: " + message);
}
// Only logs the reward and grants nothing: an amount of 2.5 and a type of coins end the line with
// "for 2.5 coins".
void AdmobEvent::HandleUserEarnedReward(double amount, const std::string& type) {
  event_log("HandleRewardedAdRewarded event received for " + decimal(amount) + " " + type);
}
void AdmobEvent::HandleRewardedAdClosed() {
  event_log("HandleRewardedAdClosed event received");
}

}  // namespace busline
