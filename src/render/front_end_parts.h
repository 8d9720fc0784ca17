#pragma once
// What the window's backends (front_end.cpp, web/web_front_end.cpp) share with front_end_shared.cpp.

#include <chrono>

namespace bl::render {

class FrontEnd;

float seconds_between(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b);
// A closing window is no longer the one screenshots are taken from.
void forget_screenshot_source(const FrontEnd* front_end);

}  // namespace bl::render
