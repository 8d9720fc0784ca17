#include "stops/zone_rules.h"

#include <algorithm>
#include <cmath>

#include "level/game_play_ui_manager.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "stops/zone_wheels.h"

bool faces_same_way(const bl::Object& zone, const bl::Object& bus) {
  float d = bl::dot(zone.transform().forward(), bus.transform().forward());
  return std::isfinite(d) && d > 0;
}

void show_wrong_parking() {
  if (GamePlayUIManager* ui = GamePlayUIManager::Instance())
    if (bl::Text* t = ui->errorText.get()) {
      t->object().set_active(true);
      t->text = "Wrong Parking";
    }
}

void hide_wrong_parking() {
  if (GamePlayUIManager* ui = GamePlayUIManager::Instance())
    if (bl::Text* t = ui->errorText.get()) t->object().set_active(false);
}

bool count_wheel(bool& fl, bool& fr, bool& bl_, bool& br, int& counter, std::string_view tag) {
  bool* flag = wheel_flag(fl, fr, bl_, br, tag);
  if (!flag || *flag) return false;
  *flag = true;
  ++counter;
  return true;
}

void uncount_wheel(bool& fl, bool& fr, bool& bl_, bool& br, int& counter, float& progress, std::string_view tag) {
  bool* flag = wheel_flag(fl, fr, bl_, br, tag);
  if (!flag) return;
  *flag = false;
  --counter;
  progress = 0;
  hide_bar();
}

void hide_bar() {
  if (GamePlayUIManager* ui = GamePlayUIManager::Instance())
    if (bl::Image* bar = ui->parkingBar.get()) bar->object().set_active(false);
}

bool fill_bar(const bl::World& world, float& progress) {
  if (world.clock().time_scale() == 0) return false;
  GamePlayUIManager* ui = GamePlayUIManager::Instance();
  bl::Image* bar = ui ? ui->parkingBar.get() : nullptr;
  if (bar) {
    if (!bar->object().active_in_hierarchy()) bar->object().set_active(true);
    bar->set_fill_amount(std::clamp(progress, 0.0f, 1.0f));
  }
  if (progress >= 1) {
    progress = 1;
    return true;
  }
  progress += 0.005f;
  return false;
}

void show_stop_buttons() {
  if (GamePlayUIManager* ui = GamePlayUIManager::Instance()) {
    if (bl::Button* b = ui->doorBtn.get()) b->object().set_active(true);
    if (bl::Button* b = ui->speedUpbtn.get()) b->object().set_active(true);
  }
}
