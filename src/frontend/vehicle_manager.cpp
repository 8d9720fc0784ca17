/*
 * Pages through the child models of `vehicles` one at a time; vehicleCounter is the 1-based number
 * by which the model, the lock state and the price are looked up. Turning a page hides the old
 * model, empties the bars, moves the counter, shows the new model and then sets the buy, lock and
 * select widgets. Each frame the name and price texts are rewritten and, once barFillingStart is
 * set, the bars ease toward the shown bus's BusProperties. Ownership, prices and the final choice
 * live in progress.
 */
#include "frontend/vehicle_manager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "frontend/main_menu_ui_manager.h"
#include "level/bus_properties.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/shown.h"
#include "platform/ui/text.h"
#include "progress/progress.h"

namespace busline {

namespace {

constexpr const char* kNotEnoughCash = "You don't have enouhgh cash for Vehicle unlocked";
constexpr const char* kUnlocked = "YOU UNLOCKED NEW Vehicle";
constexpr const char* kCleared = "  ";

// Switches the widget's whole object rather than the component alone. A null pointer is skipped,
// so callers can pass the result of get() unchecked.
void show(const bl::Component* widget, bool shown) {
  if (widget) widget->object().set_active(shown);
}

void set_text(const bl::Handle<bl::Text>& label, const std::string& text) {
  if (bl::Text* t = label.get()) t->text = text;
}

void set_fill(const bl::Handle<bl::Image>& bar, float amount) {
  if (bl::Image* image = bar.get()) image->set_fill_amount(amount);
}

// The select button is the opposite of the buy button and lock image, so this leaves a bus
// offering either buying or selecting, not both.
void locked_look(MainMenuUIManager& menu, bool locked) {
  show(menu.busBuyBtn.get(), locked);
  show(menu.BusLockImage.get(), locked);
  show(menu.busSelectBtn.get(), !locked);
}

void ease_bar(const bl::Handle<bl::Image>& bar, float stat, float dt) {
  bl::Image* image = bar.get();
  if (!image) return;
  const float f = image->fill_amount();
  // Each frame covers a share of the gap that is left, so a bar starts fast and slows near its
  // stat. With dt = 0.1 the share is 0.15, and a bar at 0 with a stat of 0.8 moves to 0.12. The
  // cap at 1 keeps a very long frame from overshooting.
  image->set_fill_amount(f + (stat - f) * std::min(1.0f, dt * 1.5f));
}

// 0.4 shows as 0 and 1.0 as 10, a half rounded away from zero.
void stat_label(const bl::Handle<bl::Text>& label, float stat) {
  // A stat of 0.7 gives 0.3 / 0.6 * 10 = 5. Nothing is clamped, so a stat below 0.4 shows as a
  // negative number.
  const float shown = (stat - 0.4f) / 0.6f * 10.0f;
  set_text(label, std::to_string(std::lround(shown)));
}

}  // namespace

void VehicleManager::start() {
  progress::init_showroom_first_run();
  // From its default of 0 the counter becomes 1, so the showroom opens on the first bus.
  ++vehicleCounter;
  if (bl::Object* all = vehicles.get()) totalVehicles = static_cast<int>(all->child_count());
  show_bus(vehicleCounter);
  // The lock check below returns early for bus 1, so the buy button has to be hidden here.
  if (MainMenuUIManager* menu = MainMenuUIManager::Instance()) show(menu->busBuyBtn.get(), false);
  checkVehicleLockOrUnLock();
}

// Turns the new model on but hides nothing: the caller must hide the old one first, because
// currntVehicle is overwritten here. A number outside 1..child_count clears the handle, and update
// then finds no stats to show.
void VehicleManager::show_bus(int bus) {
  bl::Object* all = vehicles.get();
  if (!all || bus < 1 || bus > static_cast<int>(all->child_count())) {
    currntVehicle = {};
    return;
  }
  bl::Object& model = all->child(static_cast<std::size_t>(bus - 1));
  currntVehicle = model.handle();
  model.set_active(true);
}

// ease_bar starts from the current fill, so without this a new bus's bars would start from the
// previous bus's values.
void VehicleManager::empty_bars() {
  MainMenuUIManager* menu = MainMenuUIManager::Instance();
  if (!menu) return;
  set_fill(menu->speedBar, 0);
  set_fill(menu->performanceBar, 0);
  set_fill(menu->engineBar, 0);
  set_fill(menu->steerBar, 0);
}

void VehicleManager::update() {
  show_name_and_price();
  // The texts above are refreshed before this test, so they appear even while the bars are still
  // held back.
  if (!barFillingStart) return;
  MainMenuUIManager* menu = MainMenuUIManager::Instance();
  bl::Object* model = currntVehicle.get();
  const BusProperties* stats = model ? model->get_component<BusProperties>() : nullptr;
  if (!menu || !stats) return;
  const float dt = time().delta_time();
  ease_bar(menu->speedBar, stats->speed, dt);
  ease_bar(menu->performanceBar, stats->performance, dt);
  ease_bar(menu->engineBar, stats->Engine, dt);
  ease_bar(menu->steerBar, stats->steering, dt);
  // The numbers show the final stat at once; only the bars are eased.
  stat_label(menu->speedText, stats->speed);
  stat_label(menu->performanceText, stats->performance);
  stat_label(menu->engineText, stats->Engine);
  stat_label(menu->steerText, stats->steering);
}

void VehicleManager::show_name_and_price() {
  const bl::Object* model = currntVehicle.get();
  const BusProperties* stats = model ? model->get_component<BusProperties>() : nullptr;
  if (bl::Text* t = busNameText.get()) t->text = stats ? stats->busName : "";
  if (bl::Text* t = busInfoText.get()) {
    std::string info;
    if (const auto* body = model ? model->get_component<bl::BoxCollider>() : nullptr) {
      // Rounding to whole tenths first lets a whole length print without a decimal: 12.04 gives
      // 120 and "12 m", 11.5 gives 115 and "11.5 m".
      const long decimetres = std::lround(body->size.z * 10);
      info = std::to_string(decimetres / 10) +
             (decimetres % 10 ? "." + std::to_string(decimetres % 10) : "") + " m \u00B7 ";
    }
    const bool owned = vehicleCounter < 2 || progress::bus_unlocked(vehicleCounter);
    info += owned ? std::string("Owned") : "Price " + std::to_string(progress::bus_price(vehicleCounter));
    t->text = info;
  }
}

void VehicleManager::checkVehicleLockOrUnLock() {
  MainMenuUIManager* menu = MainMenuUIManager::Instance();
  // Bus 1 and numbers past kBusCount leave the widgets untouched, which is why the paging methods
  // reset the look themselves on reaching bus 1.
  if (!menu || vehicleCounter < 2 || vehicleCounter > progress::kBusCount) return;
  // Only a bought bus may be chosen: a key that reads neither way counts as locked, so the select
  // button never stays up from the bus shown before.
  const bool locked = !progress::bus_unlocked(vehicleCounter);
  locked_look(*menu, locked);
  if (locked) set_text(menu->busPriceText, std::to_string(progress::bus_price(vehicleCounter)));
}

void VehicleManager::onclickNextVehicleBtn() {
  bl::set_shown(currntVehicle, false);
  empty_bars();
  const int before = vehicleCounter;
  ++vehicleCounter;
  // With 5 buses, going on from 5 wraps to 1, where the locked look left by the last bus must be
  // cleared by hand.
  if (before >= totalVehicles) {
    vehicleCounter = 1;
    if (MainMenuUIManager* menu = MainMenuUIManager::Instance()) locked_look(*menu, false);
  }
  show_bus(vehicleCounter);
  checkVehicleLockOrUnLock();
}

void VehicleManager::onclickPreviousVehicleBtn() {
  empty_bars();
  bl::set_shown(currntVehicle, false);
  --vehicleCounter;
  // Wraps to the last bus there is, so a shorter bus list never pages past its end.
  if (vehicleCounter < 1) vehicleCounter = std::max(1, std::min(totalVehicles, progress::kBusCount));
  if (vehicleCounter == 1)
    if (MainMenuUIManager* menu = MainMenuUIManager::Instance()) locked_look(*menu, false);
  show_bus(vehicleCounter);
  checkVehicleLockOrUnLock();
}

void VehicleManager::onClickVehicleUnlocked() {
  const int bus = vehicleCounter;
  if (bus < 2 || bus > progress::kBusCount) return;
  MainMenuUIManager* menu = MainMenuUIManager::Instance();
  // Cash equal to the price is enough to buy.
  if (progress::cash() < progress::bus_price(bus)) {
    if (menu) set_text(menu->notificationText, kNotEnoughCash);
    start_routine(wait());
    return;
  }
  // Already bought: nothing to pay for again.
  if (!progress::buy_bus(bus)) return;
  if (menu) set_text(menu->notificationText, kUnlocked);
  // Reads the lock state again after the purchase, so the select button replaces the buy button
  // without turning the page.
  checkVehicleLockOrUnLock();
  if (menu) menu->cashSet();
  start_routine(wait());
}

void VehicleManager::vehicleSelectClick() {
  if (!progress::bus_unlocked(vehicleCounter)) return;
  // The choice is stored before the menu is looked up, so it is kept even when there are no panels
  // to switch.
  progress::choose_bus(vehicleCounter);
  MainMenuUIManager* menu = MainMenuUIManager::Instance();
  if (!menu) return;
  bl::set_shown(menu->levelSelectionPenal, true);
  bl::set_shown(menu->busSelectionPenal, false);
}

// Suspends for three seconds, then overwrites the notification. The menu is looked up after the
// pause rather than held across it, since it may be gone by then.
bl::Routine VehicleManager::wait() {
  co_await bl::wait_seconds(3.0);
  if (MainMenuUIManager* menu = MainMenuUIManager::Instance()) set_text(menu->notificationText, kCleared);
}

}  // namespace busline
