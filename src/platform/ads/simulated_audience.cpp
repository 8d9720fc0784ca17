/*
 * Gives the game proxies that hold only a link and a key, and keeps the state of each ad in a list
 * that grows but never shrinks. A call on a proxy goes through its link to the simulation, which
 * finds the entry by key, records the call and moves the entry's state. Events for the handlers
 * are queued through one helper, which looks the entry up again on arrival and drops the event if
 * the ad was disposed or its host is gone. A host must therefore be registered before anything can
 * reach the handlers. Scripted events take the same path.
 */
#include "platform/ads/simulated_audience.h"

#include <algorithm>
#include <optional>

#include "platform/ads/ad_link.h"

namespace bl::ads::detail {

namespace {

const char* word(AudienceAdPosition p) {
  switch (p) {
    case AudienceAdPosition::Custom:
      return "CUSTOM";
    case AudienceAdPosition::Top:
      return "TOP";
    case AudienceAdPosition::Bottom:
      return "BOTTOM";
  }
  // Reached only by a value outside the enumeration.
  return "CUSTOM";
}

const char* kind(Format f) {
  switch (f) {
    case Format::Banner:
      return "AdView";
    case Format::Interstitial:
      return "Interstitial";
    case Format::Rewarded:
      return "RewardedVideo";
  }
  return "AdView";
}

// For example, Rewarded with "Show" gives "RewardedVideo.Show".
std::string call_name(Format f, const char* what) {
  return std::string(kind(f)) + "." + what;
}

using Link = AdLink<SimulatedAudience, &Hub::audience>;

// What all three kinds of object do alike.
template <typename Base>
class Proxy : public Base {
 public:
  // The link is built from a weak pointer to the hub and the entry's key, not from a pointer to
  // the entry.
  explicit Proxy(Link link) : link_(std::move(link)) {}
  void register_host(Handle<Object> host) override {
    link_.run([&](SimulatedAudience& a, int key) { a.register_host(key, std::move(host)); });
  }
  void set_handlers(AudienceHandlers h) override {
    link_.run([&](SimulatedAudience& a, int key) { a.set_handlers(key, std::move(h)); });
  }
  void load() override {
    link_.run([](SimulatedAudience& a, int key) { a.load(key); });
  }
  void dispose() override {
    link_.run([](SimulatedAudience& a, int key) { a.dispose(key); });
  }

