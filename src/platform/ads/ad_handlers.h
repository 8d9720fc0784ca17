#pragma once
// Event handlers a game attaches to an ad object or a network. Each set names the component that owns it:
// once that component is gone, its handlers are not called any more. Every handler is optional and is
// called on the main thread, at a frame after the call that caused the event.

#include <functional>
#include <string>

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace bl::ads {

// AdMob banner views and interstitials.
struct AdmobAdHandlers {
  Handle<Component> owner;
  std::function<void()> loaded;
  std::function<void(const std::string& message)> failed_to_load;
  std::function<void()> opening;
  std::function<void()> closed;
  std::function<void()> leaving_application;
};

// AdMob rewarded ads.
struct AdmobRewardedHandlers {
  Handle<Component> owner;
  std::function<void()> loaded;
  std::function<void(const std::string& message)> failed_to_load;
  std::function<void()> opening;
  std::function<void(const std::string& message)> failed_to_show;
  std::function<void(double amount, const std::string& type)> earned_reward;
  std::function<void()> closed;
};

// Audience Network banner views, interstitials and rewarded videos (each kind uses its own subset).
struct AudienceHandlers {
  Handle<Component> owner;
  std::function<void()> loaded;
  std::function<void(const std::string& error)> failed;
  std::function<void()> impression;
  std::function<void()> click;
  std::function<void()> validated;           // rewarded videos only
  std::function<void()> not_validated;       // rewarded videos only
  std::function<void()> closed;              // not banners
  std::function<void()> activity_destroyed;  // not banners
};

// Chartboost's nineteen events. Locations and errors arrive by their Chartboost names ("Default",
// "NO_AD_FOUND"). The two "should display" handlers answer whether the ad may be shown; when they are
// not set the answer is yes.
struct ChartboostListener {
  Handle<Component> owner;
  std::function<void(bool status)> didInitialize;
  std::function<void(const std::string& location, const std::string& error)> didFailToLoadInterstitial;
  std::function<void(const std::string& location)> didDismissInterstitial;
  std::function<void(const std::string& location)> didCloseInterstitial;
  std::function<void(const std::string& location)> didClickInterstitial;
  std::function<void(const std::string& location)> didCacheInterstitial;
  std::function<bool(const std::string& location)> shouldDisplayInterstitial;
  std::function<void(const std::string& location)> didDisplayInterstitial;
  std::function<void(const std::string& location, const std::string& error)> didFailToRecordClick;
  std::function<void(const std::string& location, const std::string& error)> didFailToLoadRewardedVideo;
  std::function<void(const std::string& location)> didDismissRewardedVideo;
  std::function<void(const std::string& location)> didCloseRewardedVideo;
  std::function<void(const std::string& location)> didClickRewardedVideo;
  std::function<void(const std::string& location)> didCacheRewardedVideo;
  std::function<bool(const std::string& location)> shouldDisplayRewardedVideo;
  std::function<void(const std::string& location, int reward)> didCompleteRewardedVideo;
  std::function<void(const std::string& location)> didDisplayRewardedVideo;
  std::function<void()> didPauseClickForConfirmation;
  std::function<void(const std::string& location)> willDisplayVideo;
};

// How a Kestrel Ads ad ended.
enum class KestrelShowResult { Failed = 0, Skipped = 1, Finished = 2 };
std::string_view to_word(KestrelShowResult result);  // "Failed", "Skipped", "Finished"

struct KestrelListener {
  Handle<Component> owner;
  std::function<void(const std::string& placement)> ready;
  std::function<void(const std::string& placement, KestrelShowResult result)> did_finish;
  std::function<void(const std::string& message)> did_error;
  std::function<void(const std::string& placement)> did_start;
};

}  // namespace bl::ads
