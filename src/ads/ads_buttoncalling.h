#pragma once
// The ad test panel: a button for every single-network ad operation, the five network switches, and
// stepping through the scenes of the build order. It keeps no state; everything goes to the manager.

#include "platform/core/component.h"

namespace busline {

class AdsButtoncalling : public bl::Component {
 public:
  void ShowBanner();
  void HideBanner();
  void ShowFBBanner();
  void ShowAdmobBanner();
  void ShowKestrelBanner();
  void ShowInterstitial();
  void showfbinterstitial();
  void ShowChartBoost();
  void ShowKestrelAd();
  void ShowApplovin();
  void ShowRewardeAd();
  void ShowFB_RewardedVideo();
  void ShowApplovinRewardeAd();
  void ShowKestrelRewardeAd();
  void OnAdmobToggle();
  void OnFacebookToggle();
  void OnChartboostToggle();
  void OnApplovinToggle();
  void OnKestrelToggle();
  void NextScene();
  void PrevScene();
};

}  // namespace busline
