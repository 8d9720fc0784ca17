#include "ads/ads_types.h"

#include "ads/ads_manager.h"
#include "platform/data/type_registry.h"

void register_ads_types(bl::TypeRegistry& registry) {
  registry.add<AdsManager>("AdsManager")
      .field("interstitialRequests", &AdsManager::interstitial_requests)
      .field("chartboostRequests", &AdsManager::chartboost_requests)
      .field("bannerHides", &AdsManager::banner_hides)
      .field("kestrelRequests", &AdsManager::kestrel_requests)
      .field("bannerRequests", &AdsManager::banner_requests)
      .field("fbInterstitialRequests", &AdsManager::fb_interstitial_requests)
      .field("appLovinRequests", &AdsManager::applovin_requests)
      .field("rateUsRequests", &AdsManager::rate_us_requests)
      .field("privacyPolicyRequests", &AdsManager::privacy_policy_requests)
      .operation("ShowInterstitial_Admob", &AdsManager::ShowInterstitial_Admob)
      .operation("ShowChartBoost", &AdsManager::ShowChartBoost)
      .operation("HideBanner", &AdsManager::HideBanner)
      .operation("ShowKestrelAd", &AdsManager::ShowKestrelAd)
      .operation("ShowBanner", &AdsManager::ShowBanner)
      .operation("ShowInterstitial_FB", &AdsManager::ShowInterstitial_FB)
      .operation("ShowAppLovin", &AdsManager::ShowAppLovin)
      .operation("RateUs", &AdsManager::RateUs)
      .operation("PrivacyPolicy", &AdsManager::PrivacyPolicy);
}
