/*
 * Turns the ad settings file into an AdConfig, or into the first error met on the way.
 * load_ad_config reads the bytes, parses them as JSON and passes the document to read_config,
 * which walks it section by section and hands each network's format entry to read_behaviour. A
 * Reader goes along with them: its checks return false on a problem and leave the error in it, and
 * each caller passes that false straight up. Keys that are absent leave the defaults of AdConfig
 * in place, whereas keys that are not known are errors.
 */
#include "platform/ads/ad_config.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/data/json_value.h"

namespace bl::ads {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The first problem found, worded as the data layer words them; reading stops there.
struct Reader {
  // The file's path, put in front of each error.
  std::string label;
  // Meaningful only after a check has returned false.
  Error error;

  // Returns false in each case, so a check can record its error and leave in one statement.
  bool fail(const std::string& pointer, const std::string& message) {
    error = Error{message, pointer}.in(label);
    return false;
  }
  bool expected(const std::string& pointer, const std::string& what, const json& found) {
    return fail(pointer, "expected " + what + ", found " + describe_json(found));
  }
  // Accepts an object whose keys all appear in the list; a listed key may be missing. Refusing
  // unknown keys catches a misspelling such as "latencySecond", which would otherwise silently
  // leave the default in force.
  bool object(const json& j, const std::string& pointer, std::initializer_list<std::string_view> keys) {
    if (!j.is_object()) return expected(pointer, "an object", j);
    for (const auto& [key, value] : j.items()) {
      bool known = false;
      for (std::string_view k : keys) known = known || k == key;
      if (!known) return fail(pointer + "/" + pointer_key(key), "unknown key " + quote_json(key));
    }
    return true;
  }
  // Both ends count: 0 and 3600 pass, -1 and 3600.5 do not. The range is tested as a negated
  // "inside", so a NaN, which fails both comparisons, is refused too. The limit is cast to int for
  // the message to read "3600" and not "3600.000000". On failure out keeps its value.
  bool seconds(const json& j, const std::string& pointer, double& out) {
    if (!j.is_number() || !(j.get<double>() >= 0 && j.get<double>() <= kMaxAdSeconds))
      return expected(pointer,
                      "a number of seconds from 0 to " + std::to_string(static_cast<int>(kMaxAdSeconds)), j);
    out = j.get<double>();
    return true;
  }
  // The type test has to come first: get_ref on a value that is not a string is an error in the
  // JSON library.
  bool text(const json& j, const std::string& pointer, std::string& out, bool may_be_empty) {
    if (!j.is_string() || (!may_be_empty && j.get_ref<const std::string&>().empty()))
      return expected(pointer, may_be_empty ? "a string" : "a non-empty string", j);
    out = j.get<std::string>();
    return true;
  }
};

// Overwrites just the settings present. With {"fill": false} on a default entry, the latency stays
// 0.5 and the failure text stays empty. A failure part way leaves out partly changed, which is
// harmless because load_ad_config then drops the whole configuration.
bool read_behaviour(Reader& r, const json& j, const std::string& pointer, FormatBehaviour& out) {
  if (!r.object(j, pointer, {"fill", "latencySeconds", "failure"})) return false;
  if (auto it = j.find("fill"); it != j.end()) {
    if (!it->is_boolean()) return r.expected(pointer + "/fill", "true or false", *it);
    out.fill = it->get<bool>();
  }
  if (auto it = j.find("latencySeconds"); it != j.end())
    if (!r.seconds(*it, pointer + "/latencySeconds", out.latency_seconds)) return false;
  // An empty text is allowed here since it has a meaning: no forced failure.
  if (auto it = j.find("failure"); it != j.end())
    if (!r.text(*it, pointer + "/failure", out.failure, /*may_be_empty=*/true)) return false;
  return true;
}

bool read_config(Reader& r, const json& doc, AdConfig& config) {
  if (!r.object(doc, "",
                {"headlessCloseSeconds", "rewardedCountdownSeconds", "kestrelPlacements", "networks"}))
    return false;
  if (auto it = doc.find("headlessCloseSeconds"); it != doc.end())
    if (!r.seconds(*it, "/headlessCloseSeconds", config.headless_close_seconds)) return false;
  if (auto it = doc.find("rewardedCountdownSeconds"); it != doc.end())
    if (!r.seconds(*it, "/rewardedCountdownSeconds", config.rewarded_countdown_seconds)) return false;
  if (auto it = doc.find("kestrelPlacements"); it != doc.end()) {
    if (!r.object(*it, "/kestrelPlacements", {"banner", "interstitial", "rewarded"})) return false;
    // f serves both as the Format value and as the array index. The keys come from to_word, so the
    // list in the check above must hold the same words; a new format has to be added to both.
    for (int f = 0; f < kFormatCount; ++f) {
      const std::string key(to_word(static_cast<Format>(f)));
      if (auto p = it->find(key); p != it->end())
        if (!r.text(*p, "/kestrelPlacements/" + key, config.kestrel_placements[f], /*may_be_empty=*/false))
          return false;
    }
  }
  auto networks = doc.find("networks");
  // Without a "networks" section the defaults stand for each network, and the file is still valid.
  if (networks == doc.end()) return true;
  if (!r.object(*networks, "/networks", {"admob", "audience", "chartboost", "applovin", "kestrel"}))
    return false;
  // Walks the known networks rather than the file's entries, so errors surface in enum order, not
  // in file order.
  for (int n = 0; n < kNetworkCount; ++n) {
    const std::string name(to_word(static_cast<Network>(n)));
    auto entry = networks->find(name);
    if (entry == networks->end()) continue;
    const std::string np = "/networks/" + name;
    if (!r.object(*entry, np, {"banner", "interstitial", "rewarded"})) return false;
    for (int f = 0; f < kFormatCount; ++f) {
      const std::string format(to_word(static_cast<Format>(f)));
      if (auto b = entry->find(format); b != entry->end())
        if (!read_behaviour(r, *b, np + "/" + format, config.behaviour[n][f])) return false;
    }
  }
  return true;
}

}  // namespace

Result<AdConfig> load_ad_config(const fs::path& file) {
  Reader r{file.generic_string(), {}};
  std::string text;
  {
    // Passing an error code keeps is_regular_file from throwing, so a missing path ends in the
    // returned Error. The regular-file test also turns away a directory, which some systems let a
    // stream open.
    std::error_code ec;
    std::ifstream in(file, std::ios::binary);
    if (!fs::is_regular_file(file, ec) || !in) return Error{"cannot read the file", r.label};
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = std::move(buffer).str();
  }
  Result<json> doc = parse_json(text, r.label);
  if (!doc.ok()) return std::move(doc).error();
  // A file that is wrong anywhere gives no settings at all: half a configuration would hide the mistake.
  AdConfig config;
  if (!read_config(r, doc.value(), config)) return std::move(r.error);
  return config;
}

}  // namespace bl::ads
