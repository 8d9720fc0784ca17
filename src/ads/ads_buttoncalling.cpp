/*
 * Each ad handler passes a small lambda to with_manager, which looks up the live AdsManager and
 * runs the lambda on it at once, so in a scene started without a manager the press does nothing.
 * Show handlers leave switches, readiness tests and fallbacks to the manager's operations. Toggle
 * handlers write the manager's public Enable_ flags directly, and those operations read them on
 * their next call. Scene stepping bypasses the manager and works on the world's build order.
 */
#include "ads/ads_buttoncalling.h"

#include "ads/ads_manager.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace busline {

namespace {

// Resolves the handle on every press and keeps no pointer, so a manager that has gone since the
// last press is simply not called.
template <typename Fn>
void with_manager(Fn&& fn) {
  if (AdsManager* m = AdsManager::instance.get()) fn(*m);
}

}  // namespace

void AdsButtoncalling::ShowBanner() {
  with_manager([](AdsManager& m) { m.ShowBanner(); });
}
void AdsButtoncalling::HideBanner() {
  with_manager([](AdsManager& m) { m.HideBanner(); });
}
void AdsButtoncalling::ShowFBBanner() {
  with_manager([](AdsManager& m) { m.LoadBanner_FB(); });
}
void AdsButtoncalling::ShowAdmobBanner() {
  with_manager([](AdsManager& m) { m.ShowAdmob_Banner(); });
}
// The routine runs on the panel: leaving the panel's scene stops it.
void AdsButtoncalling::ShowKestrelBanner() {
  with_manager([this](AdsManager& m) { start_routine(m.Show_Kestrel_BannerWhenReady()); });
}
void AdsButtoncalling::ShowInterstitial() {
  with_manager([](AdsManager& m) { m.ShowInterstitial_Admob(); });
}
// One press can end in another network's ad: with nothing loaded, ShowInterstitial_FB starts a
// load and tries Kestrel, which in turn falls back to AppLovin.
void AdsButtoncalling::showfbinterstitial() {
  with_manager([](AdsManager& m) { m.ShowInterstitial_FB(); });
}
void AdsButtoncalling::ShowChartBoost() {
  with_manager([](AdsManager& m) { m.ShowChartBoost(); });
}
void AdsButtoncalling::ShowKestrelAd() {
  with_manager([](AdsManager& m) { m.ShowKestrelAd(); });
}
void AdsButtoncalling::ShowApplovin() {
  with_manager([](AdsManager& m) { m.ShowAppLovin(); });
}
void AdsButtoncalling::ShowRewardeAd() {
  with_manager([](AdsManager& m) { m.ShowAdmob_RewardAd(); });
}
void AdsButtoncalling::ShowFB_RewardedVideo() {
  with_manager([](AdsManager& m) { m.Show_FB_RewardedVideo(); });
}
void AdsButtoncalling::ShowApplovinRewardeAd() {
  with_manager([](AdsManager& m) { m.ShowApplovinRewardedVideo(); });
}
void AdsButtoncalling::ShowKestrelRewardeAd() {
  with_manager([](AdsManager& m) { m.ShowKestrel_RewardAd(); });
}

// Flips the flag and nothing more: no ad is loaded, hidden or disposed here. A network that was
// off when InitAllAds ran is not initialised by switching it on.
void AdsButtoncalling::OnAdmobToggle() {
  with_manager([](AdsManager& m) { m.Enable_AdmobAdNetwork = !m.Enable_AdmobAdNetwork; });
}
void AdsButtoncalling::OnFacebookToggle() {
  with_manager([](AdsManager& m) { m.Enable_FaceBookAdNetwork = !m.Enable_FaceBookAdNetwork; });
}
void AdsButtoncalling::OnChartboostToggle() {
  with_manager([](AdsManager& m) { m.Enable_ChartboostAdNetwork = !m.Enable_ChartboostAdNetwork; });
}
void AdsButtoncalling::OnApplovinToggle() {
  with_manager([](AdsManager& m) { m.Enable_ApplovinAdNetwork = !m.Enable_ApplovinAdNetwork; });
}
void AdsButtoncalling::OnKestrelToggle() {
  with_manager([](AdsManager& m) { m.Enable_KestrelAdNetwork = !m.Enable_KestrelAdNetwork; });
}

// At either end of the build order there is nowhere to step to: the press is ignored with a warning.
void AdsButtoncalling::NextScene() {
  // With five scenes the valid indices are 0 to 4, so from index 4 the step gives 5 and is
  // refused.
  const int next = world().scene_index() + 1;
  if (next >= static_cast<int>(world().scenes().size())) {
    bl::log::warning("There is no scene after \"{}\" in the build order", world().scene_name());
    return;
  }
  world().load_scene(next);
}

void AdsButtoncalling::PrevScene() {
  // Signed arithmetic matters here: from index 0 this gives -1, which the test below catches.
  const int previous = world().scene_index() - 1;
  if (previous < 0) {
    bl::log::warning("There is no scene before \"{}\" in the build order", world().scene_name());
    return;
  }
  world().load_scene(previous);
}

}  // namespace busline
