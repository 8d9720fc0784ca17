#pragma once
// The process-wide services of a run of the game: the saved store (for progress and for the engine's
// own settings), the window that screenshots come from, the sound device, the ad networks, the ad test
// panel and the autopilot. A GameServices sets those it is given for as long as it lives and clears
// them, the latest first, however it ends.
//
// A run holds two: one for the store and the window, around the world, since the world's last steps
// still save progress; and one for what lives in the world, made after it and gone before its objects.

#include <memory>

#include "platform/audio/audio_backend.h"
#include "platform/core/service_scope.h"

namespace bl {
class Store;
namespace ads {
class AdNetworks;
}
namespace render {
class FrontEnd;
}
}  // namespace bl

namespace autopilot {
class Autopilot;
}

namespace busline {

class AdTestPanel;

class GameServices {
 public:
  // The run's: the saved store, and the window (nullptr when headless).
  GameServices(bl::Store& store, bl::render::FrontEnd* screenshots);
  // The world's: the sound device (nullptr keeps the silent one; it comes back at the end), the ad
  // networks, the ad test panel and the autopilot.
  GameServices(std::unique_ptr<bl::AudioBackend> sound, bl::ads::AdNetworks& networks, AdTestPanel& panel,
               autopilot::Autopilot& pilot);

 private:
  bl::ServiceScope scope_;
};

}  // namespace busline
