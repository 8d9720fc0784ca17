#pragma once
// The ads manager: one per process, kept alive across scene loads. Other scenes reach it through the
// static `instance`, which is empty when no manager exists (a scene run on its own): callers then skip
// the call.

#include "platform/core/component.h"
#include "platform/core/handle.h"

class AdsManager : public bl::Component {
 public:
  static inline bl::Handle<AdsManager> instance;

  void on_create() override;

  void ShowInterstitial_Admob();
  void ShowChartBoost();
  void HideBanner();
  void ShowKestrelAd();
  void ShowBanner();
  void ShowInterstitial_FB();
  void ShowAppLovin();
  void RateUs();
  void PrivacyPolicy();

  // Requests made so far, for checks until the networks are connected.
  int interstitial_requests = 0;
  int chartboost_requests = 0;
  int banner_hides = 0;
  int kestrel_requests = 0;
  int banner_requests = 0;
  int fb_interstitial_requests = 0;
  int applovin_requests = 0;
  int rate_us_requests = 0;
  int privacy_policy_requests = 0;
};
