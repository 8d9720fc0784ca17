/*
 * Simulates an ad network by recording its API calls in the hub and answering through callbacks
 * handed to the hub. Readiness is the shared state: initialize or a scripted event sets it, a
 * full-screen show that comes up uses it up, and the queries and banner_show only read it. A used
 * placement therefore needs another initialize, or an event, before it can show again. The banner
 * is separate state, a position and two flags, which add_visible_banners turns into output.
 */
#include "platform/ads/simulated_kestrel.h"

namespace bl::ads::detail {

namespace {

using L = KestrelListener;

const char* word(KestrelBannerPosition p) {
  switch (p) {
    case KestrelBannerPosition::TopLeft:
      return "TOP_LEFT";
    case KestrelBannerPosition::TopCenter:
      return "TOP_CENTER";
    case KestrelBannerPosition::TopRight:
      return "TOP_RIGHT";
    case KestrelBannerPosition::BottomLeft:
      return "BOTTOM_LEFT";
    case KestrelBannerPosition::BottomCenter:
      return "BOTTOM_CENTER";
    case KestrelBannerPosition::BottomRight:
      return "BOTTOM_RIGHT";
    case KestrelBannerPosition::Center:
      return "CENTER";
  }
  // Reached by a value that no case names; it matches the position a banner starts with.
  return "BOTTOM_CENTER";
}

}  // namespace

Format SimulatedKestrel::format_of(const std::string& placement) const {
  // The first match wins, so an id configured for both Interstitial and Rewarded counts as
  // Interstitial.
  for (Format f : {Format::Interstitial, Format::Rewarded, Format::Banner})
    if (hub_.config.kestrel_placements[static_cast<int>(f)] == placement) return f;
  return Format::Interstitial;
}

bool SimulatedKestrel::ready(const std::string& placement) const {
  // A find, not operator[], so asking about an unknown id adds no entry.
  auto it = ready_.find(placement);
  return it != ready_.end() && it->second;
}

template <typename Fn, typename... Args>
void SimulatedKestrel::tell_all(Fn KestrelListener::*slot, const Args&... args) const {
  // A copy: a handler may add a listener.
  const std::vector<KestrelListener> listeners = listeners_;
  for (const KestrelListener& l : listeners) notify(l, slot, args...);
}

void SimulatedKestrel::initialize(const std::string& game_id, bool test_mode) {
  record(CallText("Initialize").arg("gameId", game_id).flag("testMode", test_mode));
  for (int f = 0; f < kFormatCount; ++f) {
    const Format format = static_cast<Format>(f);
    const std::string placement = hub_.config.kestrel_placements[f];
    // An id shared by two formats is requested once, with the earlier format's outcome. After an
    // error or no fill the id is neither ready nor waiting, so the next initialize tries it again.
    if (ready(placement) || readying_.contains(placement)) continue;
    readying_.insert(placement);
    const LoadOutcome outcome = hub_.decide(Network::Kestrel, format, "");
    hub_.after(outcome.latency, [this, placement, outcome] {
      readying_.erase(placement);
      if (!outcome.error.empty()) {
        tell_all(&L::did_error, outcome.error);
      } else if (outcome.filled) {
        // Set before the listeners hear, so a handler may show the placement at once.
        ready_[placement] = true;
        tell_all(&L::ready, placement);
      }
      // No fill: the placement stays not ready, and Kestrel Ads says nothing.
    });
  }
}

void SimulatedKestrel::add_listener(KestrelListener listener) {
  record(CallText("AddListener"));
  listeners_.push_back(std::move(listener));
}

bool SimulatedKestrel::is_ready() {
  const bool r = ready(hub_.config.kestrel_placements[static_cast<int>(Format::Interstitial)]);
  record(CallText("IsReady").result(r));
  return r;
}

bool SimulatedKestrel::is_ready(const std::string& placement) {
  const bool r = ready(placement);
  record(CallText("IsReady").arg("placement", placement).result(r));
  return r;
}

void SimulatedKestrel::show(const std::string& placement) {
  record(CallText("Show").arg("placement", placement));
  // With an ad already up the call is recorded, but no listener is told and the placement stays
  // ready.
  if (hub_.overlay.shown()) return;
  if (!ready(placement)) {
    hub_.next_frame([this, placement] { tell_all(&L::did_finish, placement, KestrelShowResult::Failed); });
    return;
  }
  // A banner placement shown this way takes the screen as an interstitial.
  const Format format = format_of(placement) == Format::Rewarded ? Format::Rewarded : Format::Interstitial;
  if (!hub_.show_full_screen(Network::Kestrel, format, placement, [this, placement] { finished(placement); }))
    return;
  // Cleared only once the hub has accepted the ad; a refused show leaves the placement ready.
  ready_[placement] = false;
  hub_.next_frame([this, placement] { tell_all(&L::did_start, placement); });
}

void SimulatedKestrel::finished(const std::string& placement) {
  hub_.next_frame([this, placement] { tell_all(&L::did_finish, placement, KestrelShowResult::Finished); });
}

void SimulatedKestrel::set_metadata(const std::string& category, const std::string& key,
                                    const std::string& value) {
  // The key itself becomes the name of the recorded argument.
  record(CallText("SetMetaData").arg("category", category).arg(key, value));
}

bool SimulatedKestrel::banner_is_loaded() {
  record(CallText("Banner.IsLoaded").result(banner_loaded_));
  return banner_loaded_;
}

void SimulatedKestrel::banner_set_position(KestrelBannerPosition position) {
  record(CallText("Banner.SetPosition").arg("position", word(position)));
  banner_position_ = position;
}

void SimulatedKestrel::banner_show(const std::string& placement) {
  record(CallText("Banner.Show").arg("placement", placement));
  // Unlike show, this does not use up readiness, so a hidden banner can be shown again without
  // another initialize.
  if (!ready(placement)) return;
  banner_loaded_ = true;
  banner_visible_ = true;
}

void SimulatedKestrel::banner_hide(bool destroy) {
  record(CallText("Banner.Hide").flag("destroy", destroy));
  banner_visible_ = false;
  if (destroy) banner_loaded_ = false;
}

void SimulatedKestrel::add_visible_banners(std::vector<VisibleBanner>& out) const {
  if (banner_visible_) out.push_back({Network::Kestrel, word(banner_position_)});
}

// --- events sent by scripts ------------------------------------------------------------------------------

std::string SimulatedKestrel::send_event(const std::vector<std::string>& words) {
  // An empty result means the event was queued; any other is the message saying what was wrong
  // with the words.
  const std::string name = words.empty() ? "" : words[0];
  const std::size_t n = words.size();
  if (name == "OnKestrelAdsReady" || name == "OnKestrelAdsDidStart") {
    if (n != 2) return name + " takes a placement, such as \"video\"";
    const bool readies = name == "OnKestrelAdsReady";
    hub_.next_frame([this, placement = words[1], readies] {
      if (readies) {
        ready_[placement] = true;
        tell_all(&L::ready, placement);
      } else {
        tell_all(&L::did_start, placement);
      }
    });
    return "";
  }
  if (name == "OnKestrelAdsDidFinish") {
    const std::vector<std::string_view> results{"Failed", "Skipped", "Finished"};
    // The index found is cast to the enum, so the list must keep the order of KestrelShowResult:
    // "Skipped" stops at 1. With a wrong word count the loop never runs, which keeps words[2] in
    // bounds.
    std::size_t r = 0;
    while (n == 3 && r < results.size() && results[r] != words[2]) ++r;
    if (n != 3 || r == results.size()) return name + " takes a placement and a result: " + one_of(results);
    hub_.next_frame([this, placement = words[1], result = static_cast<KestrelShowResult>(r)] {
      // Checked on delivery, not on sending, and for both formats because show may have used
      // either. An ad of another placement stays up.
      if (hub_.overlay.showing(Network::Kestrel, Format::Interstitial, placement) ||
          hub_.overlay.showing(Network::Kestrel, Format::Rewarded, placement))
        hub_.overlay.take_down();
      tell_all(&L::did_finish, placement, result);
    });
    return "";
  }
  if (name == "OnKestrelAdsDidError") {
    if (n != 2) return name + " takes a message";
    hub_.next_frame([this, message = words[1]] { tell_all(&L::did_error, message); });
    return "";
  }
  return "kestrel has no event \"" + name + "\"; expected " +
         one_of(
             {"OnKestrelAdsReady", "OnKestrelAdsDidFinish", "OnKestrelAdsDidError", "OnKestrelAdsDidStart"});
}

}  // namespace bl::ads::detail
