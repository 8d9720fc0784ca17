/*
 * Ties the simulated networks to their shared services. A load asks decide for its outcome, events
 * wait in the queue, and full-screen ads go through one overlay. deliver_due moves the queue and
 * the overlay forward in a single pass.
 */
#include "platform/ads/ad_hub.h"

#include "platform/ads/simulated_admob.h"
#include "platform/ads/simulated_applovin.h"
#include "platform/ads/simulated_audience.h"
#include "platform/ads/simulated_chartboost.h"
#include "platform/ads/simulated_kestrel.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

namespace bl::ads::detail {

CallText& CallText::arg(std::string_view key, std::string_view value) {
  text_ += ' ';
  text_ += key;
  text_ += '=';
  text_ += value;
  return *this;
}

// The networks come last because they receive the hub itself and may rely on the members before
// them. During construction no shared_ptr owns the hub yet, so weak_from_this() is still empty.
Hub::Hub(World& w, AdConfig c)
    : world(w),
      config(std::move(c)),
      events(w.clock()),
      overlay(w, config),
      admob(std::make_unique<SimulatedAdMob>(*this)),
      audience(std::make_unique<SimulatedAudience>(*this)),
      chartboost(std::make_unique<SimulatedChartboost>(*this)),
      applovin(std::make_unique<SimulatedAppLovin>(*this)),
      kestrel(std::make_unique<SimulatedKestrel>(*this)) {}

// Defined here, where the network classes are complete, as their unique_ptrs require.
Hub::~Hub() = default;

// Takes the text out of call, so build a fresh CallText for each record.
void Hub::record(Network network, CallText& call) {
  calls.push_back({network, call.take()});
}

// A failure text wins over fill: with fill true and failure "timeout", the load fails with
// "timeout".
LoadOutcome Hub::decide(Network network, Format format, std::string_view no_fill_error) const {
  const FormatBehaviour& b = config.at(network, format);
  if (!b.failure.empty()) return {b.latency_seconds, false, b.failure};
  if (!b.fill) return {b.latency_seconds, false, std::string(no_fill_error)};
  return {b.latency_seconds, true, ""};
}

// The close callback is held by the hub's own overlay, so a strong pointer could keep the hub
// alive through itself.
bool Hub::show_full_screen(Network network, Format format, std::string key, std::function<void()> on_closed) {
  std::weak_ptr<Hub> self = weak_from_this();
  return overlay.show(network, format, std::move(key), std::move(on_closed), [self] {
    auto hub = self.lock();
    if (!hub) return;
    std::string why;
    if (!hub->overlay.close(why)) log::warning("The ad cannot be closed: {}", why);
  });
}

// Events go first, so an ad they put up is there for the same pass's tick.
void Hub::deliver_due() {
  events.deliver_due();
  overlay.tick();
}

std::vector<VisibleBanner> Hub::visible_banners() const {
  std::vector<VisibleBanner> out;
  admob->add_visible_banners(out);
  audience->add_visible_banners(out);
  kestrel->add_visible_banners(out);
  return out;
}

bool owner_alive(const Handle<Component>& owner) {
  const Component* c = owner.get();
  return c && !c->destroy_pending() && !c->object().destroy_pending();
}

// Three words give "one of a, b or c", two give "one of a or b", one gives just "a", and none
// gives an empty string.
std::string one_of(const std::vector<std::string_view>& words) {
  std::string out = words.size() > 1 ? "one of " : "";
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i) out += i + 1 == words.size() ? " or " : ", ";
    out += words[i];
  }
  return out;
}

}  // namespace bl::ads::detail
