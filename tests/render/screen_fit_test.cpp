// Every widget of the game's screens stays on the screen, at a readable size, whatever the window's shape,
// and the showroom's bus stays between its arrows: read from the widget model's boxes of the scenes' own
// canvases, with every panel switched on at once.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/register_types.h"
#include "platform/ads/ad_networks.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"
#include "platform/minimap/minimap.h"
#include "platform/ui/canvas.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/image.h"
#include "platform/ui/panel.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/visual/shape.h"
#include "render/camera.h"
#include "render/hud.h"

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
  Result<SceneRoots> build = load_scene_file(std::string(BUSLINE_ASSETS_DIR "/scenes/") + scene + ".json");
  ASSERT_TRUE(build.ok()) << build.error().message();
  for (auto& root : build.value())
    if (root->get_component<Canvas>()) show_all(world.adopt(std::move(root)));
}

std::string shape_name(Shape s) {
  return std::to_string(static_cast<int>(s.w)) + "x" + std::to_string(static_cast<int>(s.h));
}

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
        const std::string name =
            e.object->name() + (e.object->parent() ? " in " + e.object->parent()->name() : "");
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

std::map<const Object*, Rect> boxes(const World& world, Shape s);
std::string where(const Rect& r);

// The whole bus, seen from every side as it turns, stays between the arrows, its middle in the middle of
// their gap, whatever its length.
TEST(ScreenFit, TheShowroomBusIsWholeBetweenTheArrowsAsItTurnsWhateverItsLength) {
  World world;
  load_canvas(world, "MainMenu");
  const Object* previous = world.find("/Canvas/BusSelectionPenal/PreviousBtn");
  const Object* next = world.find("/Canvas/BusSelectionPenal/NextBtn");
  ASSERT_TRUE(previous && next);
  for (const float length : {9.0f, 12.0f, 15.0f}) {
    for (const Shape& s : kShapes) {
      SCOPED_TRACE(std::to_string(length) + " m at " + shape_name(s));
      const std::map<const Object*, Rect> box = boxes(world, s);
      const float gap_from = box.at(previous).x + box.at(previous).w, gap_to = box.at(next).x;
      CameraRig rig;
      float lo = 1e9f, hi = -1e9f;
      for (int step = 0; step < 72; ++step) {  // a whole turn, 5 degrees at a time
        const View view = rig.update(world, Vec3{0, 0, 0}, Vec3{0, 0, 1}, step ? 0.5f : 0, length);
        const Mat4 vp = view_projection(view, s.w / s.h, 500);
        float left = 1e9f, right = -1e9f;
        for (float x : {-1.3f, 1.3f})
          for (float y : {0.0f, 3.3f})
            for (float z : {-length / 2, length / 2}) {
              const float px = (vp.transform_point({x, y, z}).x + 1) / 2 * s.w;
              left = std::min(left, px), right = std::max(right, px);
            }
        EXPECT_GT(left, gap_from) << "under the left arrow at step " << step;
        EXPECT_LT(right, gap_to) << "under the right arrow at step " << step;
        lo = std::min(lo, left), hi = std::max(hi, right);
      }
      EXPECT_LT(std::fabs((lo + hi) / 2 - (gap_from + gap_to) / 2), (gap_to - gap_from) * 0.1f);
    }
  }
}

// Banners show at the bottom of the menus: whichever network's, no button is under it at any shape.
TEST(ScreenFit, ABottomBannerCoversNoButtonOfTheMenus) {
  using ads::Network;
  const std::vector<ads::VisibleBanner> banners[] = {
      {{Network::AdMob, "BOTTOM"}}, {{Network::Audience, "BOTTOM"}}, {{Network::Kestrel, "BOTTOM_CENTER"}}};
  for (const char* scene : {"Splash", "MainMenu"}) {
    World world;
    load_canvas(world, scene);
    for (const Shape& s : kShapes) {
      const std::vector<DrawEntry> list = draw_list(world, s.w, s.h);
      for (const auto& banner : banners) {
        const std::vector<BannerBox> at = banner_boxes(banner, static_cast<int>(s.w), static_cast<int>(s.h));
        ASSERT_EQ(at.size(), 1u);
        SCOPED_TRACE(std::string(scene) + " at " + shape_name(s) + " under " + at[0].network);
        for (const DrawEntry& e : list)
          if (e.object->get_component<Selectable>()) {
            EXPECT_FALSE(e.screen_rect().intersects(at[0].box))
                << e.object->path() << " at " << where(e.screen_rect());
          }
      }
    }
  }
}

// --- the level's HUD: nothing on it overlaps anything else, the edge arrow included ---

