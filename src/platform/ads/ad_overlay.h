#pragma once
// A full-screen ad: a persistent root object "AdOverlay" whose canvas draws above every other, with a
// panel that takes every press, the ad's label, a rewarded video's countdown and a close button. The
// button calls AdOverlay.Close; it is not interactable until the countdown has run out.

#include <functional>
#include <optional>
#include <string>

#include "platform/ads/ad_networks.h"
#include "platform/core/flicks.h"
#include "platform/core/handle.h"

namespace bl {
class Button;
class Text;
class TypeRegistry;
class World;
}  // namespace bl

namespace bl::ads {

class AdOverlay : public Component {
 public:
  // What the close button does; refused (with a warning) while the countdown runs.
  void Close();

  std::function<void()> close_request;  // set by the simulation; empty once it is gone
};

// Registers AdOverlay (operation Close). The networks do it when they are made, so a close button works
// whatever the application registered.
void register_ad_overlay_type(TypeRegistry& registry);

namespace detail {

// The overlay's life: up, counting down, closed by the player or, headless, by itself.
class OverlayScreen {
 public:
  OverlayScreen(World& world, const AdConfig& config) : world_(world), config_(config) {}
  ~OverlayScreen();
  OverlayScreen(const OverlayScreen&) = delete;
  OverlayScreen& operator=(const OverlayScreen&) = delete;

  const ShownAd* shown() const { return shown_ ? &*shown_ : nullptr; }
  // Whether the ad up is that one: `key` tells apart the ads of one network ("id=3", a placement).
  bool showing(Network network, Format format, const std::string& key) const;

  // Puts an ad up; false when one is up already. `on_closed` runs when it is closed as an ad closes (by
  // the player, or headless by time); `close_request` is what its close button calls.
  bool show(Network network, Format format, std::string key, std::function<void()> on_closed,
            std::function<void()> close_request);
  // As the close button: refused, with why, when nothing is up or the countdown runs.
  bool close(std::string& why_not);
  // Takes the ad down without its closing events: the network said itself that it closed.
  void take_down();
  // Each frame: counts down and closes a headless ad whose time is up.
  void tick();

 private:
  Flicks countdown_end() const;
  void refresh();
  void remove_object();

  World& world_;
  const AdConfig& config_;
  std::optional<ShownAd> shown_;
  std::string key_;
  Flicks shown_at_ = 0;
  Flicks countdown_ = 0;
  std::function<void()> on_closed_;
  Handle<Object> object_;
  Handle<AdOverlay> component_;
  Handle<Button> close_button_;
  Handle<Text> countdown_text_;
};

// "AdMob interstitial", "Kestrel Ads rewarded video".
std::string ad_label(Network network, Format format);

}  // namespace detail
}  // namespace bl::ads
