/*
 * Gives the banner places their display names and their values in the networks' own enums. Both
 * rest on order alone: a name's index is its enumerator's value, and a cast carries that number
 * across.
 */
#include "ads/ad_positions.h"

namespace busline {

// The unnamed argument only picks the overload by its type.
std::vector<std::string> enum_names(FBBannerPosition) {
  return {"custom", "top", "bottom"};
}
std::vector<std::string> enum_names(AdmobBannerPosition) {
  return {"Top", "Bottom", "TopLeft", "TopRight", "BottomLeft", "BottomRight", "Center"};
}
std::vector<std::string> enum_names(KestrelBannerPosition) {
  return {"TOP_LEFT", "TOP_CENTER", "TOP_RIGHT", "BOTTOM_LEFT", "BOTTOM_CENTER", "BOTTOM_RIGHT", "CENTER"};
}

// Both sides list the places in the same order.
bl::ads::AudienceAdPosition to_network(FBBannerPosition p) {
  return static_cast<bl::ads::AudienceAdPosition>(p);
}
bl::ads::AdmobAdPosition to_network(AdmobBannerPosition p) {
  return static_cast<bl::ads::AdmobAdPosition>(p);
}
bl::ads::KestrelBannerPosition to_network(KestrelBannerPosition p) {
  return static_cast<bl::ads::KestrelBannerPosition>(p);
}

}  // namespace busline
