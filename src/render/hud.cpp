#include "render/hud.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <tuple>

#include "platform/ads/ad_networks.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/data/type_registry.h"
#include "platform/minimap/minimap.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/image.h"
#include "platform/ui/panel.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/visual/shape.h"
#include "render/figures.h"

namespace bl::render {

namespace {

// The minimap's place under the level number, in layout pixels of the game's widgets.
constexpr Rect kMapBox{20, 84, 190, 190};
// Its lens: the minimap's camera height gives this many metres from the middle to the edge.
constexpr float kMapSpread = 0.6f;
constexpr float kMarkerPixels = 14;  // a marker of size 1, in layout pixels
constexpr float kArrowMargin = 56;   // the edge arrow's middle from the screen's edge, at 720 lines

bool starts_with(std::string_view s, std::string_view p) {
  return s.substr(0, p.size()) == p;
}

// The first active and enabled component of a registered type, in hierarchy order.
const Component* first_live(const World& world, const TypeInfo& type) {
  std::vector<const Object*> stack;
  const std::vector<Object*> roots = world.roots();
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back(*it);
  while (!stack.empty()) {
    const Object* o = stack.back();
    stack.pop_back();
    if (!o->active_self()) continue;
    if (const Component* c = type.find_on(*o); c && c->is_active_and_enabled()) return c;
    const auto& children = o->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(it->get());
  }
  return nullptr;
}

Vec3 ground(Vec3 v) {
  return {v.x, 0, v.z};
}

// Screen pixels per layout pixel of the game's own widgets (the bottom canvas), so the map stays under
// the level number however that canvas fits the screen; by the height when there is none.
float widget_scale(const World& world, int width, int height) {
  const std::vector<DrawEntry> list = draw_list(world, static_cast<float>(width), static_cast<float>(height));
  return list.empty() ? static_cast<float>(height) / kDefaultScreenHeight : list.front().scale;
}

}  // namespace

std::optional<StopZone> next_stop_zone(const World& world) {
  const TypeRegistry& types = type_registry();
  const TypeInfo* sequencer = types.find("ParkingController");
  const TypeInfo* pick = types.find("PickParking");
  const TypeInfo* drop = types.find("DropParking");
  if (!sequencer || !pick || !drop) return std::nullopt;
  const FieldInfo* counter = sequencer->field("currntParkingPointCounter");
  const Component* stops = first_live(world, *sequencer);
  if (!counter || !stops) return std::nullopt;
  const Value index = counter->get(*stops);
  if (!index.is<int>()) return std::nullopt;
  const Object& holder = stops->object();
  const int i = index.as<int>();
  if (i < 0 || static_cast<std::size_t>(i) >= holder.child_count()) return std::nullopt;
  const Object& zone = holder.child(static_cast<std::size_t>(i));
  if (pick->find_on(zone)) return StopZone{&zone, true};
  if (drop->find_on(zone)) return StopZone{&zone, false};
  return std::nullopt;
}

std::optional<MinimapFrame> minimap_frame(const World& world, int width, int height) {
  const Minimap* minimap = world.find_component<Minimap>();
  if (!minimap || !minimap->enabled()) return std::nullopt;
  const Object* target = minimap->target();
  if (!target || !target->active_in_hierarchy()) return std::nullopt;
  const float s = widget_scale(world, width, height);
  MinimapFrame f;
  f.minimap = minimap;
  f.box = {kMapBox.x * s, kMapBox.y * s, kMapBox.w * s, kMapBox.h * s};
  f.center = target->transform().position();
  Vec3 fwd = ground(target->transform().forward());
  f.forward = fwd.length() > 1e-4f ? fwd.normalized() : Vec3{0, 0, 1};
  f.half_extent = std::max(1.0f, minimap->cameraHeight * kMapSpread);
  for (const MinimapMarker* m : minimap->visible_markers(world)) {
    MapIcon icon;
    bool inside = true;
    std::tie(icon.x, icon.y) = map_point(f, m->object().transform().position(), &inside);
    icon.size = kMarkerPixels * s * std::clamp(m->size, 0.25f, 4.0f);
    icon.sprite = m->sprite;
    icon.color = m->color;
    icon.player = &m->object() == target;
    if (!inside) {
      // Beyond the map: held at its border, so the player still sees which way it lies.
      const float inset = icon.size * 0.6f;
      const float cx = f.box.center_x(), cy = f.box.center_y();
      const float hx = f.box.w / 2 - inset, hy = f.box.h / 2 - inset;
      const float dx = icon.x - cx, dy = icon.y - cy;
      const float k = std::min(hx / std::max(1e-3f, std::fabs(dx)), hy / std::max(1e-3f, std::fabs(dy)));
      icon.x = cx + dx * std::min(1.0f, k), icon.y = cy + dy * std::min(1.0f, k);
      icon.at_edge = true;
    }
    f.icons.push_back(icon);
  }
  // The bus last, so it is drawn over the stops.
  std::stable_partition(f.icons.begin(), f.icons.end(), [](const MapIcon& i) { return !i.player; });
  return f;
}

std::pair<float, float> map_point(const MinimapFrame& f, Vec3 p, bool* inside) {
  const Vec3 rel = ground(p - f.center);
  const Vec3 right{f.forward.z, 0, -f.forward.x};   // x right when looking along +z
  const float u = dot(rel, right) / f.half_extent;  // -1..1 across the box's shorter half
  const float v = dot(rel, f.forward) / f.half_extent;
  const float half = std::min(f.box.w, f.box.h) / 2;
  const float x = f.box.center_x() + u * half, y = f.box.center_y() - v * half;
  if (inside) *inside = f.box.contains(x, y);
  return {x, y};
}

View minimap_view(const MinimapFrame& f) {
  View v;
  v.eye = f.center + Vec3{0, f.minimap ? f.minimap->cameraHeight : 60, 0};
  v.target = f.center;
  v.up = f.forward;
  v.ortho_half = f.half_extent * f.box.h / std::min(f.box.w, f.box.h);
  return v;
}

std::optional<EdgeArrow> stop_arrow(const World& world, const View& view, int width, int height) {
  const std::optional<StopZone> stop = next_stop_zone(world);
  const Object* bus = world.find_with_tag("Player");
  if (!stop || !bus || !stop->object->active_in_hierarchy()) return std::nullopt;
  const Vec3 p = stop->object->transform().position();
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  const Mat4 vp = view_projection(view, w / std::max(1.0f, h), 1000);
  const float cx = vp.at(0, 0) * p.x + vp.at(0, 1) * p.y + vp.at(0, 2) * p.z + vp.at(0, 3);
  const float cy = vp.at(1, 0) * p.x + vp.at(1, 1) * p.y + vp.at(1, 2) * p.z + vp.at(1, 3);
  const float cw = vp.at(3, 0) * p.x + vp.at(3, 1) * p.y + vp.at(3, 2) * p.z + vp.at(3, 3);
  if (cw > 1e-4f && std::fabs(cx / cw) <= 0.92f && std::fabs(cy / cw) <= 0.92f) return std::nullopt;
  // The way to it across the screen, from the lens before its divide: behind the eye the divide would
  // mirror it, this keeps a stop behind and to the left at the left.
  float dx = cx, dy = -cy;
  if (std::fabs(dx) < 1e-6f && std::fabs(dy) < 1e-6f) dy = 1;  // dead behind: point down
  // From the middle along that direction, in pixels so the aspect does not bend it.
  const float px = dx * w / 2, py = dy * h / 2;
  EdgeArrow a;
  a.degrees = std::atan2(px, -py) * kRadToDeg;
  a.metres = ground(p - bus->transform().position()).length();
  a.pick_up = stop->pick_up;
  place_edge_arrow(a, px, py, width, height, hud_obstacles(world, width, height, &view));
  return a;
}

std::optional<Rect> cockpit_wheel_box(const World& world, const View& view, int width, int height) {
  if (!view.cockpit) return std::nullopt;
  const Object* bus = world.find_with_tag("Player");
  const Object* driver = bus ? child_with_role(*bus, ShapeRole::Driver) : nullptr;
  const Object* wheel = driver ? child_with_role(*driver, ShapeRole::SteeringWheel) : nullptr;
  if (!wheel || !wheel->active_in_hierarchy()) return std::nullopt;
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  const Mat4 vp = view_projection(view, w / std::max(1.0f, h), 1000);
  // The corners of the solids the wheel is drawn with, as the renderer draws them.
  std::vector<FigureSolid> solids;
  steering_wheel_figure(translation(wheel->transform().position()) * rotation(wheel->transform().rotation()),
                        solids);
  float x0 = w, y0 = h, x1 = 0, y1 = 0;
  for (const FigureSolid& f : solids)
    for (int i = 0; i < 8; ++i) {
      const Vec3 p =
          f.model.transform_point({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
      const float cx = vp.at(0, 0) * p.x + vp.at(0, 1) * p.y + vp.at(0, 2) * p.z + vp.at(0, 3);
      const float cy = vp.at(1, 0) * p.x + vp.at(1, 1) * p.y + vp.at(1, 2) * p.z + vp.at(1, 3);
      const float cw = vp.at(3, 0) * p.x + vp.at(3, 1) * p.y + vp.at(3, 2) * p.z + vp.at(3, 3);
      if (cw < 1e-4f) continue;  // behind the eye: a wheel is in front of its driver
      const float sx = (cx / cw + 1) / 2 * w, sy = (1 - cy / cw) / 2 * h;
      x0 = std::min(x0, sx), x1 = std::max(x1, sx), y0 = std::min(y0, sy), y1 = std::max(y1, sy);
    }
  x0 = std::max(x0, 0.0f), y0 = std::max(y0, 0.0f), x1 = std::min(x1, w), y1 = std::min(y1, h);
  if (x1 <= x0 || y1 <= y0) return std::nullopt;
  return Rect{x0, y0, x1 - x0, y1 - y0};
}

std::vector<Rect> hud_obstacles(const World& world, int width, int height, const View* view) {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  std::vector<Rect> out;
  std::vector<const Object*> dialogs;
  auto in_dialog = [&](const Object& o) {
    for (const Object* p = o.parent(); p; p = p->parent())
      if (std::find(dialogs.begin(), dialogs.end(), p) != dialogs.end()) return true;
    return false;
  };
  for (const DrawEntry& e : draw_list(world, w, h)) {
    const Object& o = *e.object;
    const Rect r = e.screen_rect();
    // A dialog's panel and what is on it, and the containers, cover the arrow when they are up.
    if (r.w * r.h > w * h * 0.4f) {
      if (const auto* panel = o.get_component<Panel>(); panel && panel->enabled()) dialogs.push_back(&o);
      continue;
    }
    if (!dialogs.empty() && in_dialog(o)) continue;
    const auto* image = o.get_component<Image>();
    const auto* text = o.get_component<Text>();
    const auto* panel = o.get_component<Panel>();
    const bool draws = (image && image->enabled() && !image->sprite.empty()) ||
                       (text && text->enabled() && text->text.find_first_not_of(' ') != std::string::npos) ||
                       (panel && panel->enabled()) || o.get_component<Selectable>();
    if (draws) out.push_back(r);
  }
  if (std::optional<MinimapFrame> map = minimap_frame(world, width, height)) out.push_back(map->box);
  if (view)
    if (std::optional<Rect> wheel = cockpit_wheel_box(world, *view, width, height)) out.push_back(*wheel);
  return out;
}

void place_edge_arrow(EdgeArrow& a, float px, float py, int width, int height,
                      const std::vector<Rect>& obstacles) {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  const float s = h / kDefaultScreenHeight;
  const float margin = kArrowMargin * s;
  const float hx = w / 2 - margin, hy = h / 2 - margin;
  const float len = std::hypot(px, py);
  const float ux = len > 1e-6f ? px / len : 0, uy = len > 1e-6f ? py / len : 1;
  // How far from the middle the edge (less the margin) is along the way.
  const float reach = std::min(hx / std::max(1e-6f, std::fabs(ux)), hy / std::max(1e-6f, std::fabs(uy)));
  const float rad = a.degrees * kDegToRad;
  auto put = [&](float d) {
    a.x = w / 2 + ux * d, a.y = h / 2 + uy * d;
    // The drawn triangle's corners, turned as drawn (clockwise, y down), and the box around them.
    const float tw = kEdgeArrowWidth * s / 2, th = kEdgeArrowHeight * s / 2, c = std::cos(rad),
                sn = std::sin(rad);
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (auto [vx, vy] : {std::pair{0.0f, -th}, std::pair{tw, th}, std::pair{-tw, th}}) {
      const float rx = vx * c - vy * sn, ry = vx * sn + vy * c;
      x0 = std::min(x0, rx), x1 = std::max(x1, rx), y0 = std::min(y0, ry), y1 = std::max(y1, ry);
    }
    a.arrow_box = {a.x + x0, a.y + y0, x1 - x0, y1 - y0};
    // The distance on the arrow's inner side, so the screen's edge never cuts it.
    const float tx = a.x - std::sin(rad) * 44 * s, ty = a.y + std::cos(rad) * 44 * s;
    a.label_box = {tx - 40 * s, ty - 13 * s, 80 * s, 26 * s};
  };
  auto clear = [&] {
    for (const Rect& r : obstacles)
      if (r.intersects(a.arrow_box) || r.intersects(a.label_box)) return false;
    return true;
  };
  const float step = std::max(2.0f, 4 * s);
  for (float d = reach; d > 0; d -= step) {
    put(d);
    if (clear()) return;
  }
  put(reach);  // nowhere clear on the way: at the edge, as it always was
}

std::vector<BannerBox> banner_boxes(const std::vector<ads::VisibleBanner>& banners, int width, int height) {
  static constexpr const char* kNames[] = {"AdMob", "Audience Network", "Chartboost", "AppLovin",
                                           "Kestrel Ads"};
  const float W = static_cast<float>(width), H = static_cast<float>(height);
  const float s = H / kDefaultScreenHeight;
  std::vector<BannerBox> out;
  std::vector<Rect> taken;
  for (const ads::VisibleBanner& b : banners) {
    const bool full = b.network == ads::Network::AdMob || b.network == ads::Network::Audience;
    const float bw = full ? W : std::min(W, 320 * s), bh = 50 * s;
    const std::string_view pos = b.position;
    const bool top = starts_with(pos, "TOP") || pos == "CUSTOM";
    const bool middle = pos == "CENTER";
    float x = (W - bw) / 2;
    if (pos.ends_with("LEFT") || pos == "CUSTOM") x = 0;
    if (pos.ends_with("RIGHT")) x = W - bw;
    float y = middle ? (H - bh) / 2 : top ? 0 : H - bh;
    Rect r{x, y, bw, bh};
    // Another banner already there: this one goes next to it, away from the edge.
    for (bool moved = true; moved;) {
      moved = false;
      for (const Rect& t : taken)
        if (r.x < t.x + t.w && t.x < r.x + r.w && r.y < t.y + t.h && t.y < r.y + r.h) {
          r.y += top || middle ? bh : -bh;
          moved = true;
        }
    }
    taken.push_back(r);
    out.push_back({r, kNames[static_cast<int>(b.network)]});
  }
  return out;
}

}  // namespace bl::render
