// The ads manager's creation, start-up, consent answer, network initialisation, links and the rules
// every ad operation shares. Banners, interstitials, rewarded videos and teardown have files of their own.

#include "ads/ads_manager.h"

#include "ads/admob_event.h"
#include "ads/kestrel_ads_event_listener.h"
#include "platform/ads/ad_networks.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "progress/progress.h"

namespace busline {

namespace {

// An empty handle is skipped, so a scene may leave the dialog unset.
void show_object(const bl::Handle<bl::Object>& object, bool shown) {
  if (bl::Object* o = object.get()) o->set_active(shown);
}

}  // namespace

bl::ads::AdNetworks* AdsManager::networks() {
  return bl::ads::networks();
}

void AdsManager::debug_log(std::string_view line) const {
  if (debugLogEnable) bl::log::info(line);
}

bool AdsManager::logging() {
  const AdsManager* m = instance.get();
  return m && m->debugLogEnable;
}

bool AdsManager::applovin_blocked_here() const {
  const bl::RuntimePlatform p = world().app().platform();
  return p == bl::RuntimePlatform::OSXEditor || p == bl::RuntimePlatform::WindowsEditor;
}

// Built afresh for each load, so a consent answer given later reaches the next request; an ad
// already requested keeps the value it was sent with.
bl::ads::AdRequest AdsManager::admob_request() const {
  // Declined and not yet answered both ask for non-personalised ads.
  return bl::ads::AdRequest{{{"npa", progress::npa()}}};
}

// --- creation and start ---

void AdsManager::on_create() {
  debug_log("Adsmanager Awaked");
  if (AdsManager* existing = instance.get(); existing && existing != this) {
    // A later scene that brings a manager of its own: the first one keeps running.
    world().destroy(object());
  } else {
    // Persistence lets the object outlive load_scene, which is what keeps the static instance
    // usable from later scenes.
    instance = handle_as<AdsManager>();
    world().set_persistent(object());
  }
  progress::init_ads_first_run();
  // -1 is the unanswered state; start() treats 0 and 1 as answers.
  if (progress::gdpr_policy() == -1) show_object(GDPRDialoge, true);
  if (Enable_KestrelAdNetwork) {
    // The listener is found by object name, so renaming that object in the scene breaks the link.
    // If the object or its component is missing the handle stays empty, and InitAllAds then
    // registers no listener.
    bl::Object* holder = world().find("KestrelAdsEventListener");
    kestrelAdEventListener =
        holder && holder->get_component<KestrelAdsEventListener>()
            ? holder->get_component<KestrelAdsEventListener>()->handle_as<KestrelAdsEventListener>()
            : bl::Handle<KestrelAdsEventListener>();
  }
}

void AdsManager::on_enable() {
  debug_log("Adsmanager Enabled");
}

void AdsManager::start() {
  debug_log("Adsmanager Started");
  const int consent = progress::gdpr_policy();
  // An earlier answer lets the splash timer run at once. Otherwise nothing is scheduled here, and
  // the game stays on the splash until SetGDPRActivation does it.
  if (consent == 0 || consent == 1) {
    show_object(GDPRDialoge, false);
    schedule_splash_and_banner();
  }
  // On the first launch the networks start while the dialog is still up.
  InitAllAds();
}

void AdsManager::on_destroy() {
  // The comparison matters when a duplicate manager is destroyed: it must not clear the handle
  // that points to the first one.
  if (instance == this) instance.reset();
}

void AdsManager::update() {
  // After a scene change this value stays behind scenes_loaded() until the first frame, which
  // tells a scene still coming in from one already running.
  frame_scene_ = world().scenes_loaded();
}

// Both methods are named by string, so renaming either one means changing it here too. With the
// default splash delay of 3, the banner is initialised first, at 0.3.
void AdsManager::schedule_splash_and_banner() {
  invoke("SplashDeActive", splashDeactiveTime);
  invoke("InitializeBanner", 0.3);
}

// --- consent ---

void AdsManager::SetGDPRActivation(bool isAgree) {
  // Saved before anything else, so that requests made from now on read the new answer. AdMob gets
  // no call below because its consent travels with each request, through admob_request().
  progress::set_gdpr(isAgree);
  bl::ads::AdNetworks* n = networks();
  if (n) {
    if (Enable_ChartboostAdNetwork) n->chartboost().set_pi_data_use_consent(isAgree);
    if (Enable_ApplovinAdNetwork) n->applovin().set_has_user_consent(isAgree ? "true" : "false");
    if (Enable_KestrelAdNetwork) n->kestrel().set_metadata("gdpr", "consent", isAgree ? "true" : "false");
  }
  // Kept outside the networks test: without networks the dialog must still close and the splash
  // must still move on.
  show_object(GDPRDialoge, false);
  schedule_splash_and_banner();
}

void AdsManager::SplashDeActive() {
  debug_log("splash deactive");
  // Without a splash object the manager was started in some other scene, and the timer must not
  // move the player out of it.
  if (!splashScreen) return;
  const int next = world().scene_index() + 1;
  if (next >= static_cast<int>(world().scenes().size())) {
    bl::log::warning("The splash scene is the last scene of the build order: there is no scene to go on to");
    return;
  }
  world().load_scene(next);
}

// --- network initialisation ---

void AdsManager::InitAllAds() {
  // Order matters: AdMob is initialised and Chartboost created before either is asked for an ad,
  // and the Kestrel listener is added before InitKestrelAd so that it can hear the first events.
  // Each step tests its own network switch, so a disabled network drops out without affecting the
  // others.
  debug_log("Initialization of All ads");
  InitializeGoogleMobileAds();
  CreateChartboost();
  Cache_ChartBoostAds();
  RequestInterstitial_Admob();
  InitApplovin();
  LoadInterstitial_FB();
  if (Enable_KestrelAdNetwork) {
    bl::ads::AdNetworks* n = networks();
    if (KestrelAdsEventListener* listener = kestrelAdEventListener.get(); listener && n)
      n->kestrel().add_listener(listener->as_listener());
  }
  InitKestrelAd();
  // Skips only the early loads: CheckRewardedVideoIsAvailable starts the same ones later, whatever
  // this setting says.
  if (RewardedVideoActive) {
    LoadRewardedVideo_FB();
    InitApplovinRewardedVideo();
    Request_Admob_RewardAdVideo();
  }
}

void AdsManager::InitializeGoogleMobileAds() {
  if (!Enable_AdmobAdNetwork) return;
  debug_log("InitializeGoogleMobileAds At Adsmanager");
  if (bl::ads::AdNetworks* n = networks()) n->admob().initialize(admob_Android_appId);
}

void AdsManager::CreateChartboost() {
  if (!Enable_ChartboostAdNetwork) return;
  debug_log("Create Chartboost At Adsmanager");
  if (bl::ads::AdNetworks* n = networks())
    n->chartboost().create(chartboost_Android_Appid, chartboost_Android_App_Signature);
}

void AdsManager::Cache_ChartBoostAds() {
  if (!Enable_ChartboostAdNetwork) return;
  debug_log("Cache_ChartBoostAds At Adsmanager");
  if (bl::ads::AdNetworks* n = networks()) {
    n->chartboost().cache_interstitial(bl::ads::kChartboostDefaultLocation);
    n->chartboost().set_auto_cache_ads(true);
  }
}

void AdsManager::InitApplovin() {
  if (!Enable_ApplovinAdNetwork || applovin_blocked_here()) return;
  debug_log("InitApplovin Interstitial At Adsmanager");
  bl::ads::AdNetworks* n = networks();
  if (!n) return;
  bl::ads::AppLovin& applovin = n->applovin();
  // Test mode is set before the SDK is initialised, and the event receiver before the preload, so
  // that both are in place when the first ad is requested.
  if (TestAdsEnable) applovin.set_test_ads_enabled("true");
  applovin.initialize_sdk();
  applovin.set_event_receiver("ApplovinCustomEvents");
  applovin.preload_interstitial();
}

// Also serves as the retry when no ad is ready, so it can run many times in one process.
void AdsManager::InitKestrelAd() {
  if (!Enable_KestrelAdNetwork) return;
  debug_log("InitKestrelAd At AdsManager");
  if (bl::ads::AdNetworks* n = networks()) n->kestrel().initialize(KestrelAd_AndroidId, TestAdsEnable);
}

// --- links ---

namespace {

void open_link(bl::World& world, const std::string& link) {
  // An unset link has nothing to open.
  if (!link.empty()) world.app().open_url(link);
}

}  // namespace

void AdsManager::RateUs() {
  open_link(world(), rateUsLink);
}
void AdsManager::MoreApps() {
  open_link(world(), moreAppsLink);
}
void AdsManager::PrivacyPolicy() {
  open_link(world(), PrivacyPloicyURL);
}

}  // namespace busline
