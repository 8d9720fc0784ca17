/*
 * Tracks which locations have an interstitial ready and tells a list of subscribed listeners what
 * happens to them. Caching asks the hub for an outcome and, after its latency, adds the location
 * or reports a failure. Showing waits for the next frame, lets the listeners veto, and uses up the
 * cached ad once the overlay is up; closing it reports twice and may start the next cache.
 * Scripted events are matched against a table that gives their arguments and the listener member
 * to call, and some of them also change the cached set or the overlay.
 */
#include "platform/ads/simulated_chartboost.h"

#include <algorithm>
#include <cstdlib>

namespace bl::ads::detail {

namespace {

using L = ChartboostListener;
constexpr const char* kNoAdFound = "NO_AD_FOUND";

}  // namespace

// Returns copies, so a handler may subscribe or unsubscribe while the result is being walked.
// Listeners whose owner is gone are left out here but stay subscribed.
std::vector<ChartboostListener> SimulatedChartboost::listeners() const {
  std::vector<ChartboostListener> out;
  for (const Subscriber& s : subscribers_)
    if (owner_alive(s.listener.owner)) out.push_back(s.listener);
  return out;
}

// The slot is a pointer to the listener member to call, which lets one loop serve events of
// different signatures.
template <typename Fn, typename... Args>
void SimulatedChartboost::tell_all(Fn ChartboostListener::*slot, const Args&... args) const {
  for (const ChartboostListener& l : listeners()) notify(l, slot, args...);
}

// One refusal is enough, yet the rest are still asked. A listener without the handler does not
// object, and with no listeners at all the answer is yes.
bool SimulatedChartboost::may_display(const std::string& location, bool rewarded) const {
  bool yes = true;
  for (const ChartboostListener& l : listeners()) {
    if (!owner_alive(l.owner)) continue;  // an earlier answer may have destroyed it
    const auto& ask = rewarded ? l.shouldDisplayRewardedVideo : l.shouldDisplayInterstitial;
    if (ask && !ask(location)) yes = false;
  }
  return yes;
}

void SimulatedChartboost::create(const std::string& app_id, const std::string& app_signature) {
  // The signature is a secret: only whether there is one is written down.
  record(CallText("Create").arg("appId", app_id).arg("signature", app_signature.empty() ? "empty" : "set"));
  // Start-up has no latency of its own and borrows the interstitial's; it reports success in every
  // case.
  hub_.after(hub_.config.at(Network::Chartboost, Format::Interstitial).latency_seconds,
             [this] { tell_all(&L::didInitialize, true); });
}

void SimulatedChartboost::cache(const std::string& location) {
  // The outcome is settled at the call and only reported later. There is no serial here: two calls
  // for one location each send their own event.
  const LoadOutcome outcome = hub_.decide(Network::Chartboost, Format::Interstitial, kNoAdFound);
  hub_.after(outcome.latency, [this, location, outcome] {
    if (outcome.filled) {
      // The location is added before the listeners hear of it, so a handler that asks
      // has_interstitial at once gets true.
      cached_.insert(location);
      tell_all(&L::didCacheInterstitial, location);
    } else {
      tell_all(&L::didFailToLoadInterstitial, location, outcome.error);
    }
  });
}

void SimulatedChartboost::cache_interstitial(const std::string& location) {
  record(CallText("CacheInterstitial").arg("location", location));
  cache(location);
}

void SimulatedChartboost::set_auto_cache_ads(bool on) {
  record(CallText("SetAutoCacheAds").flag("value", on));
  // Turning this on starts no load by itself; the flag is read when an interstitial closes.
  auto_cache_ = on;
}

bool SimulatedChartboost::has_interstitial(const std::string& location) {
  const bool cached = cached_.contains(location);
  record(CallText("HasInterstitial").arg("location", location).result(cached));
  return cached;
}

void SimulatedChartboost::show_interstitial(const std::string& location) {
  record(CallText("ShowInterstitial").arg("location", location));
  // With an overlay already up, the call is recorded and ends without any event.
  if (hub_.overlay.shown()) return;
  if (cached_.contains(location))
    hub_.next_frame([this, location] { display(location); });
  else
    hub_.next_frame(
        [this, location] { tell_all(&L::didFailToLoadInterstitial, location, std::string(kNoAdFound)); });
}

void SimulatedChartboost::display(const std::string& location) {
  // The cache is tested again because two shows in one frame both queue a display: the first
  // removes the location and the second stops here. Testing it before may_display also spares the
  // listeners a question about an ad that is not there.
  if (!cached_.contains(location) || !may_display(location, /*rewarded=*/false)) return;
  if (!hub_.show_full_screen(Network::Chartboost, Format::Interstitial, location,
                             [this, location] { closed(location); }))
    return;
  // Removed only once the overlay was accepted, so a veto or a refusal by the hub leaves the ad
  // cached.
  cached_.erase(location);
  tell_all(&L::didDisplayInterstitial, location);
}

void SimulatedChartboost::closed(const std::string& location) {
  // Dismiss is queued ahead of close, each as an entry of its own.
  hub_.next_frame([this, location] { tell_all(&L::didDismissInterstitial, location); });
  hub_.next_frame([this, location] { tell_all(&L::didCloseInterstitial, location); });
  // Calls cache directly rather than cache_interstitial, so the record shows no call the game did
  // not make.
  if (auto_cache_) cache(location);
}

void SimulatedChartboost::set_pi_data_use_consent(bool behavioural) {
  record(CallText("SetPIDataUseConsent").arg("consent", behavioural ? "YesBehavioral" : "NoBehavioral"));
}

int SimulatedChartboost::subscribe(ChartboostListener listener) {
  // Ids only count up, so one that was unsubscribed is not given to a later listener.
  const int id = next_id_++;
  record(CallText("Subscribe").id(id));
  subscribers_.push_back({id, std::move(listener)});
  return id;
}

void SimulatedChartboost::unsubscribe(int id) {
  record(CallText("Unsubscribe").id(id));
  // An id that matches nobody removes nothing.
  std::erase_if(subscribers_, [id](const Subscriber& s) { return s.id == id; });
}

// --- events sent by scripts ------------------------------------------------------------------------------

namespace {

// The shape of an event's arguments, which sets both the number of words it needs and how they are
// read.
enum class Args { None, Status, Location, LocationError, LocationReward };

// The parsed arguments of one event; fields its shape does not use keep their defaults.
struct Sent {
  std::string location;
  std::string error;
  bool status = false;
  int reward = 0;
};

// The senders are lambdas without captures, which is what lets them be stored as plain function
// pointers.
struct EventWord {
  const char* name;
  Args args;
  void (*send)(const L&, const Sent&);
};

// Matching, the list of expected names and the sending all read this table, so an event with an
// existing argument shape needs only a new row. The two shouldDisplay rows call the handler and
// drop its answer.
const EventWord kEvents[] = {
    {"didInitialize", Args::Status,
     [](const L& l, const Sent& s) { notify(l, &L::didInitialize, s.status); }},
    {"didFailToLoadInterstitial", Args::LocationError,
     [](const L& l, const Sent& s) { notify(l, &L::didFailToLoadInterstitial, s.location, s.error); }},
    {"didDismissInterstitial", Args::Location,
     [](const L& l, const Sent& s) { notify(l, &L::didDismissInterstitial, s.location); }},
    {"didCloseInterstitial", Args::Location,
     [](const L& l, const Sent& s) { notify(l, &L::didCloseInterstitial, s.location); }},
    {"didClickInterstitial", Args::Location,
     [](const L& l, const Sent& s) { notify(l, &L::didClickInterstitial, s.location); }},
    {"didCacheInterstitial", Args::Location,
     [](const L& l, const Sent& s) { notify(l, &L::didCacheInterstitial, s.location); }},
    {"shouldDisplayInterstitial", Args::Location,
     [](const L& l, const Sent& s) { notify(l, &L::shouldDisplayInterstitial, s.location); }},
    {"didDisplayInterstitial", Args::Location,
     [](const L& l, const Sent& s) { notify(l, &L::didDisplayInterstitial, s.location); }},
    {"didFailToRecordClick", Args::LocationError,
     [](const L& l, const Sent& s) { notify(l, &L::didFailToRecordClick, s.location, s.error); }},
    {"didFailToLoadRewardedVideo", Args::LocationError,
     [](const L& l, const Sent& s) { notify(l, &L::didFailToLoadRewardedVideo, s.location, s.error); }},
    {"didDismissRewardedVideo", Args::Location,
     [](const L& l, const Sent& s) { notify(l, &L::didDismissRewardedVideo, s.location); }},
    {"didCloseRewardedVideo", Args::Location,
     [](const L& l, const Sent& s) { notify(l, &L::didCloseRewardedVideo, s.location); }},
    {"didClickRewardedVideo", Args::Location,
     [](const L& l, const Sent& s) { notify(l, &L::didClickRewardedVideo, s.location); }},
    {"didCacheRewardedVideo", Args::Location,
     [](const L& l, const Sent& s) { notify(l, &L::didCacheRewardedVideo, s.location); }},
    {"shouldDisplayRewardedVideo", Args::Location,
     [](const L& l, const Sent& s) { notify(l, &L::shouldDisplayRewardedVideo, s.location); }},
    {"didCompleteRewardedVideo", Args::LocationReward,
     [](const L& l, const Sent& s) { notify(l, &L::didCompleteRewardedVideo, s.location, s.reward); }},
    {"didDisplayRewardedVideo", Args::Location,
     [](const L& l, const Sent& s) { notify(l, &L::didDisplayRewardedVideo, s.location); }},
    {"didPauseClickForConfirmation", Args::None,
     [](const L& l, const Sent&) { notify(l, &L::didPauseClickForConfirmation); }},
    {"willDisplayVideo", Args::Location,
     [](const L& l, const Sent& s) { notify(l, &L::willDisplayVideo, s.location); }},
};

std::string usage(const EventWord& e) {
  const std::string name = e.name;
  switch (e.args) {
    case Args::None:
      return name + " takes no argument";
    case Args::Status:
      return name + " takes a status, true or false";
    case Args::Location:
      return name + " takes a location, such as \"Default\"";
    case Args::LocationError:
      return name + " takes a location and an error, such as \"Default\" \"NO_AD_FOUND\"";
    case Args::LocationReward:
      return name + " takes a location and a reward, such as \"Default\" 10";
  }
  return name;
}

}  // namespace

std::string SimulatedChartboost::send_event(const std::vector<std::string>& words) {
  const EventWord* event = nullptr;
  for (const EventWord& e : kEvents)
    if (!words.empty() && words[0] == e.name) event = &e;
  if (!event) {
    std::vector<std::string_view> names;
    for (const EventWord& e : kEvents) names.push_back(e.name);
    return "chartboost has no event \"" + (words.empty() ? std::string() : words[0]) + "\"; expected " +
           one_of(names);
  }
  // Counts the words after the name: 0 for None, 1 for Status or Location, 2 for the rest, so
  // didCompleteRewardedVideo needs three words in all.
  const std::size_t wanted = event->args == Args::None                                      ? 0
                             : event->args == Args::Status || event->args == Args::Location ? 1
                                                                                            : 2;
  if (words.size() != 1 + wanted) return usage(*event);
  Sent sent;
  if (event->args == Args::Status) {
    // Only these two exact spellings pass; "1" or "True" gets the usage text.
    if (words[1] != "true" && words[1] != "false") return usage(*event);
    sent.status = words[1] == "true";
  } else if (wanted >= 1) {
    sent.location = words[1];
  }
  if (event->args == Args::LocationError) sent.error = words[2];
  if (event->args == Args::LocationReward) {
    char* end = nullptr;
    const long reward = std::strtol(words[2].c_str(), &end, 10);
    // "10" passes, while "10x" leaves end on the x and is refused. An empty word needs its own
    // test, since end would then point at the terminator. A number too large for long comes back
    // as the largest long and fails the upper limit, which also keeps the cast to int in range.
    if (words[2].empty() || *end != '\0' || reward < 0 || reward > 1'000'000) return usage(*event);
    sent.reward = static_cast<int>(reward);
  }
  const std::string name = event->name;
  // The event pointer stays valid until the next frame because it points into the static table;
  // the arguments are copied.
  hub_.next_frame([this, event, sent, name] {
    // The cached set and the overlay are changed before the listeners are told, so their handlers
    // already see the new state.
    if (name == "didCacheInterstitial") cached_.insert(sent.location);
    if (name == "didFailToLoadInterstitial") cached_.erase(sent.location);
    // Either closing event takes the overlay down, but only if it shows an interstitial of this
    // network at the same location.
    if ((name == "didDismissInterstitial" || name == "didCloseInterstitial") &&
        hub_.overlay.showing(Network::Chartboost, Format::Interstitial, sent.location))
      hub_.overlay.take_down();
    for (const ChartboostListener& l : listeners()) event->send(l, sent);
  });
  return "";
}

}  // namespace bl::ads::detail
