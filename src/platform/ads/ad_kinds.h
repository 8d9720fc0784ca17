#pragma once
// The five ad networks and the three ad formats, with the words scripts and ads.json use for them.

#include <optional>
#include <string_view>

namespace bl::ads {

enum class Network { AdMob, Audience, Chartboost, AppLovin, Kestrel };
enum class Format { Banner, Interstitial, Rewarded };

inline constexpr int kNetworkCount = 5;
inline constexpr int kFormatCount = 3;

// "admob", "audience", "chartboost", "applovin", "kestrel"
std::string_view to_word(Network network);
// "banner", "interstitial", "rewarded"
std::string_view to_word(Format format);
std::optional<Network> network_from_word(std::string_view word);
std::optional<Format> format_from_word(std::string_view word);

}  // namespace bl::ads
