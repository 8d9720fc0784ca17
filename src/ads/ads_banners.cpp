// Banners: Audience Network first, AdMob second, Kestrel Ads third, as the banner preferences choose. A
// failed Audience Network banner falls back to the next preference; a failed AdMob banner goes to Kestrel
// Ads (see AdmobEvent); the Kestrel Ads banner is shown by a routine that polls until its placement is
// ready.

#include "ads/admob_event.h"
#include "ads/ads_manager.h"
#include "platform/ads/ad_networks.h"
#include "platform/core/world.h"

namespace busline {

namespace {

// Reads the manager afresh at each step: the routine may belong to another component and outlive a
// scene, and the manager it started from may be gone.
bl::Routine kestrel_banner_when_ready() {
  const AdsManager* m = AdsManager::instance.get();
  if (!m || !m->Enable_KestrelAdNetwork) {
    co_await bl::next_frame();
    co_return;
  }
  m->debug_log("Show_Kestrel_BannerWhenReady At Adsmanager");
  const std::string placement = m->Kestrel_Android_Banner_PlacementId;
  for (;;) {
    bl::ads::AdNetworks* n = bl::ads::networks();
    const AdsManager* now = AdsManager::instance.get();
    // Held in the level, the routine keeps polling, so the banner still comes once a later scene shows
    // banners again.
    if (n && n->kestrel().is_ready(placement) && !(now && now->banners_held())) {
      n->kestrel().banner_set_position(
          to_network(now ? now->kestrel_BannerPosition : KestrelBannerPosition::TOP_CENTER));
      n->kestrel().banner_show(placement);
      co_return;
    }
    co_await bl::wait_seconds(0.5);
  }
}

}  // namespace

bl::Routine AdsManager::Show_Kestrel_BannerWhenReady() {
  return kestrel_banner_when_ready();
}

bool AdsManager::banners_held() const {
  return bannerless_scene_ != 0 && bannerless_scene_ == world().scenes_loaded();
}

void AdsManager::InitializeBanner() {
  debug_log("InitializeBanner At Adsmanager");
  if (EnableFaceBook_Banner) {
    LoadBanner_FB();
  } else if (EnableAdmob_Banner) {
    RequestBanner_Admob();
  } else if (EnableKestrel_Banner) {
    start_routine(Show_Kestrel_BannerWhenReady());
  }
}

void AdsManager::ShowBanner() {
  debug_log("ShowBanner At Adsmanager");
  bannerless_scene_ = 0;
  if (EnableFaceBook_Banner) {
    Show_Banner_FB(true);
  } else if (EnableAdmob_Banner) {
    ShowAdmob_Banner();
  } else if (EnableKestrel_Banner) {
    Show_KestrelBanner(true);
  }
}

void AdsManager::HideBanner() {
  debug_log("HideBanner At Adsmanager");
  // A scene that hides the banners before its first frame (the level, as it is created) shows none; a
  // hide later on (the test panel) leaves a waiting Kestrel routine to show its banner when ready.
  if (frame_scene_ != world().scenes_loaded()) bannerless_scene_ = world().scenes_loaded();
  HideAdmob_Banner();
  Show_Banner_FB(false);
  Show_KestrelBanner(false);
}

// --- Audience Network ---

void AdsManager::LoadBanner_FB() {
  // The old view goes even while the network is switched off.
  if (adView_FBbanner) {
    adView_FBbanner->dispose();
    adView_FBbanner.reset();
  }
  if (!Enable_FaceBookAdNetwork) return;
  debug_log("Loading Banner At Adsmanager");
  bl::ads::AdNetworks* n = networks();
  if (!n) return;
  adView_FBbanner =
      n->audience().create_ad_view(FB_Banner_AndroidID, bl::ads::AudienceAdSize::BannerHeight50);
  adView_FBbanner->register_host(object().handle());

  bl::ads::AudienceHandlers h;
  h.owner = handle();
  h.loaded = [this] {
    debug_log("Banner loaded.");
    if (adView_FBbanner) adView_FBbanner->show(to_network(FB_BannerAdViewPosition));
  };
  h.failed = [this](const std::string& error) {
    debug_log("Banner failed to load with error: " + error);
    adView_FBbanner.reset();
    if (EnableAdmob_Banner) {
      RequestBanner_Admob();
    } else if (EnableKestrel_Banner) {
      start_routine(Show_Kestrel_BannerWhenReady());
    }
  };
  h.impression = [this] { debug_log("Banner logged impression."); };
  h.click = [this] { debug_log("Banner clicked."); };
  adView_FBbanner->set_handlers(std::move(h));
  adView_FBbanner->load();
}

void AdsManager::Show_Banner_FB(bool isShow) {
  if (!Enable_FaceBookAdNetwork) return;
  debug_log("Loading Banner At Adsmanager");
  if (isShow) {
    // Every show builds and loads a new view.
    LoadBanner_FB();
  } else if (adView_FBbanner) {
    adView_FBbanner->dispose();
    adView_FBbanner.reset();
  }
}

// --- AdMob ---

void AdsManager::RequestBanner_Admob() {
  if (!Enable_AdmobAdNetwork) return;
  debug_log("RequestBanner Admob At Adsmanager");
  bl::ads::AdNetworks* n = networks();
  if (!n) return;
  const std::string unit = TestAdsEnable ? kTestBannerUnit : AdmobBanner_Android_Id;
  if (admob_BannerView) admob_BannerView->destroy();
  admob_BannerView = n->admob().create_banner_view(unit, bl::ads::AdmobAdSize::SmartBanner,
                                                   to_network(Admob_BannerPosition));
  const bl::ads::AdRequest request = admob_request();
  if (AdmobEvent* events = AdmobEvent::instance.get()) events->RegisterAdmobBannerEvent();
  admob_BannerView->load(request);
  admob_BannerView->show();
}

void AdsManager::ShowAdmob_Banner() {
  if (!Enable_AdmobAdNetwork) return;
  debug_log("ShowAdmob_Banner At Adsmanager");
  if (admob_BannerView) admob_BannerView->show();
}

void AdsManager::HideAdmob_Banner() {
  if (!Enable_AdmobAdNetwork) return;
  debug_log("HideAdmob_Banner At Adsmanager");
  if (admob_BannerView) admob_BannerView->hide();
}

// --- Kestrel Ads ---

void AdsManager::Show_KestrelBanner(bool isShow) {
  if (!Enable_KestrelAdNetwork) return;
  debug_log("Show_KestrelBanner At Adsmanager");
  bl::ads::AdNetworks* n = networks();
  if (!n) return;
  const bool loaded = n->kestrel().banner_is_loaded();
  if (isShow) {
    if (loaded) {
      n->kestrel().banner_show(Kestrel_Android_Banner_PlacementId);
    } else {
      start_routine(Show_Kestrel_BannerWhenReady());
    }
  } else if (loaded) {
    n->kestrel().banner_hide(/*destroy=*/false);
  }
}

}  // namespace busline
