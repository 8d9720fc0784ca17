// Every widget of the game's screens stays on the screen, at a readable size, whatever the window's shape,
// and the showroom's bus stays between its arrows: read from the widget model's boxes of the scenes' own
// canvases, with every panel switched on at once.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/register_types.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"
#include "platform/ui/canvas.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/text.h"
#include "render/camera.h"

namespace bl::render {
namespace {

struct Shape {
  float w, h;
};
// 4:3, 16:10, 16:9 and 21:9.
constexpr Shape kShapes[] = {{960, 720}, {1280, 800}, {1280, 720}, {2560, 1080}};

void show_all(Object& o) {
  o.set_active(true);
  for (const auto& child : o.children()) show_all(*child);
}

// The scene's canvas alone, in `world`, with everything under it shown.
void load_canvas(World& world, const char* scene) {
  log::set_echo(false);
  busline::register_all_types();
  SceneBuild build = load_scene_file(std::string(BUSLINE_ASSETS_DIR "/scenes/") + scene + ".json");
  ASSERT_TRUE(build.ok()) << build.error;
  for (auto& root : build.roots)
    if (root->get_component<Canvas>()) show_all(world.adopt(std::move(root)));
}

std::string shape_name(Shape s) { return std::to_string(static_cast<int>(s.w)) + "x" + std::to_string(static_cast<int>(s.h)); }

TEST(ScreenFit, EveryWidgetIsOnTheScreenAtEveryWindowShape) {
  for (const char* scene : {"Splash", "MainMenu", "GamePlay"}) {
    SCOPED_TRACE(scene);
    World world;
    load_canvas(world, scene);
    for (const Shape& s : kShapes) {
      SCOPED_TRACE(shape_name(s));
      const std::vector<DrawEntry> list = draw_list(world, s.w, s.h);
      ASSERT_GT(list.size(), 5u);
      for (const DrawEntry& e : list) {
        const Rect r = e.screen_rect();
        const std::string name = e.object->name() + (e.object->parent() ? " in " + e.object->parent()->name() : "");
        EXPECT_TRUE(r.x >= -0.5f && r.y >= -0.5f && r.x + r.w <= s.w + 0.5f && r.y + r.h <= s.h + 0.5f)
            << name << " at " << r.x << ", " << r.y << ", " << r.w << " x " << r.h;
        if (const Text* t = e.object->get_component<Text>()) {
          EXPECT_GE(static_cast<float>(t->fontSize) * e.scale, 16) << name << " is too small to read";
        }
      }
    }
  }
}

TEST(ScreenFit, TheShowroomBusStaysBetweenTheArrowsAtEveryWindowShape) {
  World world;
  load_canvas(world, "MainMenu");
  const Object* previous = world.find("/Canvas/BusSelectionPenal/PreviousBtn");
  const Object* next = world.find("/Canvas/BusSelectionPenal/NextBtn");
  ASSERT_TRUE(previous && next);
  CameraRig rig;  // no player bus: the showroom's view
  const View view = rig.update(world, Vec3{0, 0, 0}, Vec3{0, 0, 1}, 0, 12);
  for (const Shape& s : kShapes) {
    SCOPED_TRACE(shape_name(s));
    Rect left, right;
    for (const DrawEntry& e : draw_list(world, s.w, s.h)) {
      if (e.object == previous) left = e.screen_rect();
      if (e.object == next) right = e.screen_rect();
    }
    const float gap_from = left.x + left.w, gap_to = right.x;
    ASSERT_GT(gap_to, gap_from);
    const Vec3 bus = view_projection(view, s.w / s.h, 500).transform_point({0, 1.4f, 0});
    const float x = (bus.x + 1) / 2 * s.w;
    EXPECT_LT(std::fabs(x - (gap_from + gap_to) / 2), (gap_to - gap_from) * 0.15f)
        << "the bus at " << x << ", the arrows' gap " << gap_from << " to " << gap_to;
  }
}

}  // namespace
}  // namespace bl::render
