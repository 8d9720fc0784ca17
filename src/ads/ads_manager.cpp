#include "ads/ads_manager.h"

#include "platform/core/object.h"
#include "platform/core/world.h"

void AdsManager::on_create() {
  if (AdsManager* existing = instance.get(); existing && existing != this) {
    world().destroy(object());
    return;
  }
  instance = handle_as<AdsManager>();
  world().set_persistent(object());
}

void AdsManager::ShowInterstitial_Admob() { ++interstitial_requests; }
void AdsManager::ShowChartBoost() { ++chartboost_requests; }
void AdsManager::HideBanner() { ++banner_hides; }
void AdsManager::ShowKestrelAd() { ++kestrel_requests; }
void AdsManager::ShowBanner() { ++banner_requests; }
void AdsManager::ShowInterstitial_FB() { ++fb_interstitial_requests; }
void AdsManager::ShowAppLovin() { ++applovin_requests; }
void AdsManager::RateUs() { ++rate_us_requests; }
void AdsManager::PrivacyPolicy() { ++privacy_policy_requests; }
