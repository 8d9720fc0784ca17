#pragma once
// Where each network's banner goes, as the ads manager's settings name it. The values follow the
// networks' own numbering, so a saved scene keeps meaning the same place.

#include <string>
#include <vector>

#include "platform/ads/admob.h"
#include "platform/ads/audience_network.h"
#include "platform/ads/kestrel_ads.h"

namespace busline {

enum class FBBannerPosition { custom = 0, top = 1, bottom = 2 };
enum class AdmobBannerPosition { Top = 0, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };
enum class KestrelBannerPosition {
  TOP_LEFT = 0,
  TOP_CENTER,
  TOP_RIGHT,
  BOTTOM_LEFT,
  BOTTOM_CENTER,
  BOTTOM_RIGHT,
  CENTER
};

std::vector<std::string> enum_names(FBBannerPosition);
std::vector<std::string> enum_names(AdmobBannerPosition);
std::vector<std::string> enum_names(KestrelBannerPosition);

bl::ads::AudienceAdPosition to_network(FBBannerPosition p);
bl::ads::AdmobAdPosition to_network(AdmobBannerPosition p);
bl::ads::KestrelBannerPosition to_network(KestrelBannerPosition p);

}  // namespace busline
