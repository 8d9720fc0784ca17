#pragma once
// The bus showroom: pages through the buses, fills the stat bars, buys locked buses with cash and
// saves the chosen one. Writes only the menu's widgets (MainMenuUIManager).

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/routine.h"
#include "platform/core/scene_singleton.h"

namespace bl {
class Text;
}

namespace busline {

class VehicleManager : public bl::Component, public bl::SceneSingleton<VehicleManager> {
 public:
  bl::Handle<bl::Object> vehicles;       // child k is bus k + 1, each with BusProperties
  bl::Handle<bl::Object> currntVehicle;  // the bus shown
  int totalVehicles = 0;
  int vehicleCounter = 0;  // the shown bus, from 1
  bool barFillingStart = false;
  // Ours: the shown bus's name, and its length with its price or that it is owned; may be left unset.
  bl::Handle<bl::Text> busNameText;
  bl::Handle<bl::Text> busInfoText;

  void on_create() override { claim_instance(*this); }
  void start() override;
  void update() override;

  void onclickNextVehicleBtn();
  void onclickPreviousVehicleBtn();
  void onClickVehicleUnlocked();
  void vehicleSelectClick();
  void checkVehicleLockOrUnLock();
  bl::Routine wait();

 private:
  void show_bus(int bus);
  void show_name_and_price();
  void empty_bars();
};

}  // namespace busline
