#pragma once
// Component types the data tests load: every field kind, an enumeration, a component reference, lists and
// calls with arguments.

#include <string>
#include <vector>

#include "platform/data/type_registry.h"

namespace bl::test {

enum class Mood { Calm, Busy, Late };
inline std::vector<std::string> enum_names(Mood) { return {"Calm", "Busy", "Late"}; }

class Horn : public Component {
 public:
  float volume = 1;
  int presses = 0;
  std::string said;
  void Play() { ++presses; }
  void Press(int times) { presses += times; }
  void SetVolume(float v) { volume = v; }
  void Say(std::string words) { said = std::move(words); }
};

class Door : public Component {
 public:
  bool open = false;
  int seats = 0;
  float speed = 0;
  std::string label;
  Mood mood = Mood::Calm;
  Vec3 hinge;
  Handle<Object> frame;
  Handle<Horn> horn;
  std::vector<int> codes;
  std::vector<Handle<Object>> stops;
  EventList on_open;
};

// Records what its fields held when its creation step ran.
class Probe : public Component {
 public:
  float volume = 0;
  float seen_at_create = -1;
  void on_create() override { seen_at_create = volume; }
};

// Data cannot make it: it has no default constructor.
class Fixed : public Component {
 public:
  explicit Fixed(int) {}
};

inline void register_test_types() {
  static const bool once = [] {
    TypeRegistry& r = type_registry();
    r.add<Horn>("Horn")
        .field("volume", &Horn::volume)
        .field("presses", &Horn::presses)
        .operation("Play", &Horn::Play)
        .operation("Press", &Horn::Press)
        .operation("SetVolume", &Horn::SetVolume)
        .operation("Say", &Horn::Say);
    r.add<Door>("Door")
        .field("open", &Door::open)
        .field("seats", &Door::seats)
        .field("speed", &Door::speed)
        .field("label", &Door::label)
        .field("mood", &Door::mood)
        .field("hinge", &Door::hinge)
        .field("frame", &Door::frame)
        .field("horn", &Door::horn)
        .field("codes", &Door::codes)
        .field("stops", &Door::stops)
        .field("on_open", &Door::on_open);
    r.add<Probe>("Probe").field("volume", &Probe::volume);
    r.add<Fixed>("Fixed");
    return true;
  }();
  (void)once;
}

}  // namespace bl::test
