#pragma once
// The minimap: a top-down camera over the followed bus, with a zoom the player keeps between runs, and
// the markers it draws.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/minimap/minimap_marker.h"

namespace bl {

class Object;
class TypeRegistry;
class World;

class Minimap : public Component {
 public:
  Handle<Object> bus;             // the container of the buses; the game picks the child to follow
  Handle<Object> markerTemplate;  // optional: its MinimapMarker's settings seed new markers
  std::string playerIconSprite = "player";
  Vec3 playerIconColor{1, 1, 1};
  float cameraHeight = 60, minHeight = 20, maxHeight = 150, zoomStep = 10;
  std::string heightKey;  // saved-store key of the camera height; empty: not saved

  // Follows `target` (nullptr: nothing) and gives it a marker with the player icon, reusing one it has.
  void follow(Object* target);
  Object* target() const { return target_.get(); }

  // Lowers the camera by steps * zoomStep, within minHeight..maxHeight, and saves it under heightKey.
  void zoom(float steps);
  void ZoomIn() { zoom(1); }
  void ZoomOut() { zoom(-1); }

  // Above the target at cameraHeight; the minimap's own position without a target.
  Vec3 camera_position() const;

  // Every enabled marker on an active object of `world`, in hierarchy order.
  std::vector<const MinimapMarker*> visible_markers(const World& world) const;

  void on_create() override;

 private:
  Handle<Object> target_;
  Handle<MinimapMarker> added_marker_;  // the marker follow() made, removed when the target changes
};

// "Minimap" (operations ZoomIn, ZoomOut) and "MinimapMarker".
void register_minimap_types(TypeRegistry& registry);

}  // namespace bl
