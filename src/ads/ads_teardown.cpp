// DestroyAllAds: tears down the banners and the AdMob interstitial after a short wait. It tests no network
// switch and leaves rewarded ads and the other interstitials alone.

#include "ads/ads_manager.h"
#include "platform/ads/ad_networks.h"

namespace busline {

namespace {

void teardown_log(const char* line) {
  if (const AdsManager* m = AdsManager::instance.get()) m->debug_log(line);
}

// Started by whoever calls it, on its own component: it reads the manager afresh after its wait.
bl::Routine destroy_all_ads() {
  co_await bl::wait_seconds(0.15);
  if (AdsManager::admob_BannerView) {
    teardown_log("destroy admob banner");
    AdsManager::admob_BannerView->hide();
    AdsManager::admob_BannerView->destroy();
    AdsManager::admob_BannerView.reset();
  }
  if (AdsManager::admob_Interstitial) {
    teardown_log("destroy admob interstitial");
    AdsManager::admob_Interstitial->destroy();
    AdsManager::admob_Interstitial.reset();
  }
  if (AdsManager::adView_FBbanner) {
    teardown_log("destroy FB Banner");
    AdsManager::adView_FBbanner->dispose();
    AdsManager::adView_FBbanner.reset();
  }
  if (bl::ads::AdNetworks* n = bl::ads::networks(); n && n->kestrel().banner_is_loaded())
    n->kestrel().banner_hide(/*destroy=*/true);
}

}  // namespace

bl::Routine AdsManager::DestroyAllAds() {
  return destroy_all_ads();
}

}  // namespace busline