 protected:
  Link link_;
};

// The one proxy that passes a position; the others leave show's default, Custom, which is neither
// stored nor recorded for them.
class AdViewProxy final : public Proxy<AudienceAdView> {
 public:
  using Proxy::Proxy;
  void show(AudienceAdPosition p) override {
    link_.run([p](SimulatedAudience& a, int key) { a.show(key, p); });
  }
};

class InterstitialProxy final : public Proxy<AudienceInterstitial> {
 public:
  using Proxy::Proxy;
  void show() override {
    link_.run([](SimulatedAudience& a, int key) { a.show(key); });
  }
};

class RewardedProxy final : public Proxy<AudienceRewardedVideo> {
 public:
  using Proxy::Proxy;
  bool is_valid() override {
    return link_.ask([](SimulatedAudience& a, int key) { return a.is_valid(key); });
  }
  void show() override {
    link_.run([](SimulatedAudience& a, int key) { a.show(key); });
  }
};

// An object already marked for destruction counts as gone, even though its handle still resolves.
bool host_alive(const Handle<Object>& host) {
  const Object* o = host.get();
  return o && !o->destroy_pending();
}

}  // namespace

// The key is the list's size after the entry was added, while ids count per format: a banner, an
// interstitial and a banner get keys 1, 2, 3 and ids 1, 1, 2. Appending to a deque leaves
// references to its elements valid, so the returned one survives later creations.
SimulatedAudience::Ad& SimulatedAudience::create(Format format, const std::string& placement) {
  Ad& ad = ads_.emplace_back();
  ad.key = static_cast<int>(ads_.size());
  ad.id = ++next_id_[static_cast<int>(format)];
  ad.format = format;
  ad.placement = placement;
  return ad;
}

// Keys start at 1, so with three entries key 3 gives index 2, while 0 and 4 give null.
SimulatedAudience::Ad* SimulatedAudience::find(int key) {
  return key >= 1 && key <= static_cast<int>(ads_.size()) ? &ads_[static_cast<std::size_t>(key - 1)]
                                                          : nullptr;
}

// Searches from the newest entry back. Closed and failed ads still count; only disposed ones are
// passed over.
SimulatedAudience::Ad* SimulatedAudience::current(Format format) {
  for (auto it = ads_.rbegin(); it != ads_.rend(); ++it)
    if (it->format == format && it->state != AdState::Disposed) return &*it;
  return nullptr;
}

std::shared_ptr<AudienceAdView> SimulatedAudience::create_ad_view(const std::string& placement,
                                                                  AudienceAdSize) {
  Ad& ad = create(Format::Banner, placement);
  record(CallText("CreateAdView").id(ad.id).arg("placement", placement).arg("size", "BANNER_HEIGHT_50"));
  return std::make_shared<AdViewProxy>(Link(hub_.weak_from_this(), ad.key));
}

std::shared_ptr<AudienceInterstitial> SimulatedAudience::create_interstitial(const std::string& placement) {
  Ad& ad = create(Format::Interstitial, placement);
  record(CallText("CreateInterstitial").id(ad.id).arg("placement", placement));
  return std::make_shared<InterstitialProxy>(Link(hub_.weak_from_this(), ad.key));
}

std::shared_ptr<AudienceRewardedVideo> SimulatedAudience::create_rewarded_video(
    const std::string& placement) {
  Ad& ad = create(Format::Rewarded, placement);
  record(CallText("CreateRewardedVideo").id(ad.id).arg("placement", placement));
  return std::make_shared<RewardedProxy>(Link(hub_.weak_from_this(), ad.key));
}

template <typename Fn>
void SimulatedAudience::later(int key, Fn&& fn, double delay) {
  // The closure holds the key rather than the entry, and the tests run on arrival, so disposing
  // the ad after queuing still stops the event. State changes made inside fn are skipped with it:
  // a load whose host has gone stays Loading.
  hub_.after(delay, [this, key, fn = std::forward<Fn>(fn)] {
    // The network calls back through the host: without it, or once disposed, nothing arrives.
    if (Ad* ad = find(key); ad && ad->state != AdState::Disposed && host_alive(ad->host)) fn(*ad);
  });
}

void SimulatedAudience::register_host(int key, Handle<Object> host) {
  // The result is used without a null test here and in the other calls by key. They rely on keys
  // coming from a proxy, which is made for an existing entry, and on entries never being erased.
  Ad* ad = find(key);
  const Object* o = host.get();
  record(CallText(call_name(ad->format, "Register")).id(ad->id).arg("host", o ? o->name() : "none"));
  ad->host = std::move(host);
}

void SimulatedAudience::set_handlers(int key, AudienceHandlers handlers) {
  Ad* ad = find(key);
  record(CallText(call_name(ad->format, "SetHandlers")).id(ad->id));
  ad->handlers = std::move(handlers);
}

void SimulatedAudience::load(int key) {
  Ad* ad = find(key);
  record(CallText(call_name(ad->format, "LoadAd")).id(ad->id));
  // A call on a disposed ad is still recorded, but must not bring its state back to Loading.
  if (ad->state == AdState::Disposed) return;
  ad->state = AdState::Loading;
  // A second load raises the serial, so the outcome of the first finds a mismatch and is dropped
  // without an event.
  const int serial = ++ad->load_serial;
  const LoadOutcome outcome = hub_.decide(Network::Audience, ad->format, "No fill");
  later(
      key,
      [serial, outcome](Ad& a) {
        if (a.load_serial != serial) return;
        a.state = outcome.filled ? AdState::Loaded : AdState::Failed;
        if (outcome.filled)
          notify(a.handlers, &AudienceHandlers::loaded);
        else
          notify(a.handlers, &AudienceHandlers::failed, outcome.error);
      },
      outcome.latency);
}

void SimulatedAudience::show(int key, AudienceAdPosition position) {
  Ad* ad = find(key);
  CallText call(call_name(ad->format, "Show"));
  call.id(ad->id);
  if (ad->format == Format::Banner) call.arg("position", word(position));
  record(std::move(call));
  if (ad->format == Format::Banner) {
    // A shown view may be moved by showing it again.
    if (ad->state != AdState::Loaded && ad->state != AdState::Shown) return;
    ad->state = AdState::Shown;
    ad->position = position;
  } else {
    if (ad->state != AdState::Loaded) return;
    // The label must be built just as overlay_shows builds it, "id=2" for the second ad of a
    // format, or a scripted close would not recognise its own overlay.
    if (!hub_.show_full_screen(Network::Audience, ad->format, "id=" + std::to_string(ad->id),
                               [this, key] { closed(key); }))
      return;
    ad->state = AdState::Shown;
  }
  // Both branches end here, so showing a banner again to move it sends another impression.
  later(key, [](Ad& a) { notify(a.handlers, &AudienceHandlers::impression); });
}

void SimulatedAudience::closed(int key) {
  Ad* ad = find(key);
  // Without this test, an overlay closing after dispose would turn Disposed into Closed, and
  // current() would find the entry again.
  if (!ad || ad->state == AdState::Disposed) return;
  ad->state = AdState::Closed;
  // The reward's validation is queued before the closing event.
  if (ad->format == Format::Rewarded)
    later(key, [](Ad& a) { notify(a.handlers, &AudienceHandlers::validated); });
  later(key, [](Ad& a) { notify(a.handlers, &AudienceHandlers::closed); });
}

bool SimulatedAudience::is_valid(int key) {
  Ad* ad = find(key);
  const bool valid = ad->state == AdState::Loaded;
  record(CallText(call_name(ad->format, "IsValid")).id(ad->id).result(valid));
  return valid;
}

void SimulatedAudience::dispose(int key) {
  Ad* ad = find(key);
  record(CallText(call_name(ad->format, "Dispose")).id(ad->id));
  // The entry stays in the list so that the other keys keep their places; its state alone blocks
  // what is still queued.
  ad->state = AdState::Disposed;
}

void SimulatedAudience::add_visible_banners(std::vector<VisibleBanner>& out) const {
  for (const Ad& ad : ads_)
    if (ad.format == Format::Banner && ad.state == AdState::Shown)
      out.push_back({Network::Audience, word(ad.position)});
}

// --- events sent by scripts ------------------------------------------------------------------------------

std::string SimulatedAudience::send_event(const std::vector<std::string>& words) {
  // Each check returns a text saying what was expected; an empty result means the event was
  // queued.
  const std::optional<Format> format = words.empty() ? std::nullopt : format_from_word(words[0]);
  if (!format)
    return "audience events start with the format: expected " +
           one_of({"banner", "interstitial", "rewarded"});
  std::vector<std::string_view> names{"loaded", "failed", "impression", "click"};
  // The accepted names grow with the format: four for a banner, six for an interstitial, eight for
  // a rewarded video.
  if (*format != Format::Banner) names.insert(names.end(), {"closed", "destroyed"});
  if (*format == Format::Rewarded) names.insert(names.end(), {"validated", "notvalidated"});
  const std::string name = words.size() > 1 ? words[1] : "";
  if (std::find(names.begin(), names.end(), name) == names.end())
    return "audience " + words[0] + " has no event \"" + name + "\"; expected " + one_of(names);
  // Only "failed" carries an argument: it needs three words in all, format, name and error, where
  // "banner loaded" has two.
  const std::size_t args = name == "failed" ? 1 : 0;
  if (words.size() != 2 + args)
    return "audience " + words[0] + " " + name +
           (args ? " takes an error, such as \"No fill\"" : " takes no argument");
  const std::string error = args ? words[2] : "";
  // The target is chosen now and kept by key, so an ad created before the event arrives does not
  // take it over.
  Ad* ad = current(*format);
  if (!ad) return "audience has no " + std::string(kind(*format)) + " to send " + name + " to";
  // The event passes the same host and disposal tests as the simulation's own, so it can be
  // accepted here and still not arrive.
  later(ad->key, [this, name, error](Ad& a) {
    using H = AudienceHandlers;
    if (name == "loaded") {
      a.state = AdState::Loaded;
      notify(a.handlers, &H::loaded);
    } else if (name == "failed") {
      a.state = AdState::Failed;
      notify(a.handlers, &H::failed, error);
    } else if (name == "impression") {
      notify(a.handlers, &H::impression);
    } else if (name == "click") {
      notify(a.handlers, &H::click);
    } else if (name == "closed") {
      // Takes the overlay down only if it shows this ad, leaving that of another ad or network in
      // place.
      if (overlay_shows(a)) hub_.overlay.take_down();
      a.state = AdState::Closed;
      notify(a.handlers, &H::closed);
    } else if (name == "destroyed") {
      notify(a.handlers, &H::activity_destroyed);
    } else if (name == "validated") {
      notify(a.handlers, &H::validated);
    } else if (name == "notvalidated") {
      notify(a.handlers, &H::not_validated);
    }
  });
  return "";
}

}  // namespace bl::ads::detail
