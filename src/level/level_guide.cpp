#include "level/level_guide.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "level/game_play_ui_manager.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/vehicle/drag_surface.h"
#include "platform/vehicle/vehicle_controller.h"
#include "stops/drop_parking.h"
#include "stops/parking_controller.h"
#include "stops/pick_parking.h"
#include "stops/stop_bus.h"

namespace busline {

namespace {

// Lighter than the zones' own green and orange, so the words read over the city.
constexpr bl::Vec3 kPickColor{0.5f, 0.96f, 0.55f};
constexpr bl::Vec3 kDropColor{1.0f, 0.72f, 0.3f};
constexpr bl::Vec3 kPlainColor{1, 1, 1};

struct Wheels {
  bool fl, fr, bl, br;
};

void set_wheel(bl::Object& guide, const char* name, bool in) {
  if (bl::Object* w = guide.find_child(name))
    if (auto* image = w->get_component<bl::Image>()) image->sprite = in ? "wheel_in" : "wheel_out";
}

// Whether a wheel of the bus stands on a kerb's heavy ground, the wheels where the drive places them.
bool on_pavement(const bl::Object& bus, const bl::VehicleController& vc) {
  const bl::World* world = bus.world();
  if (!world) return false;
  const std::vector<const bl::DragSurface*> surfaces = bl::drag_surfaces(*world);
  if (surfaces.empty()) return false;
  for (const bl::Vec3& wheel : vc.wheel_points())
    for (const bl::DragSurface* s : surfaces)
      if (s->kerb && s->contains(wheel)) return true;
  return false;
}

bool door_button_up() {
  GamePlayUIManager* ui = GamePlayUIManager::Instance();
  const bl::Button* door = ui ? ui->doorBtn.get() : nullptr;
  return door && door->object().active_in_hierarchy();
}

}  // namespace

ZoneHint wheels_hint(bool fl, bool fr, bool bl, bool br, float ahead) {
  // Within this of the middle, a wheel out is the bus's angle or side, not how far it went.
  constexpr float kNearMiddle = 0.5f;
  if (fl && fr && bl && br) return ZoneHint::HoldStill;
  if (fl && bl && !fr && !br) return ZoneHint::MoveLeft;  // its right side sticks out
  if (fr && br && !fl && !bl) return ZoneHint::MoveRight;
  // The distance to the zone's middle read as metres still to go when a wheel was a metre short. Short
  // of the middle the back wheels are what is out, unless only one front wheel is in: then the nose is
  // out to a side.
  if (ahead < -kNearMiddle) return fl == fr ? ZoneHint::DriveOn : ZoneHint::Straighten;
  if (ahead > kNearMiddle) return bl == br ? ZoneHint::BackUp : ZoneHint::Straighten;
  return ZoneHint::Straighten;
}

std::string stop_line(int index, int count, bool pick_up, float metres, bool all_wheels_in) {
  return stop_line(index, count, pick_up, metres, all_wheels_in ? ZoneHint::HoldStill : ZoneHint::Distance);
}

std::string stop_line(int index, int count, bool pick_up, float metres, ZoneHint hint) {
  std::string where;
  switch (hint) {
    case ZoneHint::Distance:
      where = std::to_string(std::lround(std::max(0.0f, metres))) + " m";
      break;
    // Once every wheel counts, the distance to the zone's middle would read as "go on a bit".
    case ZoneHint::HoldStill:
      where = "hold still";
      break;
    case ZoneHint::DriveOn:
      where = "drive on";
      break;
    case ZoneHint::BackUp:
      where = "back up";
      break;
    case ZoneHint::MoveLeft:
      where = "move left";
      break;
    case ZoneHint::MoveRight:
      where = "move right";
      break;
    case ZoneHint::Straighten:
      where = "straighten up";
      break;
    // A bus crawling over a kerb with the throttle down looked stuck.
    case ZoneHint::OnPavement:
      where = "on the pavement";
      break;
  }
  return "Stop " + std::to_string(index + 1) + " of " + std::to_string(count) + " \u00B7 " +
         (pick_up ? "Pick-up" : "Drop-off") + " \u00B7 " + where;
}

std::string speed_line(float kmh) {
  const long shown = std::lround(std::fabs(kmh));
  return (kmh < -0.5f ? "R " : "") + std::to_string(shown) + " km/h";
}

void LevelGuide::update() {
  const ParkingController* stops = ParkingController::Instance();
  // The driven bus says so itself: no search of the scene every frame.
  const StopBus* driven = StopBus::driven();
  const bl::Object* bus = driven ? &driven->object() : nullptr;
  bl::Object* zone = nullptr;
  int count = 0;
  if (stops) {
    count = static_cast<int>(stops->object().child_count());
    const int i = stops->currntParkingPointCounter;
    if (i >= 0 && i < count) zone = &stops->object().child(static_cast<std::size_t>(i));
  }
  // The zone's and the bus's components are looked for again only when the tree changed or they did.
  const std::uint64_t tree = world().tree_version();
  if (tree != found_.tree || zone != found_.zone || bus != found_.bus) {
    found_.tree = tree;
    found_.zone = zone;
    found_.bus = bus;
    PickParking* p = zone ? zone->get_component<PickParking>() : nullptr;
    DropParking* d = zone ? zone->get_component<DropParking>() : nullptr;
    auto* v = bus ? bus->get_component<bl::VehicleController>() : nullptr;
    found_.pick = p ? p->handle_as<PickParking>() : bl::Handle<PickParking>();
    found_.drop = d ? d->handle_as<DropParking>() : bl::Handle<DropParking>();
    found_.vc = v ? const_cast<bl::VehicleController*>(v)->handle_as<bl::VehicleController>()
                  : bl::Handle<bl::VehicleController>();
  }
  const PickParking* pick = found_.pick.get();
  const DropParking* drop = found_.drop.get();

  if (bl::Text* t = stopText.get()) {
    // The line is built again only when what it shows changed (the metres as shown, whole).
    StopKey key;
    bl::Vec3 color = kPlainColor;
    const bool boarding = stops && stops->doorOpenForPickPassangers;
    const bool alighting = stops && stops->dooropenForDropPassangers;
    if ((boarding || alighting) && door_button_up()) {
      key.kind = StopKey::OpenDoors;
      color = boarding ? kPickColor : kDropColor;
    } else if (boarding) {
      key.kind = StopKey::GettingOn;
      color = kPickColor;
    } else if (alighting) {
      key.kind = StopKey::GettingOff;
      color = kDropColor;
    } else if (zone && (pick || drop)) {
      float metres = 0, ahead = 0;
      if (bus) {
        bl::Vec3 d = zone->transform().position() - bus->transform().position();
        d.y = 0;
        metres = d.length();
        bl::Vec3 arrow = zone->transform().forward();
        arrow.y = 0;
        if (arrow.length() > 1e-4f) ahead = -dot(d, arrow.normalized());
      }
      const bool armed = (pick && stops->pickParkingStart) || (drop && drop->dropParkingStart);
      key.kind = StopKey::Zone;
      key.index = stops->currntParkingPointCounter;
      key.count = count;
      key.pick_up = pick != nullptr;
      key.metres = std::lround(std::max(0.0f, metres));
      ZoneHint hint = ZoneHint::Distance;
      if (armed)
        hint = pick ? wheels_hint(pick->frontleft, pick->frontRight, pick->backLeft, pick->backRight, ahead)
                    : wheels_hint(drop->frontleft, drop->frontRight, drop->backLeft, drop->backRight, ahead);
      else if (const bl::VehicleController* vc = found_.vc.get(); vc && bus && on_pavement(*bus, *vc))
        hint = ZoneHint::OnPavement;
      key.hint = static_cast<int>(hint);
      color = pick ? kPickColor : kDropColor;
    } else if (stops) {
      key.kind = StopKey::AllServed;
    }
    if (!(key == stop_key_) || t->text != stop_text_) {
      switch (key.kind) {
        case StopKey::None:
          stop_text_.clear();
          break;
        case StopKey::OpenDoors:
          stop_text_ = "Stopped \u00B7 open the doors";
          break;
        case StopKey::GettingOn:
          stop_text_ = "Passengers getting on";
          break;
        case StopKey::GettingOff:
          stop_text_ = "Passengers getting off";
          break;
        case StopKey::Zone:
          stop_text_ = stop_line(key.index, key.count, key.pick_up, static_cast<float>(key.metres),
                                 static_cast<ZoneHint>(key.hint));
          break;
        case StopKey::AllServed:
          stop_text_ = "Every stop served";
          break;
      }
      stop_key_ = key;
      t->text = stop_text_;
    }
    t->color = color;
  }

  if (bl::Text* t = speedText.get()) {
    const bl::VehicleController* vc = found_.vc.get();
    const float kmh = vc ? vc->speed_kmh() : 0;
    const std::pair<long, bool> shown{std::lround(std::fabs(kmh)), kmh < -0.5f};
    if (shown != speed_shown_ || t->text != speed_text_) {
      speed_shown_ = shown;
      speed_text_ = speed_line(kmh);
      t->text = speed_text_;
    }
  }

  if (bl::Object* guide = wheelGuide.get()) {
    // Only while the zone is armed (the bus is in it, the right way round) and not yet parked.
    const bool armed = (pick && stops->pickParkingStart) || (drop && drop->dropParkingStart);
    if (guide->active_self() != armed) guide->set_active(armed);
    if (armed) {
      const Wheels w = pick ? Wheels{pick->frontleft, pick->frontRight, pick->backLeft, pick->backRight}
                            : Wheels{drop->frontleft, drop->frontRight, drop->backLeft, drop->backRight};
      set_wheel(*guide, "FrontLeft", w.fl);
      set_wheel(*guide, "FrontRight", w.fr);
      set_wheel(*guide, "BackLeft", w.bl);
      set_wheel(*guide, "BackRight", w.br);
    }
  }
}

void LevelGuide::show_total(int cash) {
  if (bl::Text* t = totalEarnedText.get()) t->text = std::to_string(cash);
}

}  // namespace busline
