/*
 * Converts networks, formats and Kestrel results to their words, and the first two back again.
 * Both directions share one table per enum, indexed by the enumerator's value.
 */
#include "platform/ads/ad_kinds.h"

#include <array>

#include "platform/ads/ad_handlers.h"

namespace bl::ads {

namespace {

// The order must follow the Network enum, since the position is the value.
constexpr std::array<std::string_view, kNetworkCount> kNetworkWords{"admob", "audience", "chartboost",
                                                                    "applovin", "kestrel"};
// Same rule for Format.
constexpr std::array<std::string_view, kFormatCount> kFormatWords{"banner", "interstitial", "rewarded"};

}  // namespace

std::string_view to_word(Network network) {
  return kNetworkWords[static_cast<std::size_t>(network)];
}
std::string_view to_word(Format format) {
  return kFormatWords[static_cast<std::size_t>(format)];
}

// The match is exact and case-sensitive: "applovin" gives AppLovin, "AppLovin" gives nullopt.
std::optional<Network> network_from_word(std::string_view word) {
  for (std::size_t i = 0; i < kNetworkWords.size(); ++i)
    if (kNetworkWords[i] == word) return static_cast<Network>(i);
  return std::nullopt;
}

std::optional<Format> format_from_word(std::string_view word) {
  for (std::size_t i = 0; i < kFormatWords.size(); ++i)
    if (kFormatWords[i] == word) return static_cast<Format>(i);
  return std::nullopt;
}

std::string_view to_word(KestrelShowResult result) {
  switch (result) {
    case KestrelShowResult::Failed:
      return "Failed";
    case KestrelShowResult::Skipped:
      return "Skipped";
    case KestrelShowResult::Finished:
      return "Finished";
  }
  // Reached only by a value outside the enumerators.
  return "Failed";
}

}  // namespace bl::ads
