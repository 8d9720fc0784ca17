#pragma once
// Component types the data tests load: every field kind, an enumeration, a component reference, lists and
// calls with arguments.

#include <string>
#include <utility>
#include <vector>

#include "platform/data/type_registry.h"

namespace bl::test {

enum class Mood { Calm, Busy, Late };
inline std::vector<std::string> enum_names(Mood) {
  return {"Calm", "Busy", "Late"};
}

class Horn : public Component {
 public:
  float volume = 1;
  int presses = 0;
  std::string said;
  void Play() { ++presses; }
  void Press(int times) { presses += times; }
  void SetVolume(float v) { volume = v; }
  void Say(std::string words) { said = std::move(words); }
  // Two arguments, and a reference to an object.
  void Tune(const std::string& note, float pitch) {
    said = note;
    volume = pitch;
  }
  Handle<Object> aimed;
  void Aim(Object* at) { aimed = at ? at->handle() : Handle<Object>(); }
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
  Quat tilt;                       // shown as Euler angles
  std::pair<float, float> span{};  // shown as a list of exactly two numbers
};

inline FieldType pair_of_numbers() {
  FieldType number;
  number.kind = FieldKind::Float;
  FieldType t;
  t.kind = FieldKind::List;
  t.element = std::make_shared<const FieldType>(number);
  t.list_size = 2;
  return t;
}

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
        .operation("Say", &Horn::Say)
        .operation("Tune", &Horn::Tune)
        .operation("Aim", &Horn::Aim);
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
        .field("on_open", &Door::on_open)
        .field("tilt", &Door::tilt)
        .field(
            "span", &Door::span, pair_of_numbers(),
            [](const std::pair<float, float>& p) {
              return Value(ValueList{p.first, p.second});
            },
            [](const Value& v) {
              const ValueList& l = v.as<ValueList>();
              return std::pair<float, float>{l[0].as<float>(), l[1].as<float>()};
            });
    r.add<Probe>("Probe").field("volume", &Probe::volume);
    r.add<Fixed>("Fixed");
    return true;
  }();
  (void)once;
}

}  // namespace bl::test
