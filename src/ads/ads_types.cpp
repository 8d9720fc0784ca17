/*
 * Describes the ad components to the type registry, pairing each name with a member pointer so
 * that fields and operations can be reached by text. register_ads_types is the way in: it passes
 * one registry by reference to three helpers, for the manager, the network event receivers and
 * AdsButtoncalling. Each helper adds a type and chains its entries onto what add returns. The
 * helpers share nothing but the registry. Taking a member's address runs nothing, so listing
 * InitAllAds or DestroyAllAds here starts and stops no network.
 */
#include "ads/ads_types.h"

#include "ads/admob_event.h"
#include "ads/ads_buttoncalling.h"
#include "ads/ads_manager.h"
#include "ads/applovin_custom_events.h"
#include "ads/chartboost_event.h"
#include "ads/kestrel_ads_event_listener.h"
#include "platform/data/type_registry.h"

namespace busline {

namespace {

// AdsManager is the one type here registered with fields as well as operations. The compiler sees
// no link between a string and the pointer beside it: renaming a C++ member breaks the build until
// the pointer is changed, while a mistyped or stale string still compiles and registers a
// different name. When renaming a member, decide on purpose whether its string changes too,
// because a lookup by the old text depends on it.
void register_manager(bl::TypeRegistry& registry) {
  using M = AdsManager;
  // Spellings such as isHandlleChartboostEvent, PrivacyPloicyURL and GDPRDialoge are part of the
  // registered names, so altering just the string changes what the entry is called. The Android
  // and IOS settings are listed side by side with no platform condition, so the set of names does
  // not vary with the platform. The static members that DestroyAllAds clears, such as
  // admob_BannerView, are not listed; the address of a static member is a plain pointer, not a
  // pointer to member. New entries go before the semicolon that ends the chain.
  registry.add<M>("AdsManager")
      .field("splashScreen", &M::splashScreen)
      .field("splashDeactiveTime", &M::splashDeactiveTime)
      .field("FB_BannerAdViewPosition", &M::FB_BannerAdViewPosition)
      .field("Admob_BannerPosition", &M::Admob_BannerPosition)
      .field("kestrel_BannerPosition", &M::kestrel_BannerPosition)
      .field("Enable_FaceBookAdNetwork", &M::Enable_FaceBookAdNetwork)
      .field("Enable_AdmobAdNetwork", &M::Enable_AdmobAdNetwork)
      .field("Enable_KestrelAdNetwork", &M::Enable_KestrelAdNetwork)
      .field("Enable_ApplovinAdNetwork", &M::Enable_ApplovinAdNetwork)
      .field("Enable_ChartboostAdNetwork", &M::Enable_ChartboostAdNetwork)
      .field("EnableFaceBook_Banner", &M::EnableFaceBook_Banner)
      .field("EnableAdmob_Banner", &M::EnableAdmob_Banner)
      .field("EnableKestrel_Banner", &M::EnableKestrel_Banner)
      .field("admob_Android_appId", &M::admob_Android_appId)
      .field("AdmobBanner_Android_Id", &M::AdmobBanner_Android_Id)
      .field("admob_Interstitial_AndroidId", &M::admob_Interstitial_AndroidId)
      .field("admob_Rewarded_AndroidId", &M::admob_Rewarded_AndroidId)
      .field("chartboost_Android_Appid", &M::chartboost_Android_Appid)
      .field("chartboost_Android_App_Signature", &M::chartboost_Android_App_Signature)
      .field("KestrelAd_AndroidId", &M::KestrelAd_AndroidId)
      .field("Kestrel_Android_Banner_PlacementId", &M::Kestrel_Android_Banner_PlacementId)
      .field("Kestrel_Android_Video_PlacementId", &M::Kestrel_Android_Video_PlacementId)
      .field("Kestrel_Android_RewardVideo_PlacementId", &M::Kestrel_Android_RewardVideo_PlacementId)
      .field("FB_Banner_AndroidID", &M::FB_Banner_AndroidID)
      .field("FB_Interstitial_AndroidID", &M::FB_Interstitial_AndroidID)
      .field("FB_RewardedVideo_AndroidID", &M::FB_RewardedVideo_AndroidID)
      .field("applovinAndroidKey", &M::applovinAndroidKey)
      .field("admob_IOS_appId", &M::admob_IOS_appId)
      .field("admobBanner_IOS_Id", &M::admobBanner_IOS_Id)
      .field("admob_Interstitial_IOSId", &M::admob_Interstitial_IOSId)
      .field("admob_Rewarded_IOSId", &M::admob_Rewarded_IOSId)
      .field("chartboost_IOS_Appid", &M::chartboost_IOS_Appid)
      .field("chartboost_IOS_App_Signature", &M::chartboost_IOS_App_Signature)
      .field("KestrelAd_IOSId", &M::KestrelAd_IOSId)
      .field("Kestrel_IOS_Banner_PlacementId", &M::Kestrel_IOS_Banner_PlacementId)
      .field("Kestrel_IOS_Video_PlacementId", &M::Kestrel_IOS_Video_PlacementId)
      .field("Kestrel_IOS_RewardVideo_PlacementId", &M::Kestrel_IOS_RewardVideo_PlacementId)
      .field("FB_Banner_IOSID", &M::FB_Banner_IOSID)
      .field("FB_Interstitial_IOSID", &M::FB_Interstitial_IOSID)
      .field("FB_RewardedVideo_IOSID", &M::FB_RewardedVideo_IOSID)
      .field("applovinIOSKey", &M::applovinIOSKey)
      .field("rateUsLink", &M::rateUsLink)
      .field("moreAppsLink", &M::moreAppsLink)
      .field("isHandleEvents", &M::isHandleEvents)
      .field("isHandlleChartboostEvent", &M::isHandlleChartboostEvent)
      .field("RewardedVideoActive", &M::RewardedVideoActive)
      .field("TestAdsEnable", &M::TestAdsEnable)
      .field("GDPRDialoge", &M::GDPRDialoge)
      .field("PrivacyPloicyURL", &M::PrivacyPloicyURL)
      .field("debugLogEnable", &M::debugLogEnable)
      .field("kestrelAdEventListener", &M::kestrelAdEventListener)
      .field("isLoaded_Interstitial_FB", &M::isLoaded_Interstitial_FB)
      .field("didClose", &M::didClose)
      .field("isLoaded_RewardAd_FB", &M::isLoaded_RewardAd_FB)
      .field("didClose_Reward", &M::didClose_Reward)
      .operation("SetGDPRActivation", &M::SetGDPRActivation)
      .operation("SplashDeActive", &M::SplashDeActive)
      .operation("InitAllAds", &M::InitAllAds)
      .operation("InitializeGoogleMobileAds", &M::InitializeGoogleMobileAds)
      .operation("CreateChartboost", &M::CreateChartboost)
      .operation("Cache_ChartBoostAds", &M::Cache_ChartBoostAds)
      .operation("InitApplovin", &M::InitApplovin)
      .operation("InitKestrelAd", &M::InitKestrelAd)
      .operation("InitializeBanner", &M::InitializeBanner)
      .operation("ShowBanner", &M::ShowBanner)
      .operation("HideBanner", &M::HideBanner)
      .operation("LoadBanner_FB", &M::LoadBanner_FB)
      .operation("Show_Banner_FB", &M::Show_Banner_FB)
      .operation("RequestBanner_Admob", &M::RequestBanner_Admob)
      .operation("ShowAdmob_Banner", &M::ShowAdmob_Banner)
      .operation("HideAdmob_Banner", &M::HideAdmob_Banner)
      .operation("Show_KestrelBanner", &M::Show_KestrelBanner)
      .operation("Show_Kestrel_BannerWhenReady", &M::Show_Kestrel_BannerWhenReady)
      .operation("ShowInterstitial_Admob", &M::ShowInterstitial_Admob)
      .operation("RequestInterstitial_Admob", &M::RequestInterstitial_Admob)
      .operation("ShowInterstitial_FB", &M::ShowInterstitial_FB)
      .operation("LoadInterstitial_FB", &M::LoadInterstitial_FB)
      .operation("ShowChartBoost", &M::ShowChartBoost)
      .operation("ShowKestrelAd", &M::ShowKestrelAd)
      .operation("ShowAppLovin", &M::ShowAppLovin)
      .operation("Show_Priority_InterStitialAd", &M::Show_Priority_InterStitialAd)
      .operation("CheckRewardedVideoIsAvailable", &M::CheckRewardedVideoIsAvailable)
      .operation("ShowRewardedVideo", &M::ShowRewardedVideo)
      .operation("Check_FB_RewardedVideo", &M::Check_FB_RewardedVideo)
      .operation("Check_ApplovinRewardedVideo", &M::Check_ApplovinRewardedVideo)
      .operation("Check_Admob_RewardAd", &M::Check_Admob_RewardAd)
      .operation("Check_Kestrel_RewardAd", &M::Check_Kestrel_RewardAd)
      .operation("Show_FB_RewardedVideo", &M::Show_FB_RewardedVideo)
      .operation("ShowApplovinRewardedVideo", &M::ShowApplovinRewardedVideo)
      .operation("ShowAdmob_RewardAd", &M::ShowAdmob_RewardAd)
      .operation("ShowKestrel_RewardAd", &M::ShowKestrel_RewardAd)
      .operation("LoadRewardedVideo_FB", &M::LoadRewardedVideo_FB)
      .operation("InitApplovinRewardedVideo", &M::InitApplovinRewardedVideo)
      .operation("Request_Admob_RewardAdVideo", &M::Request_Admob_RewardAdVideo)
      .operation("RateUs", &M::RateUs)
      .operation("MoreApps", &M::MoreApps)
      .operation("PrivacyPolicy", &M::PrivacyPolicy)
      .operation("DestroyAllAds", &M::DestroyAllAds);
}

// These four classes get operations but no fields, so state such as ChartboostEvent's
// subscription_ stays out of the registry; being private, it could not be named from this free
// function anyway. Registering a handler does not connect it to its network. For Chartboost that
// happens in on_enable and for Kestrel in as_listener, so a new event there needs its wiring in
// the class as well as an entry here if it is to be reached by name.
void register_adapters(bl::TypeRegistry& registry) {
  // HandleOnAdLoaded, HandleInterstitialLoaded and HandleRewardedAdLoaded are separate entries
  // with similar names. When copying a line, change both the string and the pointer: if just one
  // is changed, a name is bound to the wrong handler and the compiler has nothing to object to.
  registry.add<AdmobEvent>("AdmobEvent")
      .operation("RegisterAdmobBannerEvent", &AdmobEvent::RegisterAdmobBannerEvent)
      .operation("RegisterAdmob_InterstitialEvent", &AdmobEvent::RegisterAdmob_InterstitialEvent)
      .operation("RegisterAdmob_RewardAdEvent", &AdmobEvent::RegisterAdmob_RewardAdEvent)
      .operation("HandleOnAdLoaded", &AdmobEvent::HandleOnAdLoaded)
      .operation("HandleOnAdFailedToLoad", &AdmobEvent::HandleOnAdFailedToLoad)
      .operation("HandleOnAdOpened", &AdmobEvent::HandleOnAdOpened)
      .operation("HandleOnAdClosed", &AdmobEvent::HandleOnAdClosed)
      .operation("HandleOnAdLeavingApplication", &AdmobEvent::HandleOnAdLeavingApplication)
      .operation("HandleInterstitialLoaded", &AdmobEvent::HandleInterstitialLoaded)
      .operation("HandleInterstitialFailedToLoad", &AdmobEvent::HandleInterstitialFailedToLoad)
      .operation("HandleInterstitialOpened", &AdmobEvent::HandleInterstitialOpened)
      .operation("HandleInterstitialClosed", &AdmobEvent::HandleInterstitialClosed)
      .operation("HandleInterstitialLeftApplication", &AdmobEvent::HandleInterstitialLeftApplication)
      .operation("HandleRewardedAdLoaded", &AdmobEvent::HandleRewardedAdLoaded)
      .operation("HandleRewardedAdFailedToLoad", &AdmobEvent::HandleRewardedAdFailedToLoad)
      .operation("HandleRewardedAdOpening", &AdmobEvent::HandleRewardedAdOpening)
      .operation("HandleRewardedAdFailedToShow", &AdmobEvent::HandleRewardedAdFailedToShow)
      .operation("HandleUserEarnedReward", &AdmobEvent::HandleUserEarnedReward)
      .operation("HandleRewardedAdClosed", &AdmobEvent::HandleRewardedAdClosed);
  // The nineteen event handlers are listed, while on_create, on_enable and on_disable are left
  // out. Signatures differ within the chain: didInitialize takes a bool, didCompleteRewardedVideo
  // a location and an int, and the two shouldDisplay handlers return a bool. Changing a handler's
  // parameters therefore changes the type of the pointer passed here, although the line itself
  // reads the same.
  registry.add<ChartboostEvent>("ChartboostEvent")
      .operation("didInitialize", &ChartboostEvent::didInitialize)
      .operation("didFailToLoadInterstitial", &ChartboostEvent::didFailToLoadInterstitial)
      .operation("didDismissInterstitial", &ChartboostEvent::didDismissInterstitial)
      .operation("didCloseInterstitial", &ChartboostEvent::didCloseInterstitial)
      .operation("didClickInterstitial", &ChartboostEvent::didClickInterstitial)
      .operation("didCacheInterstitial", &ChartboostEvent::didCacheInterstitial)
      .operation("shouldDisplayInterstitial", &ChartboostEvent::shouldDisplayInterstitial)
      .operation("didDisplayInterstitial", &ChartboostEvent::didDisplayInterstitial)
      .operation("didFailToRecordClick", &ChartboostEvent::didFailToRecordClick)
      .operation("didFailToLoadRewardedVideo", &ChartboostEvent::didFailToLoadRewardedVideo)
      .operation("didDismissRewardedVideo", &ChartboostEvent::didDismissRewardedVideo)
      .operation("didCloseRewardedVideo", &ChartboostEvent::didCloseRewardedVideo)
      .operation("didClickRewardedVideo", &ChartboostEvent::didClickRewardedVideo)
      .operation("didCacheRewardedVideo", &ChartboostEvent::didCacheRewardedVideo)
      .operation("shouldDisplayRewardedVideo", &ChartboostEvent::shouldDisplayRewardedVideo)
      .operation("didCompleteRewardedVideo", &ChartboostEvent::didCompleteRewardedVideo)
      .operation("didDisplayRewardedVideo", &ChartboostEvent::didDisplayRewardedVideo)
      .operation("didPauseClickForConfirmation", &ChartboostEvent::didPauseClickForConfirmation)
      .operation("willDisplayVideo", &ChartboostEvent::willDisplayVideo);
  // One operation is enough for AppLovin, since the handler takes the event as text and picks the
  // branch itself. A new kind of event needs a branch in onAppLovinEventReceived and no change
  // here.
  registry.add<ApplovinCustomEvents>("ApplovinCustomEvents")
      .operation("onAppLovinEventReceived", &ApplovinCustomEvents::onAppLovinEventReceived);
  // This string names the type; the object name that the listener's header asks for is a separate
  // matter and is not set here. as_listener is not listed, so the four handlers are registered by
  // name but the bundle built from them is not.
  registry.add<KestrelAdsEventListener>("KestrelAdsEventListener")
      .operation("OnKestrelAdsReady", &KestrelAdsEventListener::OnKestrelAdsReady)
      .operation("OnKestrelAdsDidFinish", &KestrelAdsEventListener::OnKestrelAdsDidFinish)
      .operation("OnKestrelAdsDidError", &KestrelAdsEventListener::OnKestrelAdsDidError)
      .operation("OnKestrelAdsDidStart", &KestrelAdsEventListener::OnKestrelAdsDidStart);
}

// Entries belong to the type they are chained to, which is why ShowBanner, HideBanner,
// ShowChartBoost and ShowKestrelAd can stand both here and in the manager's list. Each pair shares
// its text but has two different member pointers.
void register_test_panel(bl::TypeRegistry& registry) {
  using P = AdsButtoncalling;
  // Case and spelling count: showfbinterstitial is all lower case and ShowRewardeAd has no second
  // d, so a lookup for ShowFBInterstitial or ShowRewardedAd would be asking for different text.
  registry.add<P>("AdsButtoncalling")
      .operation("ShowBanner", &P::ShowBanner)
      .operation("HideBanner", &P::HideBanner)
      .operation("ShowFBBanner", &P::ShowFBBanner)
      .operation("ShowAdmobBanner", &P::ShowAdmobBanner)
      .operation("ShowKestrelBanner", &P::ShowKestrelBanner)
      .operation("ShowInterstitial", &P::ShowInterstitial)
      .operation("showfbinterstitial", &P::showfbinterstitial)
      .operation("ShowChartBoost", &P::ShowChartBoost)
      .operation("ShowKestrelAd", &P::ShowKestrelAd)
      .operation("ShowApplovin", &P::ShowApplovin)
      .operation("ShowRewardeAd", &P::ShowRewardeAd)
      .operation("ShowFB_RewardedVideo", &P::ShowFB_RewardedVideo)
      .operation("ShowApplovinRewardeAd", &P::ShowApplovinRewardeAd)
      .operation("ShowKestrelRewardeAd", &P::ShowKestrelRewardeAd)
      .operation("OnAdmobToggle", &P::OnAdmobToggle)
      .operation("OnFacebookToggle", &P::OnFacebookToggle)
      .operation("OnChartboostToggle", &P::OnChartboostToggle)
      .operation("OnApplovinToggle", &P::OnApplovinToggle)
      .operation("OnKestrelToggle", &P::OnKestrelToggle)
      .operation("NextScene", &P::NextScene)
      .operation("PrevScene", &P::PrevScene);
}

}  // namespace

// Keeps no record of having run, so a second call on the same registry repeats every add. Call it
// once, before an ad type is first looked up by name. The helpers use nothing from one another, so
// a new one can be added in any position.
void register_ads_types(bl::TypeRegistry& registry) {
  register_manager(registry);
  register_adapters(registry);
  register_test_panel(registry);
}

}  // namespace busline
