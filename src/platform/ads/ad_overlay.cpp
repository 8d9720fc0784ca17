/*
 * Puts one ad at a time on screen as a tree of objects, keeps it current and removes it. show()
 * builds the tree and keeps handles to the parts that change, tick() recomputes the remaining
 * countdown from the unscaled clock, and close() refuses until that reaches zero. A press goes
 * from the button through the Close operation to the request given to show(). The closing callback
 * runs only from close(); take_down() and the destructor remove the ad without it.
 */
#include "platform/ads/ad_overlay.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"
#include "platform/data/type_registry.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/panel.h"
#include "platform/ui/rect_layout.h"
#include "platform/ui/text.h"

namespace bl::ads {

namespace {

// Above any canvas the game has: an ad covers the whole screen, dialogs included.
constexpr int kOverlaySortOrder = 32767;

// With both anchors at one point, as for the close button, the offsets alone give the size: -110
// to -20 by 20 to 110 is a square of 90 units.
RectLayout& place(Object& o, Vec3 anchor_min, Vec3 anchor_max, Vec3 offset_min, Vec3 offset_max) {
  auto& r = o.add_component<RectLayout>();
  r.anchorMin = anchor_min;
  r.anchorMax = anchor_max;
  r.offsetMin = offset_min;
  r.offsetMax = offset_max;
  return r;
}

Text& caption(Object& o, std::string text, int size) {
  auto& t = o.add_component<Text>();
  t.text = std::move(text);
  t.fontSize = size;
  t.alignment = TextAlignment::MiddleCenter;
  t.blocksPointer = false;  // the panel beneath takes the presses
  return t;
}

}  // namespace

// The request is empty once remove_object() has run, so a late press does nothing.
void AdOverlay::Close() {
  // Copied: closing takes the overlay down, and with it this function.
  if (auto request = close_request) request();
}

void register_ad_overlay_type(TypeRegistry& registry) {
  // Both names must stay equal to those in the button's binding in show(), which refers to the
  // operation by them.
  registry.add<AdOverlay>("AdOverlay").operation("Close", &AdOverlay::Close);
}

namespace detail {

// The enum values index the tables, so each table must follow its enum's order, and a new network
// or format needs an entry here.
std::string ad_label(Network network, Format format) {
  static constexpr const char* kNetworks[] = {"AdMob", "Audience Network", "Chartboost", "AppLovin",
                                              "Kestrel Ads"};
  static constexpr const char* kFormats[] = {"banner", "interstitial", "rewarded video"};
  return std::string(kNetworks[static_cast<int>(network)]) + " " + kFormats[static_cast<int>(format)];
}

OverlayScreen::~OverlayScreen() {
  remove_object();
}

bool OverlayScreen::showing(Network network, Format format, const std::string& key) const {
  return shown_ && shown_->network == network && shown_->format == format && key_ == key;
}

bool OverlayScreen::show(Network network, Format format, std::string key, std::function<void()> on_closed,
                         std::function<void()> close_request) {
  if (shown_) return false;
  const Flicks now = world_.clock().unscaled_flicks();
  shown_at_ = now;
  // Only rewarded videos count down. A negative setting becomes zero, which leaves out the
  // countdown caption and lets the ad be closed at once.
  countdown_ =
      format == Format::Rewarded ? from_seconds(std::max(0.0, config_.rewarded_countdown_seconds)) : 0;
  shown_ = ShownAd{network, format, ad_label(network, format), to_seconds(now), to_seconds(countdown_)};
  key_ = std::move(key);
  on_closed_ = std::move(on_closed);

  Object& root = world_.create_object("AdOverlay");
  root.add_component<Canvas>().sortOrder = kOverlaySortOrder;
  AdOverlay& overlay = root.add_component<AdOverlay>();
  overlay.close_request = std::move(close_request);

  Object& shade = world_.create_object("Shade", &root);
  shade.add_component<Panel>().color = {0.04f, 0.04f, 0.06f};

  Object& label = world_.create_object("Label", &root);
  place(label, {0.1f, 0.35f, 0}, {0.9f, 0.55f, 0}, {}, {});
  caption(label, shown_->label, 48);

  if (countdown_ > 0) {
    Object& countdown = world_.create_object("Countdown", &root);
    place(countdown, {0.1f, 0.55f, 0}, {0.9f, 0.65f, 0}, {}, {});
    countdown_text_ = caption(countdown, "", 32).handle_as<Text>();
  }

  // Last, so nothing of the overlay is drawn over it.
  Object& close = world_.create_object("Close", &root);
  place(close, {1, 0, 0}, {1, 0, 0}, {-110, 20, 0}, {-20, 110, 0});
  Button& button = close.add_component<Button>();
  button.onClick.bindings.push_back({root.handle(), "AdOverlay", "Close", {}});
  caption(world_.create_object("Label", &close), "X", 48);

  world_.set_persistent(root);
  object_ = root.handle();
  component_ = overlay.handle_as<AdOverlay>();
  close_button_ = button.handle_as<Button>();
  // Sets the countdown caption and the button now; otherwise the caption would stay blank until
  // the next tick.
  refresh();
  return true;
}

Flicks OverlayScreen::countdown_end() const {
  return shown_at_ + countdown_;
}

void OverlayScreen::refresh() {
  if (!shown_) return;
  const Flicks left = std::max<Flicks>(0, countdown_end() - world_.clock().unscaled_flicks());
  shown_->countdown_left = to_seconds(left);
  if (Button* b = close_button_.get()) b->interactable = left == 0;
  if (Text* t = countdown_text_.get()) {
    // Rounded up to whole seconds: 4.2 s left reads 5 s, and the text changes to the earned one
    // only at zero.
    const auto whole = static_cast<long long>(std::ceil(shown_->countdown_left));
    t->text = left > 0 ? "Reward in " + std::to_string(whole) + " s" : "Reward earned";
  }
}

bool OverlayScreen::close(std::string& why_not) {
  if (!shown_) {
    why_not = "no ad is on screen";
    return false;
  }
  // Brings countdown_left up to this moment, as the last tick's value may be stale.
  refresh();
  if (shown_->countdown_left > 0) {
    // Rounded up, so it never reads "0 s" while it still refuses.
    const float tenths = static_cast<float>(std::ceil(shown_->countdown_left * 10) / 10);
    // With 2.31 s left, 23.1 tenths round up to 24, so the text gets 2.4.
    why_not = "the rewarded video can be closed in " + format_float(tenths) + " s";
    return false;
  }
  // Moved out first because take_down() clears the member, and run last so that the callback finds
  // no ad up and may show another.
  std::function<void()> closed = std::move(on_closed_);
  take_down();
  if (closed) closed();
  return true;
}

void OverlayScreen::take_down() {
  remove_object();
  shown_.reset();
  key_.clear();
  on_closed_ = nullptr;
}

void OverlayScreen::tick() {
  if (!shown_) return;
  refresh();
  // Headless, the player is taken to close the ad a while after it may be closed: for a rewarded video,
  // after its countdown.
  const Flicks up_for = world_.clock().unscaled_flicks() - shown_at_;
  // With a countdown of 5 s and a headless delay of 2 s, the ad closes 7 s after it went up.
  if (world_.app().headless() && up_for >= countdown_ + from_seconds(config_.headless_close_seconds)) {
    std::string ignored;
    close(ignored);
  }
}

void OverlayScreen::remove_object() {
  if (AdOverlay* o = component_.get()) o->close_request = nullptr;
  if (Object* o = object_.get()) {
    // Switched off at once: a press right after the close must reach the game again.
    o->set_active(false);
    world_.destroy(*o);
  }
  object_.reset();
  component_.reset();
  close_button_.reset();
  countdown_text_.reset();
}

}  // namespace detail
}  // namespace bl::ads
