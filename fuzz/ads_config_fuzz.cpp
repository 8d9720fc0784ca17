// Any bytes as the ad networks' settings file give settings or an error naming where the file is wrong,
// never a crash; what loads is always within what the networks can be asked to do.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/ads/ad_config.h"

namespace {

bool sane_seconds(double s) {
  return s >= 0 && s <= bl::ads::kMaxAdSeconds;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("busline-ads-fuzz-" + std::to_string(::getpid()) + ".json");
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const bl::Result<bl::ads::AdConfig> load = bl::ads::load_ad_config(file);
  const std::string label = file.generic_string();
  if (!load.ok()) {
    // The error names the file.
    if (load.error().message().compare(0, label.size(), label) != 0) __builtin_trap();
    return 0;
  }
  const bl::ads::AdConfig& c = load.value();
  if (!sane_seconds(c.headless_close_seconds) || !sane_seconds(c.rewarded_countdown_seconds))
    __builtin_trap();
  for (const auto& network : c.behaviour)
    for (const bl::ads::FormatBehaviour& b : network)
      if (!sane_seconds(b.latency_seconds)) __builtin_trap();
  for (const std::string& placement : c.kestrel_placements)
    if (placement.empty()) __builtin_trap();
  return 0;
}
