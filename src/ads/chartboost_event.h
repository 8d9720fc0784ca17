/*
 * Ties one Chartboost subscription to the enabled state of a component. The public handlers do
 * double duty: the listener built in on_enable calls them, and register_ads_types registers them
 * by name, so a change of name or signature touches both places.
 */
#pragma once
// Receives Chartboost's events while enabled and logs them; answers yes when Chartboost asks whether it
// may show an ad.

#include <string>

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace busline {

class ChartboostEvent : public bl::Component {
 public:
  static inline bl::Handle<ChartboostEvent> instance;  // set at creation; nothing reads it

  void on_create() override;
  // Does nothing if a subscription is already held or there are no networks.
  void on_enable() override;
  // Must run before the component goes away, because the subscribed lambdas point at it.
  void on_disable() override;

  void didInitialize(bool status);
  void didFailToLoadInterstitial(const std::string& location, const std::string& error);
  void didDismissInterstitial(const std::string& location);
  void didCloseInterstitial(const std::string& location);
  void didClickInterstitial(const std::string& location);
  void didCacheInterstitial(const std::string& location);
  // The returned value goes back to Chartboost as its answer.
  bool shouldDisplayInterstitial(const std::string& location);
  void didDisplayInterstitial(const std::string& location);
  void didFailToRecordClick(const std::string& location, const std::string& error);
  void didFailToLoadRewardedVideo(const std::string& location, const std::string& error);
  void didDismissRewardedVideo(const std::string& location);
  void didCloseRewardedVideo(const std::string& location);
  void didClickRewardedVideo(const std::string& location);
  void didCacheRewardedVideo(const std::string& location);
  bool shouldDisplayRewardedVideo(const std::string& location);
  void didCompleteRewardedVideo(const std::string& location, int reward);
  void didDisplayRewardedVideo(const std::string& location);
  void didPauseClickForConfirmation();
  void willDisplayVideo(const std::string& location);

 private:
  // Written by on_enable and on_disable alone.
  int subscription_ = 0;  // 0 while not subscribed
};

}  // namespace busline
