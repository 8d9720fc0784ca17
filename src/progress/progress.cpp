#include "progress/progress.h"

#include <cstdint>
#include <limits>
#include <set>
#include <string_view>
#include <utility>

#include "platform/core/log.h"
#include "platform/core/service_scope.h"
#include "platform/store/store.h"

namespace progress {

namespace {

// The saved key names. Nothing outside this file spells them.
constexpr std::string_view kCash = "Cash";
constexpr std::string_view kLevelNo = "LevelNo";
constexpr std::string_view kCurrentLevelNo = "CurrentLevelNo";
constexpr std::string_view kCurrentBus = "CurrentBus";
constexpr std::string_view kQuality = "Quality";
constexpr std::string_view kMusic = "Music";
constexpr std::string_view kSoundSlider = "soundSlider";
constexpr std::string_view kGdprPolicy = "GDPRPolicy";
constexpr std::string_view kGhost = "Ghost";

constexpr std::string_view kLocked = "Lock";
constexpr std::string_view kUnlocked = "Unlock";
constexpr std::string_view kOn = "On";
constexpr std::string_view kOff = "Off";

std::string bus_key(int bus) {
  return "Bus" + std::to_string(bus);
}

bool is_bus_with_key(int bus) {
  return bus >= 2 && bus <= kBusCount;
}

bl::Store* attached = nullptr;
// Out-of-range values already reported, so that a reader called every frame warns once.
std::set<std::pair<std::string, int>> reported;

bl::Store& active() {
  if (attached) return *attached;
  static bl::Store scratch = [] {
    bl::log::error("Progress: no saved store attached; using a scratch one, nothing will be saved");
    return bl::Store::open_in_memory();
  }();
  return scratch;
}

// Absent reads as 1 without a word: that is a fresh install, not damage. A value out of range reads as
// the nearest one in range, so that what is computed from it (the next level to unlock) never takes
// progress backwards.
// `usable` may turn down the nearest value (a bus not bought): then 1.
int in_range(std::string_view key, int last, bool (*usable)(int) = nullptr) {
  bl::Store& s = active();
  if (!s.has_key(key)) return 1;
  const int value = s.get_int(key);
  if (value >= 1 && value <= last) return value;
  int nearest = value < 1 ? 1 : last;
  if (usable && !usable(nearest)) nearest = 1;
  if (reported.emplace(std::string(key), value).second) {
    bl::log::warning("Progress: \"{}\" is {}, outside 1..{}; using {}", key, value, last, nearest);
  }
  return nearest;
}

// Truncates toward zero. Time left is never negative; NaN or a negative time earns nothing rather
// than costing cash, and a huge one is capped rather than overflowing.
int time_bonus_for(float remaining_seconds) {
  const float bonus = remaining_seconds * 2.0f;
  if (!(bonus > 0.0f)) return 0;
  if (bonus >= 2147483520.0f) return std::numeric_limits<int32_t>::max();  // largest float below 2^31
  return static_cast<int>(bonus);
}

int32_t saturated(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

}  // namespace

void attach(bl::Store& store) {
  attached = &store;
  reported.clear();
}

void detach() {
  attached = nullptr;
  reported.clear();
}

void attach(bl::ServiceScope& scope, bl::Store& store) {
  scope.add([&] { attach(store); }, [] { detach(); });
}

bl::Store* store() {
  return attached;
}

int cash() {
  return active().get_int(kCash);
}
int unlocked_levels() {
  return in_range(kLevelNo, kLevelCount);
}
int current_level() {
  return in_range(kCurrentLevelNo, kLevelCount);
}

int selectable_levels() {
  bl::Store& s = active();
  const int value = s.has_key(kLevelNo) ? s.get_int(kLevelNo) : 1;
  if (value <= kLevelCount) return unlocked_levels();
  if (reported.emplace(std::string(kLevelNo), value).second) {
    bl::log::warning("Progress: \"{}\" is {}, above the last level {}; every level is open", kLevelNo, value,
                     kLevelCount);
  }
  return kLevelCount;
}
// Out of range, the nearest bus may not be the player's to drive: then the one every player has.
int current_bus() {
  return in_range(kCurrentBus, kBusCount, &bus_unlocked);
}
bool has_current_bus() {
  return active().has_key(kCurrentBus);
}

bool bus_unlocked(int bus) {
  if (bus == 1) return true;
  return is_bus_with_key(bus) && active().get_string(bus_key(bus)) == kUnlocked;
}

std::string bus_lock_state(int bus) {
  if (!is_bus_with_key(bus)) return {};
  return active().get_string(bus_key(bus));
}

int quality() {
  return active().get_int(kQuality);
}
bool quality_is_high() {
  return quality() != 0;
}
bool ghost_on() {
  return active().get_string(kGhost) != kOff;
}
bool music_on() {
  return active().get_string(kMusic) == kOn;
}
std::string music() {
  return active().get_string(kMusic);
}
float sound_slider() {
  return active().get_float(kSoundSlider);
}
int gdpr_policy() {
  return active().get_int(kGdprPolicy);
}
bool has_gdpr_policy() {
  return active().has_key(kGdprPolicy);
}
std::string npa() {
  return gdpr_policy() == 1 ? "0" : "1";
}

void init_ads_first_run() {
  bl::Store& s = active();
  if (!s.has_key(kGdprPolicy)) s.set_int(kGdprPolicy, -1);
}

void init_menu_sound_first_run() {
  bl::Store& s = active();
  if (!s.has_key(kMusic)) s.set_string(kMusic, kOn);
  if (!s.has_key(kSoundSlider)) s.set_float(kSoundSlider, 1.0f);
}

bool init_quality_first_run() {
  bl::Store& s = active();
  if (s.has_key(kQuality)) return false;
  s.set_int(kQuality, 0);
  return true;
}

void init_showroom_first_run() {
  bl::Store& s = active();
  // The five locks are written together, so Bus2 stands for all of them.
  if (s.has_key(bus_key(2))) return;
  s.transaction([&] {
    for (int bus = 2; bus <= kBusCount; ++bus) s.set_string(bus_key(bus), kLocked);
  });
  s.flush();
}

void init_level_selection_first_run() {
  bl::Store& s = active();
  // Written together, so LevelNo stands for all three.
  if (s.has_key(kLevelNo)) return;
  s.transaction([&] {
    s.set_int(kLevelNo, 1);
    s.set_int(kCash, 0);
    s.set_int(kCurrentLevelNo, 1);
  });
}

LevelResult complete_level(float remaining_seconds) {
  bl::Store& s = active();
  LevelResult result;
  // One transaction: a kill in between must not credit the cash without the level, or the reverse.
  result.saved = s.transaction([&] {
    const int level = current_level();
    result.level_bonus = level * 100;
    result.time_bonus = time_bonus_for(remaining_seconds);
    result.cash_after = saturated(int64_t{cash()} + result.level_bonus + result.time_bonus);
    s.set_int(kCash, result.cash_after);
    if (level != kLevelCount) {
      const int next = level + 1;
      s.set_int(kCurrentLevelNo, next);
      const int unlocked = unlocked_levels();
      if (next > unlocked) s.set_int(kLevelNo, unlocked + 1);
      result.advanced = true;
    }
  });
  return result;
}

void choose_level(int level) {
  if (level < 1 || level > kLevelCount) {
    bl::log::warning("Progress: there is no level {} to choose", level);
    return;
  }
  bl::Store& s = active();
  s.transaction([&] {
    s.set_int(kCurrentLevelNo, level);
    // Never lowers it: a level chosen below the highest reached leaves the rest open.
    if (selectable_levels() <= level) s.set_int(kLevelNo, level);
  });
}

int bus_price(int bus) {
  return 1000 * (bus - 1);
}

bool buy_bus(int bus) {
  // Bus 1 is free and has no key; other numbers are no bus at all.
  if (!is_bus_with_key(bus)) return false;
  // Buying again would take the cash for nothing.
  if (bus_unlocked(bus)) return false;
  const int price = bus_price(bus);
  const int have = cash();
  if (have < price) return false;
  bl::Store& s = active();
  // One transaction: never the bus without the payment, nor the payment without the bus.
  return s.transaction([&] {
    s.set_string(bus_key(bus), kUnlocked);
    s.set_int(kCash, have - price);
  });
}

void choose_bus(int bus) {
  if (bus < 1 || bus > kBusCount) {
    bl::log::warning("Progress: there is no bus {} to choose", bus);
    return;
  }
  active().set_int(kCurrentBus, bus);
}

void save_quality(int dropdown_entry) {
  active().set_int(kQuality, dropdown_entry == 0 ? 0 : 1);
}

bool toggle_music() {
  const bool on = !music_on();
  active().set_string(kMusic, on ? kOn : kOff);
  return on;
}

void set_sound_slider(float volume) {
  active().set_float(kSoundSlider, volume);
}
void set_gdpr(bool agreed) {
  active().set_int(kGdprPolicy, agreed ? 1 : 0);
}

bool toggle_ghost() {
  const bool on = !ghost_on();
  active().set_string(kGhost, on ? kOn : kOff);
  return on;
}

}  // namespace progress
