#pragma once
// How the simulated networks behave: per network and format, whether a load fills, how long it takes and
// whether it fails with an error; how long a shown ad stays up headless; a rewarded video's countdown.
// Read from assets/ads.json; scripts change it for the rest of a run.

#include <array>
#include <filesystem>
#include <string>

#include "platform/ads/ad_kinds.h"
#include "platform/core/result.h"

namespace bl::ads {

// The most seconds a latency, a countdown or the headless close may take: an hour is far beyond any
// network's wait, and keeps every time well inside what the clock counts.
constexpr double kMaxAdSeconds = 3600;

struct FormatBehaviour {
  bool fill = true;
  double latency_seconds = 0.5;
  std::string failure;  // non-empty: every load fails with this error text
};

struct AdConfig {
  // No `{}` here: clang 14 crashes on it, and the elements' own initialisers give the same defaults.
  std::array<std::array<FormatBehaviour, kFormatCount>, kNetworkCount> behaviour;
  double headless_close_seconds = 2.0;
  double rewarded_countdown_seconds = 5.0;
  // Kestrel Ads placement ids by format; the interstitial one is the default placement.
  std::array<std::string, kFormatCount> kestrel_placements{"Banner", "video", "rewardedVideo"};

  FormatBehaviour& at(Network n, Format f) { return behaviour[static_cast<int>(n)][static_cast<int>(f)]; }
  const FormatBehaviour& at(Network n, Format f) const {
    return behaviour[static_cast<int>(n)][static_cast<int>(f)];
  }
};

// The settings in `file`, or the first problem in it: "FILE: /json/pointer: expected X, found Y".
Result<AdConfig> load_ad_config(const std::filesystem::path& file);

}  // namespace bl::ads