// Every shown object's box on the screen.
std::map<const Object*, Rect> boxes(const World& world, Shape s) {
  std::map<const Object*, Rect> out;
  for (const DrawEntry& e : draw_list(world, s.w, s.h)) out[e.object] = e.screen_rect();
  return out;
}

bool draws(const Object& o) {
  const auto* text = o.get_component<Text>();
  return o.get_component<Image>() || o.get_component<Panel>() || o.get_component<Selectable>() ||
         (text && text->text.find_first_not_of(' ') != std::string::npos);
}

Rect joined(Rect a, Rect b) {
  if (a.w <= 0 || a.h <= 0) return b;
  const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  return {x0, y0, std::max(a.x + a.w, b.x + b.w) - x0, std::max(a.y + a.h, b.y + b.h) - y0};
}

// What an object covers with everything shown under it.
Rect footprint(const Object& o, const std::map<const Object*, Rect>& box) {
  Rect r;
  if (auto it = box.find(&o); it != box.end() && draws(o)) r = it->second;
  for (const auto& ch : o.children())
    if (box.count(ch.get())) r = joined(r, footprint(*ch, box));
  return r;
}

struct Widget {
  std::string name;
  Rect box;
};
// A screen's pieces, each with what it covers: a full-screen box that draws nothing (a group of
// controls) is looked into; a full-screen panel (a dialog) is a screen of its own, put in `dialogs`.
void pieces(const Object& parent, const std::map<const Object*, Rect>& box, Shape s, std::vector<Widget>& out,
            std::vector<std::vector<Widget>>& dialogs) {
  for (const auto& ch : parent.children()) {
    auto it = box.find(ch.get());
    if (it == box.end()) continue;
    const bool full = it->second.w * it->second.h >= s.w * s.h * 0.4f;
    if (full && ch->get_component<Panel>()) {
      dialogs.emplace_back();
      std::vector<std::vector<Widget>> inner;
      pieces(*ch, box, s, dialogs.back(), inner);
    } else if (full && !draws(*ch)) {
      pieces(*ch, box, s, out, dialogs);
    } else {
      const Rect r = footprint(*ch, box);
      if (r.w > 0 && r.h > 0) out.push_back({ch->path(), r});
    }
  }
}

std::string where(const Rect& r) {
  return std::to_string(static_cast<int>(r.x)) + ", " + std::to_string(static_cast<int>(r.y)) + " " +
         std::to_string(static_cast<int>(r.w)) + " x " + std::to_string(static_cast<int>(r.h));
}

void expect_apart(const std::vector<Widget>& all) {
  for (std::size_t i = 0; i < all.size(); ++i)
    for (std::size_t j = i + 1; j < all.size(); ++j)
      EXPECT_FALSE(all[i].box.intersects(all[j].box))
          << all[i].name << " (" << where(all[i].box) << ") overlaps " << all[j].name << " ("
          << where(all[j].box) << ")";
}

// The level's canvas with everything shown but one steering mode's controls, and a minimap following.
struct LevelHud {
  World world;
  Object* canvas = nullptr;
  LevelHud() {
    load_canvas(world, "GamePlay");
    canvas = world.find("/Canvas");
    Object& bus = world.create_object("Bus");
    world.create_object("Minimap").add_component<Minimap>().follow(&bus);
  }
  void mode(const char* shown) {
    for (const char* m : {"Pedals", "Tilt", "Wheel", "Joystick"})
      canvas->find_child(std::string("BtnContainer/") + m)->set_active(std::string_view(m) == shown);
  }
};

constexpr const char* kModes[] = {"Pedals", "Tilt", "Wheel", "Joystick"};

TEST(ScreenFit, NothingOnTheLevelsScreensOverlapsAnythingElse) {
  LevelHud hud;
  ASSERT_TRUE(hud.canvas);
  for (const char* mode : kModes) {
    hud.mode(mode);
    for (const Shape& s : kShapes) {
      SCOPED_TRACE(std::string(mode) + " at " + shape_name(s));
      std::vector<Widget> driving;
      std::vector<std::vector<Widget>> dialogs;
      pieces(*hud.canvas, boxes(hud.world, s), s, driving, dialogs);
      ASSERT_GT(driving.size(), 12u);
      ASSERT_EQ(dialogs.size(), 5u);  // objective, steering, pause, failed, completed
      const std::optional<MinimapFrame> map =
          minimap_frame(hud.world, static_cast<int>(s.w), static_cast<int>(s.h));
      ASSERT_TRUE(map);
      driving.push_back({"the minimap", map->box});
      expect_apart(driving);
      for (const auto& dialog : dialogs) expect_apart(dialog);
    }
  }
}

