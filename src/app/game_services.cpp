/*
 * Registers a run's shared objects in a ServiceScope, with one constructor for what surrounds the
 * world and one for what is built on it.
 */
#include "app/game_services.h"

#include "app/ad_test_panel.h"
#include "autopilot/autopilot.h"
#include "platform/ads/ad_networks.h"
#include "platform/store/store.h"
#include "progress/progress.h"
#include "render/front_end.h"

namespace busline {

GameServices::GameServices(bl::Store& store, bl::render::FrontEnd* screenshots) {
  progress::attach(scope_, store);
  scope_.set(bl::set_shared_store, &store);
  if (screenshots) scope_.set(bl::render::set_screenshot_source, screenshots);
}

GameServices::GameServices(std::unique_ptr<bl::AudioBackend> sound, bl::ads::AdNetworks& networks,
                           AdTestPanel& panel, autopilot::Autopilot& pilot) {
  // Ownership of the sound device is handed on here; the other three are registered by address and
  // must outlive this object.
  if (sound) bl::set_audio_backend(scope_, std::move(sound));
  scope_.set(bl::ads::set_networks, &networks);
  scope_.set(set_ad_test_panel, &panel);
  scope_.set(autopilot::set_current, &pilot);
}

}  // namespace busline
