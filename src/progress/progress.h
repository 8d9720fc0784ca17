#pragma once
// The player's progress and settings as the game saves them. This is the one place that spells the
// saved key names and their rules; everything else asks these functions.
//
// The game opens one bl::Store for the whole run and attaches it here; from then on any component
// can call e.g. progress::cash() without having the store at hand.
//
// First-run keys are written by the component that owns them, each only when absent. Presence must
// be tested with the has_/init_ functions: the readers clamp (an absent CurrentBus reads as 1).

#include <string>

namespace bl {
class ServiceScope;
class Store;
}  // namespace bl

namespace progress {

inline constexpr int kLevelCount = 10;
inline constexpr int kBusCount = 6;

// The store every function below works on; stays attached until detach() or another attach().
// Without one, functions log an error once and work on a scratch in-memory store.
void attach(bl::Store& store);
void detach();
// attach(store) until `scope` ends.
void attach(bl::ServiceScope& scope, bl::Store& store);
bl::Store* store();

// --- readers ---
int cash();
// Highest level the player may choose, 1..kLevelCount. Stored values out of range read as the nearest
// value in range (with a warning, once), as do those of current_level() and current_bus().
int unlocked_levels();
// The same for the level selection's buttons, except that a stored value above the last level opens
// every level (with a warning) instead of reading as 1.
int selectable_levels();
// Level being played or about to be, 1..kLevelCount.
int current_level();
// Bus driven, 1..kBusCount.
int current_bus();
bool has_current_bus();
// Bus 1 is always available; the others once bought.
bool bus_unlocked(int bus);
// The stored "Lock"/"Unlock" as is; "" for a bus without a key (bus 1, or no such bus).
std::string bus_lock_state(int bus);
// Graphics quality as stored: 0 low, anything else high.
int quality();
bool quality_is_high();
// Anything but exactly "On" is off.
bool music_on();
std::string music();
// Volume, 1.0 full.
float sound_slider();
// The ghost of the level's best run while playing: on unless set off.
bool ghost_on();
// Consent to personalised ads: -1 not answered, 1 agreed, 0 declined.
int gdpr_policy();
bool has_gdpr_policy();
// Non-personalised ads flag for the ad requests: "0" only when the player agreed.
std::string npa();

// --- first run: each writes its owner's keys when absent, and never overwrites ---
void init_ads_first_run();
void init_menu_sound_first_run();
// True when it wrote the default (a fresh install), so the caller can pick a quality for the machine.
bool init_quality_first_run();
void init_showroom_first_run();
void init_level_selection_first_run();

// --- changes ---
struct LevelResult {
  int level_bonus = 0;  // 100 per level number
  int time_bonus = 0;   // 2 per second left, truncated
  int cash_after = 0;
  bool advanced = false;  // moved on to the next level (false after the last one)
  bool saved = true;      // false when the store could not take it: then nothing of it was kept
};
// Credits the bonuses for finishing the current level and moves on to the next, unlocking it.
LevelResult complete_level(float remaining_seconds);
// Makes `level` current, unlocking up to it. Out-of-range levels are ignored with a warning.
void choose_level(int level);

int bus_price(int bus);
// Unlocks `bus` and pays for it. False, with nothing stored, when the cash does not cover it, when
// it is already unlocked, for bus 1 and buses that do not exist, or when the store could not save it.
bool buy_bus(int bus);
// Out-of-range buses are ignored with a warning.
void choose_bus(int bus);

// The quality dropdown's entry: 0 low, any other high.
void save_quality(int dropdown_entry);
// Returns whether music is on afterwards.
bool toggle_music();
void set_sound_slider(float volume);
void set_gdpr(bool agreed);
// Returns whether the ghost is on afterwards.
bool toggle_ghost();

}  // namespace progress
