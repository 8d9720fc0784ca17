// Rewarded videos of Audience Network, AppLovin, AdMob and Kestrel Ads. The availability check and the
// show ask the networks in different orders. Rewards are only logged.

#include <memory>

#include "ads/admob_event.h"
#include "ads/ads_manager.h"
#include "platform/ads/ad_networks.h"

namespace busline {

// More than a query: the tests stop at the first ready network, but when none is ready it starts a
// load on all four. Those loads answer later, so this call still returns false and a later one may
// succeed. Each false answer also replaces the AdMob and Audience Network objects, so calling it
// in quick succession discards loads still in progress.
bool AdsManager::CheckRewardedVideoIsAvailable() {
  debug_log("CheckRewardedVideoIsAvailable At Adsmanager");
  if (Check_ApplovinRewardedVideo() || Check_Admob_RewardAd() || Check_Kestrel_RewardAd() ||
      Check_FB_RewardedVideo())
    return true;
  InitApplovinRewardedVideo();
  Request_Admob_RewardAdVideo();
  InitKestrelAd();
  LoadRewardedVideo_FB();
  return false;
}

// Audience Network comes first here but last in the availability check. If it and AppLovin are
// both ready, the check answers true because of AppLovin, yet the Audience Network video is shown.
// When nothing is ready, nothing is shown and no load is started.
void AdsManager::ShowRewardedVideo() {
  debug_log("ShowRewardedVideo At Adsmanager");
  if (Check_FB_RewardedVideo()) {
    Show_FB_RewardedVideo();
  } else if (Check_ApplovinRewardedVideo()) {
    ShowApplovinRewardedVideo();
  } else if (Check_Admob_RewardAd()) {
    ShowAdmob_RewardAd();
  } else if (Check_Kestrel_RewardAd()) {
    ShowKestrel_RewardAd();
  }
}

// --- readiness ---

bool AdsManager::Check_FB_RewardedVideo() {
  if (!Enable_FaceBookAdNetwork) return false;
  debug_log("Check_FB_RewardedVideo At Adsmanager");
  // The network is not asked: the flag is set by the loaded handler and cleared by a show or a new
  // load.
  return isLoaded_RewardAd_FB;
}

bool AdsManager::Check_ApplovinRewardedVideo() {
  if (!Enable_ApplovinAdNetwork || applovin_blocked_here()) return false;
  debug_log("Check_ApplovinRewardedVideo At Adsmanager");
  bl::ads::AdNetworks* n = networks();
  return n && n->applovin().is_incent_interstitial_ready();
}

bool AdsManager::Check_Admob_RewardAd() {
  if (!Enable_AdmobAdNetwork) return false;
  debug_log("Check_ShowAdmob_RewardAd At Adsmanager");
  // The slot is empty until the first request, which counts as not ready.
  return admob_RewardAd && admob_RewardAd->is_loaded();
}

bool AdsManager::Check_Kestrel_RewardAd() {
  if (!Enable_KestrelAdNetwork) return false;
  debug_log("Check_Kestrel_RewardAd At Adsmanager");
  bl::ads::AdNetworks* n = networks();
  return n && n->kestrel().is_ready(Kestrel_Android_RewardVideo_PlacementId);
}

// --- shows ---

void AdsManager::Show_FB_RewardedVideo() {
  if (!Enable_FaceBookAdNetwork) return;
  debug_log("Show_FB_RewardedVideo At Adsmanager");
  if (isLoaded_RewardAd_FB) {
    if (rewardedVideoAd_FB) rewardedVideoAd_FB->show();
    // Cleared at the show, so the same video is not offered twice. No new load starts here.
    isLoaded_RewardAd_FB = false;
  } else {
    debug_log("Ad not loaded. Click load to request an ad.");
  }
}

void AdsManager::ShowApplovinRewardedVideo() {
  if (!Enable_ApplovinAdNetwork || applovin_blocked_here()) return;
  debug_log("ShowAppLovin Rewarded Video At Adsmanager");
  // Readiness is not tested here; ShowRewardedVideo checks it first, while a direct caller such as
  // the test panel does not.
  if (bl::ads::AdNetworks* n = networks()) n->applovin().show_rewarded_interstitial();
}

void AdsManager::ShowAdmob_RewardAd() {
  if (!Enable_AdmobAdNetwork) return;
  debug_log("ShowAdmob_RewardAd At Adsmanager");
  if (admob_RewardAd && admob_RewardAd->is_loaded()) {
    admob_RewardAd->show();
  } else {
    // This call shows nothing: it only requests a video for a later attempt.
    Request_Admob_RewardAdVideo();
  }
}

void AdsManager::ShowKestrel_RewardAd() {
  if (!Enable_KestrelAdNetwork) return;
  debug_log("ShowKestrel_RewardAd At Adsmanager");
  if (bl::ads::AdNetworks* n = networks()) n->kestrel().show(Kestrel_Android_RewardVideo_PlacementId);
}

// --- loads ---

void AdsManager::Request_Admob_RewardAdVideo() {
  if (!Enable_AdmobAdNetwork) return;
  debug_log("Request_Admob_RewardAdVideo At Adsmanager");
  bl::ads::AdNetworks* n = networks();
  if (!n) return;
  const std::string unit = TestAdsEnable ? kTestRewardedUnit : admob_Rewarded_AndroidId;
  // The slot is filled before the events are registered, because that call takes no ad and must
  // find the new one there. Registration in turn comes before the load, so that an early result is
  // not missed.
  admob_RewardAd = n->admob().create_rewarded_ad(unit);
  const bl::ads::AdRequest request = admob_request();
  if (AdmobEvent* events = AdmobEvent::instance.get()) events->RegisterAdmob_RewardAdEvent();
  admob_RewardAd->load(request);
}

// Repeats the SDK set-up of InitApplovin, so it does not depend on that having run, then loads a
// rewarded video instead of an interstitial.
void AdsManager::InitApplovinRewardedVideo() {
  if (!Enable_ApplovinAdNetwork || applovin_blocked_here()) return;
  debug_log("InitApplovin RewardedVideo At Adsmanager");
  bl::ads::AdNetworks* n = networks();
  if (!n) return;
  bl::ads::AppLovin& applovin = n->applovin();
  if (TestAdsEnable) applovin.set_test_ads_enabled("true");
  applovin.initialize_sdk();
  applovin.set_event_receiver("ApplovinCustomEvents");
  applovin.load_incentivized_interstitial();
}

void AdsManager::LoadRewardedVideo_FB() {
  if (!Enable_FaceBookAdNetwork) return;
  debug_log("Loading rewardedVideo ad At Adsmanager");
  bl::ads::AdNetworks* n = networks();
  if (!n) return;
  rewardedVideoAd_FB = n->audience().create_rewarded_video(FB_RewardedVideo_AndroidID);
  // The flag speaks for the video in the slot, and this one has not loaded yet.
  isLoaded_RewardAd_FB = false;
  rewardedVideoAd_FB->register_host(object().handle());

  // Events of a video that a newer one has replaced in the slot are ignored: a late "loaded" would mark
  // the newer one loaded, a late "closed" would dispose it.
  std::weak_ptr<bl::ads::AudienceRewardedVideo> self = rewardedVideoAd_FB;
  // The handlers hold a weak pointer because the ad stores them: a shared one would make the ad
  // keep itself alive. If video A is replaced by B, a late event from A finds either an expired
  // pointer or an ad that differs from the slot, and is dropped.
  auto current = [self] {
    auto ad = self.lock();
    return ad && ad == rewardedVideoAd_FB;
  };
  bl::ads::AudienceHandlers h;
  h.owner = handle();
  h.loaded = [this, current] {
    if (!current()) return;
    debug_log("RewardedVideo ad loaded.");
    isLoaded_RewardAd_FB = true;
    didClose_Reward = false;
    // The validity answer is only asked for the line.
    if (debugLogEnable) {
      const bool valid = rewardedVideoAd_FB && rewardedVideoAd_FB->is_valid();
      debug_log(std::string("Ad loaded and is ") + (valid ? "valid" : "invalid") +
                ". Click show to present!");
    }
  };
  // The loaded flag is already false from the start of the load, so a failure only logs. Nothing
  // retries until the next load is asked for.
  h.failed = [this, current](const std::string& error) {
    if (!current()) return;
    debug_log("RewardedVideo ad failed to load with error: " + error);
    debug_log("RewardedVideo ad failed to load. Check console for details.");
  };
  h.impression = [this, current] {
    if (current()) debug_log("RewardedVideo ad logged impression.");
  };
  h.click = [this, current] {
    if (current()) debug_log("RewardedVideo ad clicked.");
  };
  h.validated = [this, current] {
    if (current()) debug_log("Rewarded video ad validated by server");
  };
  h.not_validated = [this, current] {
    if (current()) debug_log("Rewarded video ad not validated, or no response from server");
  };
  // Emptying the slot makes current() false for this video, so whatever it reports afterwards is
  // ignored. Unlike the interstitial, it does not load a successor.
  h.closed = [this, current] {
    if (!current()) return;
    debug_log("Rewarded video ad did close.");
    didClose_Reward = true;
    if (rewardedVideoAd_FB) {
      rewardedVideoAd_FB->dispose();
      rewardedVideoAd_FB.reset();
    }
  };
  h.activity_destroyed = [this, current] {
    if (!current()) return;
    // Reached only while the video is still in the slot, so a normal close, which empties the
    // slot, does not produce these lines.
    if (!didClose_Reward) {
      debug_log("Rewarded video activity destroyed without being closed first.");
      debug_log("Game should resume. User should not get a reward.");
    }
  };
  // Handlers go in before the load, so that even an immediate answer finds them.
  rewardedVideoAd_FB->set_handlers(std::move(h));
  rewardedVideoAd_FB->load();
}

}  // namespace busline