TEST(ScreenFit, TheEdgeArrowAndItsDistanceKeepClearOfTheHudWhereverTheyPoint) {
  LevelHud hud;
  for (const char* mode : kModes) {
    hud.mode(mode);
    for (const Shape& s : kShapes) {
      const int w = static_cast<int>(s.w), h = static_cast<int>(s.h);
      std::vector<Widget> driving;
      std::vector<std::vector<Widget>> dialogs;
      pieces(*hud.canvas, boxes(hud.world, s), s, driving, dialogs);
      driving.push_back({"the minimap", minimap_frame(hud.world, w, h)->box});
      const std::vector<Rect> obstacles = hud_obstacles(hud.world, w, h);
      for (int deg = 0; deg < 360; deg += 5) {
        SCOPED_TRACE(std::string(mode) + " at " + shape_name(s) + ", pointing " + std::to_string(deg) +
                     " degrees");
        EdgeArrow a;
        a.degrees = static_cast<float>(deg);
        const float rad = a.degrees * kDegToRad;
        place_edge_arrow(a, std::sin(rad), -std::cos(rad), w, h, obstacles);
        for (const Rect& r : {a.arrow_box, a.label_box}) {
          EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= s.w && r.y + r.h <= s.h)
              << "off the screen at " << where(r);
          for (const Widget& wd : driving)
            EXPECT_FALSE(r.intersects(wd.box)) << "on " << wd.name << " at " << where(r);
        }
        // It still says which way: it sits on the half of the screen the stop lies towards.
        EXPECT_GT((a.x - s.w / 2) * std::sin(rad) - (a.y - s.h / 2) * std::cos(rad), 0);
      }
    }
  }
}

// In the cockpit view the steering wheel fills the bottom of the picture: the arrow and its distance
// keep off it as they keep off the widgets, whichever way they point. The wheel's reach on the screen is
// taken here from its rim, a circle about its middle.
TEST(ScreenFit, InTheCockpitTheEdgeArrowKeepsOffTheSteeringWheel) {
  LevelHud hud;
  Object& bus = *hud.world.find("Bus");
  bus.set_tag("Player");
  Object& driver = bus.create_child("Driver");
  driver.add_component<bl::Shape>().role = ShapeRole::Driver;
  driver.transform().set_local_position({-0.6f, 1.0f, 3.5f});  // as in the bus files
  Object& wheel = driver.create_child("SteeringWheel");
  wheel.add_component<bl::Shape>().role = ShapeRole::SteeringWheel;
  wheel.transform().set_local_position({0, 0.4f, 0.5f});
  CameraRig rig;
  rig.set_mode(CameraMode::Cockpit);
  const View view = rig.update(hud.world, std::nullopt, {0, 0, 1}, 1.0f / 60);
  ASSERT_TRUE(view.cockpit);
  for (const char* mode : kModes) {
    hud.mode(mode);
    for (const Shape& s : kShapes) {
      const int w = static_cast<int>(s.w), h = static_cast<int>(s.h);
      const Mat4 vp = view_projection(view, s.w / s.h, 1000);
      Rect rim{s.w, s.h, 0, 0};
      float x1 = 0, y1 = 0;
      for (int deg = 0; deg < 360; deg += 10) {
        const Vec3 at = wheel.transform().transform_point(
            {0.23f * std::sin(deg * kDegToRad), 0, 0.23f * std::cos(deg * kDegToRad)});
        const Vec3 p = vp.transform_point(at);
        const float x = (p.x + 1) / 2 * s.w, y = (1 - p.y) / 2 * s.h;
        rim.x = std::min(rim.x, x), rim.y = std::min(rim.y, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
      rim.w = x1 - rim.x, rim.h = std::min(y1, s.h) - rim.y;
      SCOPED_TRACE(std::string(mode) + " at " + shape_name(s) + ", the rim at " + where(rim));
      ASSERT_GT(rim.w, 0);
      EXPECT_GT(rim.y, s.h / 2) << "the wheel is low in the picture";
      const std::optional<Rect> box = cockpit_wheel_box(hud.world, view, w, h);
      ASSERT_TRUE(box);
      EXPECT_FALSE(cockpit_wheel_box(hud.world, View{}, w, h)) << "only the cockpit view has it";
      const std::vector<Rect> obstacles = hud_obstacles(hud.world, w, h, &view);
      for (int deg = 0; deg < 360; deg += 5) {
        EdgeArrow a;
        a.degrees = static_cast<float>(deg);
        const float rad = a.degrees * kDegToRad;
        place_edge_arrow(a, std::sin(rad), -std::cos(rad), w, h, obstacles);
        EXPECT_FALSE(a.arrow_box.intersects(rim)) << "pointing " << deg << " at " << where(a.arrow_box);
        EXPECT_FALSE(a.label_box.intersects(rim)) << "pointing " << deg << " at " << where(a.label_box);
      }
    }
  }
}

}  // namespace
}  // namespace bl::render
