#pragma once
// Audience Network, as the game uses it: banner views, interstitials and rewarded videos. Each ad object
// is registered with a host object, through which the network delivers its callbacks: once the host is
// gone, no more callbacks arrive.

#include <memory>
#include <string>

#include "platform/ads/ad_handlers.h"
#include "platform/core/handle.h"
#include "platform/core/object.h"

namespace bl::ads {

enum class AudienceAdSize { BannerHeight50 };
enum class AudienceAdPosition { Custom, Top, Bottom };

class AudienceAdView {
 public:
  virtual ~AudienceAdView() = default;
  virtual void register_host(Handle<Object> host) = 0;
  virtual void set_handlers(AudienceHandlers handlers) = 0;
  virtual void load() = 0;
  virtual void show(AudienceAdPosition position) = 0;
  virtual void dispose() = 0;
};

class AudienceInterstitial {
 public:
  virtual ~AudienceInterstitial() = default;
  virtual void register_host(Handle<Object> host) = 0;
  virtual void set_handlers(AudienceHandlers handlers) = 0;
  virtual void load() = 0;
  virtual void show() = 0;
  virtual void dispose() = 0;
};

class AudienceRewardedVideo {
 public:
  virtual ~AudienceRewardedVideo() = default;
  virtual void register_host(Handle<Object> host) = 0;
  virtual void set_handlers(AudienceHandlers handlers) = 0;
  virtual void load() = 0;
  // The network's validity answer for a loaded video.
  virtual bool is_valid() = 0;
  virtual void show() = 0;
  virtual void dispose() = 0;
};

class AudienceNetwork {
 public:
  virtual ~AudienceNetwork() = default;
  virtual std::shared_ptr<AudienceAdView> create_ad_view(const std::string& placement,
                                                         AudienceAdSize size) = 0;
  virtual std::shared_ptr<AudienceInterstitial> create_interstitial(const std::string& placement) = 0;
  // No server-side reward data is passed.
  virtual std::shared_ptr<AudienceRewardedVideo> create_rewarded_video(const std::string& placement) = 0;
};

}  // namespace bl::ads
