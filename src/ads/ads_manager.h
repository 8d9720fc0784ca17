#pragma once
// The ads manager: the game's one advertising component. It lives from the splash scene to the end of the
// process, asks once for advertising consent, starts the five networks, moves on to the next scene after
// the splash delay, and offers the banner, interstitial and rewarded-video operations that the menus and
// the level call. Other scenes reach it through the static `instance`, which is empty when no manager
// exists (a scene run on its own): callers then skip the call.
//
// Every log line is written only while `debugLogEnable` is set. An operation that belongs to a network
// returns at once, with no line and no fallback, while that network's switch is off.

#include <memory>
#include <string>
#include <string_view>

#include "ads/ad_positions.h"
#include "platform/ads/admob.h"
#include "platform/ads/audience_network.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/routine.h"

namespace bl {
class Object;
}
namespace bl::ads {
class AdNetworks;
}

namespace busline {

class KestrelAdsEventListener;

class AdsManager : public bl::Component {
 public:
  // --- settings ---
  bl::Handle<bl::Object> splashScreen;
  float splashDeactiveTime = 3.0f;
  FBBannerPosition FB_BannerAdViewPosition = FBBannerPosition::top;
  AdmobBannerPosition Admob_BannerPosition = AdmobBannerPosition::Top;
  KestrelBannerPosition kestrel_BannerPosition = KestrelBannerPosition::TOP_CENTER;
  bool Enable_FaceBookAdNetwork = true;
  bool Enable_AdmobAdNetwork = true;
  bool Enable_KestrelAdNetwork = true;
  bool Enable_ApplovinAdNetwork = true;
  bool Enable_ChartboostAdNetwork = true;
  bool EnableFaceBook_Banner = true;
  bool EnableAdmob_Banner = true;
  bool EnableKestrel_Banner = true;
  std::string admob_Android_appId;
  std::string AdmobBanner_Android_Id;
  std::string admob_Interstitial_AndroidId;
  std::string admob_Rewarded_AndroidId;
  std::string chartboost_Android_Appid;
  std::string chartboost_Android_App_Signature;
  std::string KestrelAd_AndroidId;
  std::string Kestrel_Android_Banner_PlacementId = "Banner";
  std::string Kestrel_Android_Video_PlacementId = "video";
  std::string Kestrel_Android_RewardVideo_PlacementId = "rewardedVideo";
  std::string FB_Banner_AndroidID;
  std::string FB_Interstitial_AndroidID;
  std::string FB_RewardedVideo_AndroidID;
  std::string applovinAndroidKey;  // the SDK finds its key itself; nothing here passes it on
  // The iOS identifiers are kept for the scene data; every operation uses the Android set.
  std::string admob_IOS_appId;
  std::string admobBanner_IOS_Id;
  std::string admob_Interstitial_IOSId;
  std::string admob_Rewarded_IOSId;
  std::string chartboost_IOS_Appid;
  std::string chartboost_IOS_App_Signature;
  std::string KestrelAd_IOSId;
  std::string Kestrel_IOS_Banner_PlacementId = "Banner";
  std::string Kestrel_IOS_Video_PlacementId = "video";
  std::string Kestrel_IOS_RewardVideo_PlacementId = "rewardedVideo";
  std::string FB_Banner_IOSID;
  std::string FB_Interstitial_IOSID;
  std::string FB_RewardedVideo_IOSID;
  std::string applovinIOSKey;
  std::string rateUsLink;
  std::string moreAppsLink;
  bool isHandleEvents = false;
  bool isHandlleChartboostEvent = false;
  bool RewardedVideoActive = false;
  bool TestAdsEnable = false;
  bl::Handle<bl::Object> GDPRDialoge;
  std::string PrivacyPloicyURL;
  bool debugLogEnable = false;
  bl::Handle<KestrelAdsEventListener> kestrelAdEventListener;
  bool isLoaded_Interstitial_FB = false;
  bool didClose = false;
  bool isLoaded_RewardAd_FB = false;
  bool didClose_Reward = false;

