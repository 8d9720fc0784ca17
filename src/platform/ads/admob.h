#pragma once
// AdMob, as the game uses it: initialisation, banner views, interstitials and rewarded ads. Each ad object
// is made by the network and belongs to whoever holds it; a request carries extras such as "npa".

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ads/ad_handlers.h"

namespace bl::ads {

struct AdRequest {
  std::vector<std::pair<std::string, std::string>> extras;
};

enum class AdmobAdSize { SmartBanner };
enum class AdmobAdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

class AdmobBannerView {
 public:
  virtual ~AdmobBannerView() = default;
  virtual void set_handlers(AdmobAdHandlers handlers) = 0;
  virtual void load(const AdRequest& request) = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void destroy() = 0;
};

class AdmobInterstitial {
 public:
  virtual ~AdmobInterstitial() = default;
  virtual void set_handlers(AdmobAdHandlers handlers) = 0;
  virtual void load(const AdRequest& request) = 0;
  virtual bool is_loaded() = 0;
  virtual void show() = 0;
  virtual void destroy() = 0;
};

class AdmobRewardedAd {
 public:
  virtual ~AdmobRewardedAd() = default;
  virtual void set_handlers(AdmobRewardedHandlers handlers) = 0;
  virtual void load(const AdRequest& request) = 0;
  virtual bool is_loaded() = 0;
  virtual void show() = 0;
};

class AdMob {
 public:
  virtual ~AdMob() = default;
  virtual void initialize(const std::string& app_id) = 0;
  virtual std::shared_ptr<AdmobBannerView> create_banner_view(const std::string& unit, AdmobAdSize size,
                                                              AdmobAdPosition position) = 0;
  virtual std::shared_ptr<AdmobInterstitial> create_interstitial(const std::string& unit) = 0;
  virtual std::shared_ptr<AdmobRewardedAd> create_rewarded_ad(const std::string& unit) = 0;
};

}  // namespace bl::ads
