#pragma once
// The one listener: a global volume over every source.

namespace bl::audio {

float listener_volume();                 // 0..1, 1 until set
void set_listener_volume(float volume);  // clamped to 0..1; NaN is ignored

}  // namespace bl::audio
