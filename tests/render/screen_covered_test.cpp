// The 3D view is left undrawn only under a widget that hides all of it: an opaque panel over the whole
// screen. Anything less lets some of the city show, and it must still be drawn.

#include <gtest/gtest.h>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/data/type_registry.h"
#include "platform/ui/canvas.h"
#include "platform/ui/panel.h"
#include "platform/ui/rect_layout.h"
#include "platform/ui/ui_types.h"
#include "render/renderer.h"

namespace bl::render {
namespace {

TEST(ScreenCovered, OnlyAnOpaqueShownPanelOverTheWholeScreenHidesTheView) {
  register_ui_types(type_registry());
  struct Case {
    const char* what;
    float alpha;
    bool enabled, canvas_on;
    Vec3 anchor_min, anchor_max;
    bool covered;
  };
  const Case cases[] = {
      {"an opaque full-screen panel", 1, true, true, {0, 0, 0}, {1, 1, 0}, true},
      {"a see-through one (a menu over the city)", 0.8f, true, true, {0, 0, 0}, {1, 1, 0}, false},
      {"a switched-off one", 1, false, true, {0, 0, 0}, {1, 1, 0}, false},
      {"one under a switched-off canvas", 1, true, false, {0, 0, 0}, {1, 1, 0}, false},
      {"one over the left half", 1, true, true, {0, 0, 0}, {0.5f, 1, 0}, false},
      {"one short of the bottom", 1, true, true, {0, 0.05f, 0}, {1, 1, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World world;
    Object& root = world.create_object("Canvas");
    root.add_component<Canvas>().set_enabled(c.canvas_on);
    Object& cover = world.create_object("Cover", &root);
    RectLayout& layout = cover.add_component<RectLayout>();
    layout.anchorMin = c.anchor_min, layout.anchorMax = c.anchor_max;
    Panel& panel = cover.add_component<Panel>();
    panel.alpha = c.alpha;
    panel.set_enabled(c.enabled);
    for (auto [w, h] : {std::pair{1280, 720}, {960, 720}, {1680, 720}})
      EXPECT_EQ(screen_covered(world, w, h), c.covered) << w << "x" << h;
  }
}

TEST(ScreenCovered, NoWidgetsNoCover) {
  World world;
  EXPECT_FALSE(screen_covered(world, 1280, 720));
}

}  // namespace
}  // namespace bl::render
