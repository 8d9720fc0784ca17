#pragma once
// Receives the AdMob events of every banner view, interstitial and rewarded ad the manager creates, logs
// them, and hands a banner that failed to load over to Kestrel Ads.

#include <string>

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace busline {

class AdmobEvent : public bl::Component {
 public:
  // Set at creation, with no test for a second one: the manager's requests use it.
  static inline bl::Handle<AdmobEvent> instance;

  void on_create() override;

  // Attach the handlers to the manager's current object of that kind.
  void RegisterAdmobBannerEvent();
  void RegisterAdmob_InterstitialEvent();
  void RegisterAdmob_RewardAdEvent();

  void HandleOnAdLoaded();
  void HandleOnAdFailedToLoad(std::string message);
  void HandleOnAdOpened();
  void HandleOnAdClosed();
  void HandleOnAdLeavingApplication();

  void HandleInterstitialLoaded();
  void HandleInterstitialFailedToLoad(std::string message);
  void HandleInterstitialOpened();
  void HandleInterstitialClosed();
  void HandleInterstitialLeftApplication();

  void HandleRewardedAdLoaded();
  void HandleRewardedAdFailedToLoad(std::string message);
  void HandleRewardedAdOpening();
  void HandleRewardedAdFailedToShow(std::string message);
  void HandleUserEarnedReward(double amount, const std::string& type);
  void HandleRewardedAdClosed();
};

}  // namespace busline
