#pragma once
// What the five simulated networks share: the world, the settings, the record of calls, the event queue
// and the overlay. The ad objects handed to the game reach their network through a weak pointer to the
// hub, so they fall silent once the networks are gone.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads/ad_config.h"
#include "platform/ads/ad_networks.h"
#include "platform/ads/ad_overlay.h"
#include "platform/ads/event_queue.h"
#include "platform/core/component.h"

namespace bl::ads::detail {

class SimulatedAdMob;
class SimulatedAudience;
class SimulatedChartboost;
class SimulatedAppLovin;
class SimulatedKestrel;

enum class AdState { New, Loading, Loaded, Failed, Shown, Closed, Disposed };

// A call's line: its name, then key=value pairs.
class CallText {
 public:
  explicit CallText(std::string_view name) : text_(name) {}
  CallText& arg(std::string_view key, std::string_view value);
  CallText& flag(std::string_view key, bool value) { return arg(key, value ? "true" : "false"); }
  CallText& id(int id) { return arg("id", std::to_string(id)); }
  CallText& result(bool value) { return flag("result", value); }
  std::string take() { return std::move(text_); }

 private:
  std::string text_;
};

// What a load will do, decided from the settings when it is asked for.
struct LoadOutcome {
  double latency = 0;
  bool filled = false;
  std::string error;  // the failure, the no-fill error, or "" for a fill
};

class Hub : public std::enable_shared_from_this<Hub> {
 public:
  Hub(World& world, AdConfig config);
  ~Hub();
  Hub(const Hub&) = delete;
  Hub& operator=(const Hub&) = delete;

  void record(Network network, CallText& call);
  // Queues an event `delay` seconds of unscaled time from now, at a later frame in any case.
  void after(double delay, std::function<void()> event) { events.push(delay, std::move(event)); }
  void next_frame(std::function<void()> event) { events.push(0, std::move(event)); }
  LoadOutcome decide(Network network, Format format, std::string_view no_fill_error) const;
  // Puts up a full-screen ad whose close button closes it through the hub.
  bool show_full_screen(Network network, Format format, std::string key, std::function<void()> on_closed);

  void deliver_due();
  std::vector<VisibleBanner> visible_banners() const;

  World& world;
  AdConfig config;
  std::vector<CallLine> calls;
  EventQueue events;
  OverlayScreen overlay;

  std::unique_ptr<SimulatedAdMob> admob;
  std::unique_ptr<SimulatedAudience> audience;
  std::unique_ptr<SimulatedChartboost> chartboost;
  std::unique_ptr<SimulatedAppLovin> applovin;
  std::unique_ptr<SimulatedKestrel> kestrel;
};

// A handler set's owner is still there: its component neither gone nor about to go.
bool owner_alive(const Handle<Component>& owner);

// Calls one handler of a set if its owner is alive. The handler is copied first: it may replace or drop
// the set it came from.
template <typename Handlers, typename Fn, typename... Args>
void notify(const Handlers& handlers, Fn Handlers::*slot, Args&&... args) {
  if (!owner_alive(handlers.owner)) return;
  Fn fn = handlers.*slot;
  if (fn) fn(std::forward<Args>(args)...);
}

// For send_event: "expected one of a, b, c".
std::string one_of(const std::vector<std::string_view>& words);

}  // namespace bl::ads::detail
