/*
 * Puts star ratings, the replay button and the ghost bus into the game's scenes. Ratings come from
 * the time left or the saved store and are drawn as text; the button and the ghost reach recorded
 * runs through one shared host pointer, and do nothing while it is null. The ghost takes its poses
 * once as it starts, then works out its place each update from game time alone.
 */
#include "replay/replay_components.h"

#include <cmath>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/data/type_registry.h"
#include "platform/physics/collider.h"
#include "platform/ui/rect_layout.h"
#include "platform/ui/text.h"
#include "platform/visual/shape.h"
#include "progress/progress.h"
#include "replay/best_runs.h"

namespace replay {

namespace {
ReplayHost* g_host = nullptr;
}  // namespace

ReplayHost* host() {
  return g_host;
}
// Keeps the bare pointer and never deletes it, so it has to be cleared or replaced before the host
// goes away.
void set_host(ReplayHost* h) {
  g_host = h;
}

// A scene without star limits gives one star, whatever the time left.
int stars_in_level(bl::World& world, int time_left) {
  const LevelStars* level = world.find_component<LevelStars>();
  return level ? stars_for(time_left, level->twoStars, level->threeStars) : 1;
}

// Always three characters, filled ones first: 2 gives two filled stars and one hollow. Counts
// below 0 or above 3 look like 0 or 3.
std::string star_text(int stars) {
  std::string out;
  for (int i = 0; i < 3; ++i) out += i < stars ? "\u2605" : "\u2606";
  return out;
}

void RunStars::show(int stars, bool new_best) {
  if (auto* text = object().get_component<bl::Text>()) text->text = star_text(stars);
  bl::Object* label = newBest.get();
  if (label) label->set_active(new_best);
  auto* row = object().get_component<bl::RectLayout>();
  auto* beside = label ? label->get_component<bl::RectLayout>() : nullptr;
  if (!row || !beside) return;
  // The offsets as laid out are kept on the first call only. Each later call shifts from these, so
  // showing a new best twice does not move the row twice, and showing none puts it back.
  if (!placed_) {
    stars_x_[0] = row->offsetMin.x, stars_x_[1] = row->offsetMax.x;
    label_x_[0] = beside->offsetMin.x, label_x_[1] = beside->offsetMax.x;
    placed_ = true;
  }
  const float shift = new_best ? -kNewBestShift : 0;
  row->offsetMin.x = stars_x_[0] + shift, row->offsetMax.x = stars_x_[1] + shift;
  beside->offsetMin.x = label_x_[0] + shift, beside->offsetMax.x = label_x_[1] + shift;
}

void ReplayButton::Play() {
  if (ReplayHost* h = host()) h->play_last();
}

// --- the level selection ---

void LevelSelectionStars::on_enable() {
  // Read afresh at each enabling, so new results show. Without a store the list stays empty and
  // both loops below do nothing.
  stars_.clear();
  if (bl::Store* store = progress::store())
    for (int level = 1; level <= progress::kLevelCount; ++level) stars_.push_back(level_stars(*store, level));
  // Children go by position: child 0 is level 1. A row made at an earlier enabling is kept, so
  // they do not pile up.
  for (std::size_t i = 0; i < object().child_count() && i < stars_.size(); ++i) {
    bl::Object& button = object().child(i);
    if (button.find_child("Stars")) continue;
    bl::Object& row = button.create_child("Stars");
    auto& rect = row.add_component<bl::RectLayout>();
    rect.anchorMin = {0, 1, 0};
    rect.anchorMax = {1, 1, 0};
    rect.offsetMin = {0, -50, 0};
    rect.offsetMax = {0, -12, 0};
    auto& text = row.add_component<bl::Text>();
    text.fontSize = 28;
    text.alignment = bl::TextAlignment::MiddleCenter;
    text.color = {1.0f, 0.82f, 0.2f};
    text.blocksPointer = false;
  }
  update();
}

void LevelSelectionStars::update() {
  for (std::size_t i = 0; i < object().child_count() && i < stars_.size(); ++i) {
    bl::Object& button = object().child(i);
    bl::Object* row = button.find_child("Stars");
    if (!row) continue;
    const bl::Object* lock = button.find_child("lock");
    // A button with no "lock" child counts as open; otherwise its stars show only while the lock
    // is inactive.
    const bool open = !lock || !lock->active_self();
    if (row->active_self() != open) row->set_active(open);
    if (auto* text = row->get_component<bl::Text>()) {
      const std::string want = star_text(stars_[i]);
      if (text->text != want) text->text = want;
    }
  }
}

// --- the ghost switch ---

void GhostSwitch::on_enable() {
  if (bl::Object* o = label.get())
    if (auto* text = o->get_component<bl::Text>()) text->text = progress::ghost_on() ? "On" : "Off";
}

void GhostSwitch::Toggle() {
  progress::toggle_ghost();
  on_enable();
}

// --- the ghost ---

void GhostBus::start() {
  ReplayHost* h = host();
  if (!progress::ghost_on() || !h || h->replaying()) return;
  const Replay* run = h->ghost_run(progress::current_level(), progress::current_bus());
  // place() blends two neighbouring poses, so a single one is not enough. Returning here leaves
  // the poses empty, and update() then does nothing.
  if (!run || run->ghost.size() < 2) return;
  poses_ = run->ghost;
  interval_ = run->ghost_interval;
  // The start steps run in the level's first frame, once its time moved.
  start_flicks_ = world().clock().game_flicks() - world().clock().scaled_delta_flicks();

  // As big as the bus being driven, whose trigger box covers its body.
  bl::Vec3 size{3, 3, 10};
  if (bl::Object* bus = world().find_with_tag("Player"))
    if (bl::Object* trigger = bus->find_child("Trigger"))
      if (auto* box = trigger->get_component<bl::BoxCollider>()) size = {box->size.x, 2.8f, box->size.z};
  bl::Object& body = object().create_child("Body");
  auto& shape = body.add_component<bl::Shape>();
  shape.size = {size.x * 0.9f, size.y, size.z};
  shape.center = {0, 0.3f + size.y / 2, 0};
  shape.color = {0.35f, 0.75f, 1.0f};
  shape.opacity = 0.45f;
  shape.castsShadow = false;
  shape.onMinimap = false;
  body_ = body.handle();
  following = true;
  place();
}

void GhostBus::update() {
  if (!poses_.empty()) place();
}

// Time becomes a position in the pose list: with an interval of 10, 25 sixtieths of a second after
// the start give 2.5, halfway from pose 2 to pose 3.
void GhostBus::place() {
  const double t = static_cast<double>(world().clock().game_flicks() - start_flicks_) /
                   static_cast<double>(bl::kFrameFlicks * static_cast<bl::Flicks>(interval_));
  const double last = static_cast<double>(poses_.size() - 1);
  const double at = std::clamp(t, 0.0, last);
  // Stops one short of the last pose so that i + 1 exists. With 5 poses, a finished run has at =
  // 4, i = 3 and f = 1, and the ghost stays on the last pose.
  const std::size_t i = static_cast<std::size_t>(std::min(at, last - 1));
  const float f = static_cast<float>(at - static_cast<double>(i));
  const Pose& a = poses_[i];
  const Pose& b = poses_[i + 1];
  // Turns the short way round: from 350 to 10 degrees the difference of -340 becomes 20, so
  // halfway is 360, not 180.
  float turn = b.yaw - a.yaw;
  if (turn > 180) turn -= 360;
  if (turn < -180) turn += 360;
  bl::Transform& tr = object().transform();
  tr.set_position({a.x + (b.x - a.x) * f, 0, a.z + (b.z - a.z) * f});
  tr.set_rotation(bl::Quat::axis_angle({0, 1, 0}, a.yaw + turn * f));
}

void register_replay_types(bl::TypeRegistry& registry) {
  registry.add<LevelStars>("LevelStars")
      .field("twoStars", &LevelStars::twoStars)
      .field("threeStars", &LevelStars::threeStars);
  registry.add<RunStars>("RunStars").field("newBest", &RunStars::newBest);
  registry.add<ReplayButton>("ReplayButton").operation("Play", &ReplayButton::Play);
  registry.add<LevelSelectionStars>("LevelSelectionStars");
  registry.add<GhostSwitch>("GhostSwitch")
      .field("label", &GhostSwitch::label)
      .operation("Toggle", &GhostSwitch::Toggle);
  registry.add<GhostBus>("GhostBus").field("following", &GhostBus::following);
}

}  // namespace replay
