#pragma once
// What the window draws over the game on its own, worked out from the scene tree and the platform's
// models: the minimap in the top-left corner, the arrow at the screen's edge towards the stop zone to
// drive to, and the ad networks' banners. No GL here, so it can be checked without a display.

#include <optional>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/ui/rect.h"
#include "render/camera.h"

namespace bl {
class Minimap;
class Object;
class World;
namespace ads {
struct VisibleBanner;
}
}  // namespace bl

namespace bl::render {

// The stop zone the bus is to drive to now.
struct StopZone {
  const Object* object = nullptr;
  bool pick_up = true;  // a pick-up zone (else a drop-off zone)
};
// The child of the stop sequencer at its current index: the first "ParkingController" on an active object,
// its "currntParkingPointCounter", and the child's "PickParking" or "DropParking", all read through the
// type registry. Served zones stay switched on, so the index, not the shown zones, says which is next.
// None once every stop is served, or when there is no sequencer.
std::optional<StopZone> next_stop_zone(const World& world);

// A marker on the minimap, in screen pixels.
struct MapIcon {
  float x = 0, y = 0;
  float size = 0;  // across, pixels
  std::string sprite;
  Vec3 color{1, 1, 1};
  bool player = false;   // the followed bus: an arrow pointing up the map
  bool at_edge = false;  // beyond the map, held at its border
};

struct MinimapFrame {
  const Minimap* minimap = nullptr;
  Rect box;               // screen pixels
  Vec3 center;            // the followed bus, at the box's middle
  Vec3 forward{0, 0, 1};  // its heading, up the map
  float half_extent = 1;  // metres from the middle to the box's edge
  std::vector<MapIcon> icons;
};

// The minimap of the first shown Minimap that follows something, on a width x height screen; none when
// there is nothing to follow.
std::optional<MinimapFrame> minimap_frame(const World& world, int width, int height);
// Where a world point lands on the map (screen pixels); `inside` says whether it is within the box.
std::pair<float, float> map_point(const MinimapFrame& frame, Vec3 world_point, bool* inside = nullptr);
// The top-down view the map is drawn from, and its half height in metres for an orthographic lens.
View minimap_view(const MinimapFrame& frame);

// The arrow towards a stop zone that is off the screen: a triangle this size at 720 lines, long and
// narrow so its tip reads at a glance (near equilateral, it was read as pointing along a side).
inline constexpr float kEdgeArrowWidth = 30, kEdgeArrowHeight = 50;
struct EdgeArrow {
  float x = 0, y = 0;   // its middle, screen pixels
  float degrees = 0;    // clockwise from pointing up
  float metres = 0;     // from the bus to the zone, on the ground
  bool pick_up = true;  // a pick-up zone (else a drop-off zone)
  Rect arrow_box;       // what the arrow covers, screen pixels
  Rect label_box;       // its distance's box, on the arrow's inner side
};
// None when there is no next stop or it is on the screen. The arrow sits at the screen's edge the stop's
// way, moved in along that way as far as it takes to keep clear of the HUD's widgets and the minimap.
std::optional<EdgeArrow> stop_arrow(const World& world, const View& view, int width, int height);

// What the edge arrow keeps clear of, screen pixels: every shown widget that draws something (an image,
// words, a button, a panel) and is neither a full-screen panel nor on one (a dialog covers the arrow
// anyway), the minimap's box, and with a cockpit `view` the steering wheel's box.
std::vector<Rect> hud_obstacles(const World& world, int width, int height, const View* view = nullptr);

// The box on a width x height screen that the player's steering wheel covers in a cockpit view (its
// Driver's child with the SteeringWheel role), cut to the screen; none in other views, without such a
// wheel, or with the wheel off the picture.
std::optional<Rect> cockpit_wheel_box(const World& world, const View& view, int width, int height);
// The arrow's place along the way (px, py) from the screen's middle (pixels, any length): at the edge less
// the margin, or nearer the middle until its boxes clear every obstacle. `arrow` gets x, y and the boxes.
void place_edge_arrow(EdgeArrow& arrow, float px, float py, int width, int height,
                      const std::vector<Rect>& obstacles);

// A banner's box on a width x height screen and what it says.
struct BannerBox {
  Rect box;
  std::string network;  // "AdMob"
};
// Standard banners are 320 x 50 at 720 lines (scaled with the screen's height); AdMob's smart banner and
// Audience Network's height-50 banner take the whole width. Two at one place stack away from the edge.
std::vector<BannerBox> banner_boxes(const std::vector<ads::VisibleBanner>& banners, int width, int height);

}  // namespace bl::render
