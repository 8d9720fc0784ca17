// Interstitials: each network's show operation with its fixed fallback, the loads of the AdMob and
// Audience Network interstitials, and the priority chain that picks a network by what it has ready.

#include <memory>

#include "ads/admob_event.h"
#include "ads/ads_manager.h"
#include "platform/ads/ad_networks.h"

namespace busline {

bool AdsManager::admob_interstitial_ready() const {
  // An empty slot (AdMob switched off, or nothing asked for yet) counts as not loaded.
  return admob_Interstitial && admob_Interstitial->is_loaded();
}

void AdsManager::ShowInterstitial_Admob() {
  if (!Enable_AdmobAdNetwork) return;
  debug_log("ShowInterstitial_Admob At Adsmanager");
  if (admob_interstitial_ready()) {
    admob_Interstitial->show();
  } else {
    ShowAppLovin();
  }
  RequestInterstitial_Admob();
}

void AdsManager::RequestInterstitial_Admob() {
  if (!Enable_AdmobAdNetwork) return;
  debug_log("Request Interstitial At Adsmanager");
  bl::ads::AdNetworks* n = networks();
  if (!n) return;
  const std::string unit = TestAdsEnable ? kTestInterstitialUnit : admob_Interstitial_AndroidId;
  admob_Interstitial = n->admob().create_interstitial(unit);
  const bl::ads::AdRequest request = admob_request();
  if (AdmobEvent* events = AdmobEvent::instance.get()) events->RegisterAdmob_InterstitialEvent();
  admob_Interstitial->load(request);
}

void AdsManager::ShowInterstitial_FB() {
  if (!Enable_FaceBookAdNetwork) return;
  debug_log("ShowInterstitial_FB At Adsmanager");
  if (isLoaded_Interstitial_FB) {
    if (interstitialAd_FB) interstitialAd_FB->show();
    isLoaded_Interstitial_FB = false;
  } else {
    LoadInterstitial_FB();
    ShowKestrelAd();
  }
}

void AdsManager::LoadInterstitial_FB() {
  if (!Enable_FaceBookAdNetwork) return;
  debug_log("Loading interstitial ad At Adsmanager");
  bl::ads::AdNetworks* n = networks();
  if (!n) return;
  interstitialAd_FB = n->audience().create_interstitial(FB_Interstitial_AndroidID);
  // The flag speaks for the interstitial in the slot, and this one has not loaded yet.
  isLoaded_Interstitial_FB = false;
  interstitialAd_FB->register_host(object().handle());

  // A newer interstitial may replace this one before it answers: its events are then nobody's business,
  // or a late "loaded" would mark the newer one loaded.
  std::weak_ptr<bl::ads::AudienceInterstitial> self = interstitialAd_FB;
  auto current = [self] {
    auto ad = self.lock();
    return ad && ad == interstitialAd_FB;
  };
  bl::ads::AudienceHandlers h;
  h.owner = handle();
  h.loaded = [this, current] {
    if (!current()) return;
    debug_log("Interstitial ad loaded.");
    isLoaded_Interstitial_FB = true;
    didClose = false;
  };
  h.failed = [this, current](const std::string& error) {
    if (!current()) return;
    debug_log("Interstitial ad failed to load with error: " + error);
  };
  h.impression = [this, current] {
    if (current()) debug_log("Interstitial ad logged impression.");
  };
  h.click = [this, current] {
    if (current()) debug_log("Interstitial ad clicked.");
  };
  h.closed = [this, self, current] {
    if (!current()) return;
    debug_log("Interstitial ad did close.");
    didClose = true;
    if (auto closed = self.lock()) closed->dispose();
    LoadInterstitial_FB();
  };
  h.activity_destroyed = [this, current] {
    if (!current()) return;
    if (!didClose) {
      debug_log("Interstitial activity destroyed without being closed first.");
      debug_log("Game should resume.");
    }
  };
  interstitialAd_FB->set_handlers(std::move(h));
  interstitialAd_FB->load();
}

void AdsManager::ShowChartBoost() {
  if (!Enable_ChartboostAdNetwork) return;
  debug_log("ShowChartBoost At Adsmanager");
  bl::ads::AdNetworks* n = networks();
  if (!n) return;
  bl::ads::Chartboost& chartboost = n->chartboost();
  if (chartboost.has_interstitial(bl::ads::kChartboostDefaultLocation)) {
    chartboost.show_interstitial(bl::ads::kChartboostDefaultLocation);
  } else {
    chartboost.cache_interstitial(bl::ads::kChartboostDefaultLocation);
    ShowKestrelAd();
  }
}

void AdsManager::ShowKestrelAd() {
  if (!Enable_KestrelAdNetwork) return;
  debug_log("Show Kestrel Ad At Adsmanager");
  bl::ads::AdNetworks* n = networks();
  if (!n) return;
  if (n->kestrel().is_ready(Kestrel_Android_Video_PlacementId)) {
    n->kestrel().show(Kestrel_Android_Video_PlacementId);
  } else {
    ShowAppLovin();
  }
}

void AdsManager::ShowAppLovin() {
  if (!Enable_ApplovinAdNetwork || applovin_blocked_here()) return;
  debug_log("ShowAppLovin Interstitial At Adsmanager");
  // No readiness test: AppLovin shows a preloaded interstitial if it has one.
  if (bl::ads::AdNetworks* n = networks()) n->applovin().show_interstitial();
}

void AdsManager::Show_Priority_InterStitialAd() {
  // The readiness tests ask the networks whatever their switches; the operations run then test them.
  bl::ads::AdNetworks* n = networks();
  if (isLoaded_Interstitial_FB) {
    ShowInterstitial_FB();
  } else if (admob_interstitial_ready()) {
    ShowInterstitial_Admob();
    LoadInterstitial_FB();
  } else if (n && n->applovin().has_preloaded_interstitial()) {
    ShowAppLovin();
    RequestInterstitial_Admob();
  } else if (n && n->kestrel().is_ready()) {
    ShowKestrelAd();
    n->applovin().preload_interstitial();
  } else {
    LoadInterstitial_FB();
    RequestInterstitial_Admob();
    if (n) n->applovin().preload_interstitial();
    InitKestrelAd();
  }
}

}  // namespace busline
