/*
 * Simulates AdMob's banners, interstitials and rewarded ads. The game holds proxies that forward
 * each call, with an integer key, to the ad's record in ads_, where the call is logged before it
 * takes effect. A load gets its outcome from the hub and reports it after the latency; a
 * full-screen show goes to the hub's overlay, whose closing comes back through closed(). Callbacks
 * to the game are queued and not run inside the call that causes them. send_event() feeds scripted
 * events to the same handlers and moves the ad's state to match.
 */
#include "platform/ads/simulated_admob.h"

#include <cmath>
#include <cstdlib>

#include "platform/ads/ad_link.h"

namespace bl::ads::detail {

namespace {

const char* word(AdmobAdPosition p) {
  switch (p) {
    case AdmobAdPosition::Top:
      return "TOP";
    case AdmobAdPosition::Bottom:
      return "BOTTOM";
    case AdmobAdPosition::TopLeft:
      return "TOP_LEFT";
    case AdmobAdPosition::TopRight:
      return "TOP_RIGHT";
    case AdmobAdPosition::BottomLeft:
      return "BOTTOM_LEFT";
    case AdmobAdPosition::BottomRight:
      return "BOTTOM_RIGHT";
    case AdmobAdPosition::Center:
      return "CENTER";
  }
  // Reached only by a value outside the enumerators.
  return "BOTTOM";
}

using Link = AdLink<SimulatedAdMob, &Hub::admob>;

// What the three kinds of ad object do alike: take their handlers, load, show.
template <typename Base, typename Handlers>
class Proxy : public Base {
 public:
  // The link is made from a weak pointer to the hub and the ad's key, so a proxy never holds the
  // ad's record itself.
  explicit Proxy(Link link) : link_(std::move(link)) {}
  void set_handlers(Handlers h) override {
    // The Handlers type picks the overload of set_handlers, and with it the field of the record
    // that is filled.
    link_.run([&](SimulatedAdMob& a, int key) { a.set_handlers(key, std::move(h)); });
  }
  void load(const AdRequest& r) override {
    link_.run([&](SimulatedAdMob& a, int key) { a.load(key, r); });
  }
  void show() override {
    link_.run([](SimulatedAdMob& a, int key) { a.show(key); });
  }

 protected:
  bool loaded() const {
    return link_.ask([](SimulatedAdMob& a, int key) { return a.is_loaded(key); });
  }
  void destroy_ad() {
    link_.run([](SimulatedAdMob& a, int key) { a.destroy(key); });
  }

