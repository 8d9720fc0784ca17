#pragma once
// What the two kinds of stop zone share: the direction test, the wrong-way message, the wheel count and
// the parking bar.

#include <string_view>

namespace bl {
class Object;
class World;
}  // namespace bl

namespace busline {

// The bus faces the zone's way: the dot product of the two forward axes is above 0.
bool faces_same_way(const bl::Object& zone, const bl::Object& bus);
// "Wrong Parking" on the message line.
void show_wrong_parking();
void hide_wrong_parking();
// Counts a wheel collider once per arming; returns whether it was one.
bool count_wheel(bool& fl, bool& fr, bool& bl, bool& br, int& counter, std::string_view tag);
// A wheel left: its flag cleared, the progress lost, the bar hidden.
void uncount_wheel(bool& fl, bool& fr, bool& bl, bool& br, int& counter, float& progress,
                   std::string_view tag);
// One frame of the bar; returns true when the parking is complete. Counted per frame, but not while the
// game is paused: a parking must not complete behind the pause panel.
bool fill_bar(const bl::World& world, float& progress);
void hide_bar();
// A parking is complete: the door and speed-up buttons come up.
void show_stop_buttons();

}  // namespace busline
