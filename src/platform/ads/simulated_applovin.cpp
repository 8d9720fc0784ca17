/*
 * Keeps one load-and-show state for each of two full-screen formats and reports their progress as
 * plain texts to a single object looked up by name. Public calls are written to the hub's record
 * first, and those that load or show then go on to a shared routine working on the slot of their
 * format. A load ends as loaded or failed after the latency the hub decided. A show needs a loaded
 * slot, and its end comes back through the callback handed to the hub. Scripts can inject the same
 * texts, and those for loading and hiding move the slot too.
 */
#include "platform/ads/simulated_applovin.h"

#include "platform/core/world.h"
#include "platform/data/type_registry.h"

namespace bl::ads::detail {

namespace {

constexpr const char* kReceiverOperation = "onAppLovinEventReceived";

struct Texts {
  const char* loaded;
  const char* load_failed;
  const char* displayed;
  const char* hidden;
};

constexpr Texts kInterstitial{"LOADEDINTER", "LOADINTERFAILED", "DISPLAYEDINTER", "HIDDENINTER"};
constexpr Texts kRewarded{"LOADEDREWARDED", "LOADREWARDEDFAILED", "DISPLAYEDREWARDED", "HIDDENREWARDED"};
constexpr const char* kRewardApproved = "REWARDAPPROVEDINFO";

// Every format but Rewarded gets the interstitial texts, the same split that slot() makes, so text
// and state stay paired.
const Texts& texts(Format f) {
  return f == Format::Rewarded ? kRewarded : kInterstitial;
}

}  // namespace

void SimulatedAppLovin::set_test_ads_enabled(const std::string& value) {
  record(CallText("SetTestAdsEnabled").arg("value", value));
}

void SimulatedAppLovin::initialize_sdk() {
  record(CallText("InitializeSdk"));
}

void SimulatedAppLovin::set_event_receiver(const std::string& object_name) {
  record(CallText("SetEventReceiver").arg("object", object_name));
  receiver_ = object_name;
}

void SimulatedAppLovin::set_has_user_consent(const std::string& value) {
  record(CallText("SetHasUserConsent").arg("value", value));
}

void SimulatedAppLovin::send(std::string text, double delay) {
  hub_.after(delay, [this, text = std::move(text)] { deliver(text); });
}

void SimulatedAppLovin::deliver(const std::string& text) const {
  // The receiver is looked up when the text arrives, as the real SDK messages an object by name.
  if (receiver_.empty()) return;
  if (Object* o = hub_.world.find(receiver_)) send_message(*o, kReceiverOperation, Value(text));
}

void SimulatedAppLovin::load(Format format) {
  Slot& s = slot(format);
  s.state = AdState::Loading;
  // Two loads in a row take serials 1 and 2. When the first one's callback runs, 1 no longer
  // matches 2, so it neither changes the slot nor sends a text.
  const int serial = ++s.load_serial;
  // AppLovin says only that it failed, whether for an error or for want of an ad.
  const LoadOutcome outcome = hub_.decide(Network::AppLovin, format, "");
  hub_.after(outcome.latency, [this, format, serial, filled = outcome.filled] {
    Slot& now = slot(format);
    if (now.load_serial != serial) return;
    now.state = filled ? AdState::Loaded : AdState::Failed;
    deliver(filled ? texts(format).loaded : texts(format).load_failed);
  });
}

void SimulatedAppLovin::show(Format format) {
  Slot& s = slot(format);
  if (s.state != AdState::Loaded) return;
  // If the hub refuses the overlay, the slot stays Loaded and a later show can still use the ad.
  if (!hub_.show_full_screen(Network::AppLovin, format, "default", [this, format] { closed(format); }))
    return;
  s.state = AdState::Shown;
  send(texts(format).displayed);
}

void SimulatedAppLovin::closed(Format format) {
  slot(format).state = AdState::Closed;
  // The approval is queued ahead of the hidden text, and only for the rewarded format.
  if (format == Format::Rewarded) send(kRewardApproved);
  send(texts(format).hidden);
}

void SimulatedAppLovin::preload_interstitial() {
  record(CallText("PreloadInterstitial").arg("zone", "default"));
  load(Format::Interstitial);
}

bool SimulatedAppLovin::has_preloaded_interstitial() {
  const bool loaded = interstitial_.state == AdState::Loaded;
  record(CallText("HasPreloadedInterstitial").result(loaded));
  return loaded;
}

void SimulatedAppLovin::show_interstitial() {
  record(CallText("ShowInterstitial"));
  show(Format::Interstitial);
}

void SimulatedAppLovin::load_incentivized_interstitial() {
  record(CallText("LoadIncentInterstitial").arg("zone", "default"));
  load(Format::Rewarded);
}

bool SimulatedAppLovin::is_incent_interstitial_ready() {
  const bool ready = rewarded_.state == AdState::Loaded;
  record(CallText("IsIncentInterstitialReady").result(ready));
  return ready;
}

void SimulatedAppLovin::show_rewarded_interstitial() {
  record(CallText("ShowRewardedInterstitial"));
  show(Format::Rewarded);
}

std::string SimulatedAppLovin::send_event(const std::vector<std::string>& words) {
  // A returned text is an error for the script; an empty one means the event was accepted.
  if (words.size() != 1)
    return "applovin takes one event text, such as " +
           one_of({kInterstitial.loaded, kInterstitial.load_failed, kInterstitial.displayed,
                   kInterstitial.hidden, kRewarded.loaded, kRewarded.load_failed, kRewarded.displayed,
                   kRewardApproved, kRewarded.hidden});
  hub_.next_frame([this, text = words[0]] {
    // A text matching none of these tests, such as a displayed one, is still delivered but leaves
    // both slots as they are.
    for (Format f : {Format::Interstitial, Format::Rewarded}) {
      const Texts& t = texts(f);
      if (text == t.loaded) slot(f).state = AdState::Loaded;
      if (text == t.load_failed) slot(f).state = AdState::Failed;
      if (text == t.hidden) {
        // The overlay comes down only if it shows this very format, so a hidden text for the other
        // one leaves it up.
        if (hub_.overlay.showing(Network::AppLovin, f, "default")) hub_.overlay.take_down();
        slot(f).state = AdState::Closed;
      }
    }
    deliver(text);
  });
  return "";
}

}  // namespace bl::ads::detail