  Link link_;
};

class BannerProxy final : public Proxy<AdmobBannerView, AdmobAdHandlers> {
 public:
  using Proxy::Proxy;
  void hide() override {
    link_.run([](SimulatedAdMob& a, int key) { a.hide(key); });
  }
  void destroy() override { destroy_ad(); }
};

class InterstitialProxy final : public Proxy<AdmobInterstitial, AdmobAdHandlers> {
 public:
  using Proxy::Proxy;
  bool is_loaded() override { return loaded(); }
  void destroy() override { destroy_ad(); }
};

// This interface has no destroy, so a rewarded ad never becomes Disposed through its proxy.
class RewardedProxy final : public Proxy<AdmobRewardedAd, AdmobRewardedHandlers> {
 public:
  using Proxy::Proxy;
  bool is_loaded() override { return loaded(); }
};

// The reward for a rewarded video closed on the overlay; a scripted reward event brings its own
// amount and type.
constexpr const char* kRewardType = "coins";
constexpr double kRewardAmount = 10;

}  // namespace

void SimulatedAdMob::initialize(const std::string& app_id) {
  record(CallText("Initialize").arg("appId", app_id));
}

// The key is the ad's place in ads_ plus one, across formats, while the id counts within one
// format. A banner followed by two interstitials gets keys 1, 2 and 3, and the interstitials' ids
// are consecutive. Records must not be erased or reordered, or the keys held by proxies and queued
// events would point at other ads.
SimulatedAdMob::Ad& SimulatedAdMob::create(Format format, const std::string& unit) {
  Ad& ad = ads_.emplace_back();
  ad.key = static_cast<int>(ads_.size());
  ad.id = ++next_id_[static_cast<int>(format)];
  ad.format = format;
  ad.unit = unit;
  return ad;
}

// Key 3 gives ads_[2]; zero, a negative key or one past the end gives null.
SimulatedAdMob::Ad* SimulatedAdMob::find(int key) {
  return key >= 1 && key <= static_cast<int>(ads_.size()) ? &ads_[static_cast<std::size_t>(key - 1)]
                                                          : nullptr;
}

// Searches from the back, so a scripted event goes to the newest ad of its format that has not
// been destroyed.
SimulatedAdMob::Ad* SimulatedAdMob::current(Format format) {
  for (auto it = ads_.rbegin(); it != ads_.rend(); ++it)
    if (it->format == format && it->state != AdState::Disposed) return &*it;
  return nullptr;
}

const char* SimulatedAdMob::kind(const Ad& ad) const {
  switch (ad.format) {
    case Format::Banner:
      return "BannerView";
    case Format::Interstitial:
      return "Interstitial";
    case Format::Rewarded:
      return "RewardedAd";
  }
  return "BannerView";
}

// The size is unnamed because its enum has a single value, which the log line writes out directly.
std::shared_ptr<AdmobBannerView> SimulatedAdMob::create_banner_view(const std::string& unit, AdmobAdSize,
                                                                    AdmobAdPosition position) {
  Ad& ad = create(Format::Banner, unit);
  ad.position = position;
  record(CallText("CreateBannerView")
             .id(ad.id)
             .arg("unit", unit)
             .arg("size", "SMART_BANNER")
             .arg("position", word(position)));
  return std::make_shared<BannerProxy>(Link(hub_.weak_from_this(), ad.key));
}

std::shared_ptr<AdmobInterstitial> SimulatedAdMob::create_interstitial(const std::string& unit) {
  Ad& ad = create(Format::Interstitial, unit);
  record(CallText("CreateInterstitial").id(ad.id).arg("unit", unit));
  return std::make_shared<InterstitialProxy>(Link(hub_.weak_from_this(), ad.key));
}

std::shared_ptr<AdmobRewardedAd> SimulatedAdMob::create_rewarded_ad(const std::string& unit) {
  Ad& ad = create(Format::Rewarded, unit);
  record(CallText("CreateRewardedAd").id(ad.id).arg("unit", unit));
  return std::make_shared<RewardedProxy>(Link(hub_.weak_from_this(), ad.key));
}

template <typename Fn>
void SimulatedAdMob::later(int key, Fn&& fn) {
  // The ad is looked up again at delivery, as it may have been destroyed since; a disposed ad gets
  // no callback. The handlers are read then too, so a set replaced in the meantime receives the
  // event.
  hub_.next_frame([this, key, fn = std::forward<Fn>(fn)] {
    if (Ad* ad = find(key); ad && ad->state != AdState::Disposed) fn(*ad);
  });
}

// Relies on the key coming from a proxy made by one of the create functions, so the lookup is not
// checked. The methods below that proxies call do the same.
void SimulatedAdMob::set_handlers(int key, AdmobAdHandlers handlers) {
  Ad* ad = find(key);
  record(CallText(std::string(kind(*ad)) + ".SetHandlers").id(ad->id));
  ad->handlers = std::move(handlers);
}

void SimulatedAdMob::set_handlers(int key, AdmobRewardedHandlers handlers) {
  Ad* ad = find(key);
  record(CallText("RewardedAd.SetHandlers").id(ad->id));
  ad->rewarded = std::move(handlers);
}

void SimulatedAdMob::load(int key, const AdRequest& request) {
  Ad* ad = find(key);
  CallText call(std::string(kind(*ad)) + ".LoadAd");
  call.id(ad->id).arg("unit", ad->unit);
  // Each extra becomes one more pair on the line, so an extra "npa" with the value "1" is logged
  // as npa=1.
  for (const auto& [name, value] : request.extras) call.arg(name, value);
  record(std::move(call));
  // Tested after recording, so the log also shows calls on a destroyed ad.
  if (ad->state == AdState::Disposed) return;
  ad->state = AdState::Loading;
  // Only the latest load counts. If a first load takes serial 1 and a second takes 2 before the
  // first reports, the first finds 2 in the record and stops without changing the state or calling
  // a handler.
  const int serial = ++ad->load_serial;
  // Decided at the call and not at delivery, so settings changed while the ad is loading do not
  // alter this outcome.
  const LoadOutcome outcome = hub_.decide(Network::AdMob, ad->format, "No fill");
  hub_.after(outcome.latency, [this, key, serial, outcome] {
    Ad* a = find(key);
    if (!a || a->state == AdState::Disposed || a->load_serial != serial) return;
    // Set before the handler runs, so a handler that asks is_loaded() or shows the ad at once sees
    // the new state.
    a->state = outcome.filled ? AdState::Loaded : AdState::Failed;
    if (a->format == Format::Rewarded) {
      if (outcome.filled)
        notify(a->rewarded, &AdmobRewardedHandlers::loaded);
      else
        notify(a->rewarded, &AdmobRewardedHandlers::failed_to_load, outcome.error);
    } else if (outcome.filled) {
      notify(a->handlers, &AdmobAdHandlers::loaded);
    } else {
      notify(a->handlers, &AdmobAdHandlers::failed_to_load, outcome.error);
    }
  });
}

bool SimulatedAdMob::is_loaded(int key) {
  Ad* ad = find(key);
  // True only between a filled load and the next change of state: an ad that is shown, closed or
  // loading again answers false.
  const bool loaded = ad->state == AdState::Loaded;
  record(CallText(std::string(kind(*ad)) + ".IsLoaded").id(ad->id).result(loaded));
  return loaded;
}

void SimulatedAdMob::show(int key) {
  Ad* ad = find(key);
  record(CallText(std::string(kind(*ad)) + ".Show").id(ad->id));
  if (ad->state == AdState::Disposed) return;
  // A banner needs neither the overlay nor a finished load: showing it only clears the flag, and
  // it counts as visible once it is loaded.
  if (ad->format == Format::Banner) {
    ad->hidden = false;
    return;
  }
  const bool rewarded = ad->format == Format::Rewarded;
  // A rewarded ad reports the failure to its handler; an interstitial has no such event, so its
  // call ends silently.
  if (ad->state != AdState::Loaded) {
    if (rewarded)
      later(key, [](Ad& a) {
        notify(a.rewarded, &AdmobRewardedHandlers::failed_to_show, std::string("Ad not ready"));
      });
    return;
  }
  // The text with the id tells the overlay which ad is up, and the callback brings its closing
  // back to closed(). On refusal the state stays Loaded, so the ad can be shown later without
  // another load.
  if (!hub_.show_full_screen(Network::AdMob, ad->format, "id=" + std::to_string(ad->id),
                             [this, key] { closed(key); })) {
    if (rewarded)
      later(key, [](Ad& a) {
        notify(a.rewarded, &AdmobRewardedHandlers::failed_to_show, std::string("Another ad is on screen"));
      });
    return;
  }
  ad->state = AdState::Shown;
  if (rewarded)
    later(key, [](Ad& a) { notify(a.rewarded, &AdmobRewardedHandlers::opening); });
  else
    later(key, [](Ad& a) { notify(a.handlers, &AdmobAdHandlers::opening); });
}

// Runs when the overlay closes the ad, not when a script sends the closing event.
void SimulatedAdMob::closed(int key) {
  Ad* ad = find(key);
  if (!ad || ad->state == AdState::Disposed) return;
  ad->state = AdState::Closed;
  if (ad->format == Format::Rewarded) {
    // The reward is queued before the closing event, so the game hears of it first. Closing is
    // enough to earn it because the overlay refuses to close a rewarded video while its countdown
    // runs.
    later(key, [](Ad& a) {
      notify(a.rewarded, &AdmobRewardedHandlers::earned_reward, kRewardAmount, std::string(kRewardType));
    });
    later(key, [](Ad& a) { notify(a.rewarded, &AdmobRewardedHandlers::closed); });
  } else {
    later(key, [](Ad& a) { notify(a.handlers, &AdmobAdHandlers::closed); });
  }
}

void SimulatedAdMob::hide(int key) {
  Ad* ad = find(key);
  record(CallText("BannerView.Hide").id(ad->id));
  // The state stays Loaded, so a later show() brings the banner back without another load.
  ad->hidden = true;
}

void SimulatedAdMob::destroy(int key) {
  Ad* ad = find(key);
  record(CallText(std::string(kind(*ad)) + ".Destroy").id(ad->id));
  // Only marks the record. It stays in ads_ to keep the other keys right, and load results and
  // events still queued for this ad are dropped when they find it disposed.
  ad->state = AdState::Disposed;
}

void SimulatedAdMob::add_visible_banners(std::vector<VisibleBanner>& out) const {
  for (const Ad& ad : ads_)
    if (ad.format == Format::Banner && ad.state == AdState::Loaded && !ad.hidden)
      out.push_back({Network::AdMob, word(ad.position)});
}

// --- events sent by scripts ------------------------------------------------------------------------------

namespace {

// Tells send_event() how many words to expect: one for None, two for Message and three for Reward,
// the event's name included.
enum class Arg { None, Message, Reward };

struct EventWord {
  const char* name;
  Format format;
  Arg arg;
};

// The names carry meaning beyond the lookup: send_event() derives the new state from their endings
// and picks the handler by comparing them in full. A new entry therefore also needs a branch
// there.
constexpr EventWord kEvents[] = {
    {"HandleOnAdLoaded", Format::Banner, Arg::None},
    {"HandleOnAdFailedToLoad", Format::Banner, Arg::Message},
    {"HandleOnAdOpened", Format::Banner, Arg::None},
    {"HandleOnAdClosed", Format::Banner, Arg::None},
    {"HandleOnAdLeavingApplication", Format::Banner, Arg::None},
    {"HandleInterstitialLoaded", Format::Interstitial, Arg::None},
    {"HandleInterstitialFailedToLoad", Format::Interstitial, Arg::Message},
    {"HandleInterstitialOpened", Format::Interstitial, Arg::None},
    {"HandleInterstitialClosed", Format::Interstitial, Arg::None},
    {"HandleInterstitialLeftApplication", Format::Interstitial, Arg::None},
    {"HandleRewardedAdLoaded", Format::Rewarded, Arg::None},
    {"HandleRewardedAdFailedToLoad", Format::Rewarded, Arg::Message},
    {"HandleRewardedAdOpening", Format::Rewarded, Arg::None},
    {"HandleRewardedAdFailedToShow", Format::Rewarded, Arg::Message},
    {"HandleUserEarnedReward", Format::Rewarded, Arg::Reward},
    {"HandleRewardedAdClosed", Format::Rewarded, Arg::None},
};

const char* object_name(Format f) {
  switch (f) {
    case Format::Banner:
      return "banner view";
    case Format::Interstitial:
      return "interstitial";
    case Format::Rewarded:
      return "rewarded ad";
  }
  return "ad";
}

}  // namespace

// Everything that can be wrong is checked before anything is queued, so an error text means that
// no event will follow.
std::string SimulatedAdMob::send_event(const std::vector<std::string>& words) {
  if (words.empty()) return "the event is missing";
  const EventWord* event = nullptr;
  for (const EventWord& e : kEvents)
    if (words[0] == e.name) event = &e;
  if (!event) {
    std::vector<std::string_view> names;
    for (const EventWord& e : kEvents) names.push_back(e.name);
    return "admob has no event \"" + words[0] + "\"; expected " + one_of(names);
  }
  const std::string name = event->name;
  std::string message;
  double amount = 0;
  switch (event->arg) {
    case Arg::None:
      if (words.size() != 1) return name + " takes no argument";
      break;
    case Arg::Message:
      if (words.size() != 2) return name + " takes a message, such as \"No fill\"";
      message = words[1];
      break;
    case Arg::Reward: {
      char* end = nullptr;
      if (words.size() == 3) amount = std::strtod(words[1].c_str(), &end);
      // The count is tested first because end is still null unless there were three words. An
      // empty amount needs its own test, since parsing it also stops at the terminator. "10x" is
      // refused for the rest left over, and "inf" or "nan" for not being finite.
      if (words.size() != 3 || words[1].empty() || *end != '\0' || !std::isfinite(amount))
        return name + " takes an amount and a type, such as 10 \"coins\"";
      message = words[2];
      break;
    }
  }
  Ad* ad = current(event->format);
  if (!ad) return "admob has no " + std::string(object_name(event->format)) + " to send " + name + " to";

  // The name and arguments are captured by value, as this runs in a later frame, when the caller's
  // words may be gone.
  later(ad->key, [this, name, message, amount](Ad& a) {
    using H = AdmobAdHandlers;
    using R = AdmobRewardedHandlers;
    // Asked before the lines below change the state or take the overlay down.
    const bool on_screen = overlay_shows(a);
    // A failed load does not match here, as its name ends in "FailedToLoad".
    if (name.ends_with("Loaded")) a.state = AdState::Loaded;
    if (name.find("FailedToLoad") != std::string::npos) a.state = AdState::Failed;
    // A banner is left out because it is never on the overlay; its closing event leaves it loaded.
    if (name.ends_with("Closed") && a.format != Format::Banner) {
      // Taken down and not closed: closing would run closed(), which would queue a second closing
      // event and, for a rewarded ad, a reward the script did not send.
      if (on_screen) hub_.overlay.take_down();
      a.state = AdState::Closed;
    }
    // The handler is called after the state has changed, in the same order as for a real load.
    if (name == "HandleOnAdLoaded" || name == "HandleInterstitialLoaded")
      notify(a.handlers, &H::loaded);
    else if (name == "HandleOnAdFailedToLoad" || name == "HandleInterstitialFailedToLoad")
      notify(a.handlers, &H::failed_to_load, message);
    else if (name == "HandleOnAdOpened" || name == "HandleInterstitialOpened")
      notify(a.handlers, &H::opening);
    else if (name == "HandleOnAdClosed" || name == "HandleInterstitialClosed")
      notify(a.handlers, &H::closed);
    else if (name == "HandleOnAdLeavingApplication" || name == "HandleInterstitialLeftApplication")
      notify(a.handlers, &H::leaving_application);
    else if (name == "HandleRewardedAdLoaded")
      notify(a.rewarded, &R::loaded);
    else if (name == "HandleRewardedAdFailedToLoad")
      notify(a.rewarded, &R::failed_to_load, message);
    else if (name == "HandleRewardedAdOpening")
      notify(a.rewarded, &R::opening);
    else if (name == "HandleRewardedAdFailedToShow")
      notify(a.rewarded, &R::failed_to_show, message);
    else if (name == "HandleUserEarnedReward")
      notify(a.rewarded, &R::earned_reward, amount, message);
    else if (name == "HandleRewardedAdClosed")
      notify(a.rewarded, &R::closed);
  });
  // Empty means that the event was accepted and queued; its handler has not run yet.
  return "";
}

}  // namespace bl::ads::detail