  // --- class-level state: one of each per process ---
  static inline bl::Handle<AdsManager> instance;
  static inline std::shared_ptr<bl::ads::AdmobBannerView> admob_BannerView;
  static inline std::shared_ptr<bl::ads::AdmobInterstitial> admob_Interstitial;
  static inline std::shared_ptr<bl::ads::AdmobRewardedAd> admob_RewardAd;
  static inline std::shared_ptr<bl::ads::AudienceInterstitial> interstitialAd_FB;
  static inline std::shared_ptr<bl::ads::AudienceAdView> adView_FBbanner;
  static inline std::shared_ptr<bl::ads::AudienceRewardedVideo> rewardedVideoAd_FB;

  // AdMob's published test units, used instead of the settings in test mode.
  static constexpr const char* kTestBannerUnit = "ca-app-pub-3940256099942544/6300978111";
  static constexpr const char* kTestInterstitialUnit = "ca-app-pub-3940256099942544/1033173712";
  static constexpr const char* kTestRewardedUnit = "ca-app-pub-3940256099942544/5224354917";

  // --- engine hooks ---
  void on_create() override;
  void on_enable() override;
  void start() override;
  void on_destroy() override;
  void update() override;

  // --- start-up and consent ---
  void SetGDPRActivation(bool isAgree);
  void SplashDeActive();
  void InitAllAds();
  void InitializeGoogleMobileAds();
  void CreateChartboost();
  void Cache_ChartBoostAds();
  void InitApplovin();
  void InitKestrelAd();

  // --- banners ---
  void InitializeBanner();
  void ShowBanner();
  void HideBanner();
  void LoadBanner_FB();
  void Show_Banner_FB(bool isShow);
  void RequestBanner_Admob();
  void ShowAdmob_Banner();
  void HideAdmob_Banner();
  void Show_KestrelBanner(bool isShow);
  // Only makes the routine: whoever calls it starts it on its own component, and it stops with that.
  bl::Routine Show_Kestrel_BannerWhenReady();
  // The scene on screen hid the banners as it came in (the level does) and has not asked for one since:
  // a banner that becomes ready now is not shown.
  bool banners_held() const;

  // --- interstitials ---
  void ShowInterstitial_Admob();
  void RequestInterstitial_Admob();
  void ShowInterstitial_FB();
  void LoadInterstitial_FB();
  void ShowChartBoost();
  void ShowKestrelAd();
  void ShowAppLovin();
  void Show_Priority_InterStitialAd();

  // --- rewarded videos ---
  bool CheckRewardedVideoIsAvailable();
  void ShowRewardedVideo();
  bool Check_FB_RewardedVideo();
  bool Check_ApplovinRewardedVideo();
  bool Check_Admob_RewardAd();
  bool Check_Kestrel_RewardAd();
  void Show_FB_RewardedVideo();
  void ShowApplovinRewardedVideo();
  void ShowAdmob_RewardAd();
  void ShowKestrel_RewardAd();
  void LoadRewardedVideo_FB();
  void InitApplovinRewardedVideo();
  void Request_Admob_RewardAdVideo();

  // --- links and teardown ---
  void RateUs();
  void MoreApps();
  void PrivacyPolicy();
  bl::Routine DestroyAllAds();

  // A line for the engine log, written only while `debugLogEnable` is set.
  void debug_log(std::string_view line) const;
  // Whether logging is on for the adapters: false when there is no manager.
  static bool logging();

 private:
  // The networks of this process, or nullptr (nothing is sent then).
  static bl::ads::AdNetworks* networks();
  // AppLovin is not called in the desktop editors of macOS and Windows.
  bool applovin_blocked_here() const;
  bl::ads::AdRequest admob_request() const;
  void schedule_splash_and_banner();
  bool admob_interstitial_ready() const;

  // Scenes counted by World::scenes_loaded(): the last one this manager ran a frame in, and the one that
  // hid the banners before its first frame (0: none).
  int frame_scene_ = 0;
  int bannerless_scene_ = 0;
};

}  // namespace busline
