#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/clip_synth.h"
#include "platform/core/log.h"

namespace bl::audio {

namespace {

// A gain gets from one value to another in about 10 ms: quick enough to follow the engine each frame,
// slow enough that a stop or a jump in volume is not a click.
constexpr float kGainStep = 1.0f / (0.010f * kSynthRate);
// The limiter lets go over about 150 ms once the mix is quiet again.
const float kLimiterRelease = 1.0f - std::exp(-1.0f / (0.150f * kSynthRate));

// 0..1; anything not a number is silence.
float unit(float v) {
  return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

}  // namespace

Mixer::Mixer() = default;

Mixer::~Mixer() {
  ahead_stop_.store(true);
  if (ahead_.joinable()) ahead_.join();
}

void Mixer::prepare_in_background(std::vector<std::string> clips) {
  ahead_list_.insert(clips.begin(), clips.end());
  ahead_ = std::thread([this, clips = std::move(clips)] {
    for (const std::string& name : clips) {
      if (ahead_stop_.load()) return;
      {
        std::lock_guard lock(ahead_mutex_);
        if (!ahead_claimed_.insert(name).second) continue;
      }
      std::vector<float> samples = synthesize_clip(name).samples;
      std::lock_guard lock(ahead_mutex_);
      ahead_made_clips_.emplace(name, std::move(samples));
      ahead_made_.notify_all();
    }
  });
}

bool Mixer::take_made_ahead(const std::string& name, std::vector<float>& out) const {
  if (!ahead_.joinable()) return false;
  std::unique_lock lock(ahead_mutex_);
  if (!ahead_claimed_.contains(name)) return false;
  ahead_made_.wait(lock, [&] { return ahead_made_clips_.contains(name); });
  auto it = ahead_made_clips_.find(name);
  out = std::move(it->second);
  ahead_made_clips_.erase(it);
  return true;
}

const std::vector<float>& Mixer::clip(const std::string& name) {
  auto it = clips_.find(name);
  if (it != clips_.end()) return it->second;
  std::vector<float> samples;
  if (take_made_ahead(name, samples)) return clips_.emplace(name, std::move(samples)).first->second;
  if (ahead_.joinable()) {
    std::lock_guard lock(ahead_mutex_);
    ahead_claimed_.insert(name);  // made here: the background thread passes it by
  }
  if (!is_known_clip(name)) log::warning("No sound is made for the clip \"{}\"; it plays a tone", name);
  return clips_.emplace(name, synthesize_clip(name).samples).first->second;
}

void Mixer::prepare(const std::string& name) {
  clip(name);
}

void Mixer::play(AudioSourceId source, const std::string& name, float volume, bool loop) {
  const std::vector<float>* c = &clip(name);
  std::lock_guard lock(mutex_);
  Voice v;
  v.clip = c;
  v.volume = unit(volume);
  v.target = v.volume * listener_;
  v.gain = v.target;  // a clip's own edges fade it in
  v.loop = loop;
  auto it = voices_.find(source);
  if (it != voices_.end()) v.pitch = it->second.pitch;
  voices_[source] = v;
}

void Mixer::stop(AudioSourceId source) {
  std::lock_guard lock(mutex_);
  auto it = voices_.find(source);
  if (it == voices_.end()) return;
  it->second.stopping = true;
  it->second.target = 0;
}

void Mixer::set_listener_volume(float volume) {
  std::lock_guard lock(mutex_);
  listener_ = unit(volume);
  for (auto& [id, v] : voices_)
    if (!v.stopping) v.target = v.volume * listener_;
}

void Mixer::set_voice(AudioSourceId source, float volume, float pitch) {
  std::lock_guard lock(mutex_);
  auto it = voices_.find(source);
  if (it == voices_.end() || it->second.stopping) return;
  Voice& v = it->second;
  v.volume = unit(volume);
  v.target = v.volume * listener_;
  v.pitch = std::isfinite(pitch) ? std::clamp(pitch, 0.1f, 4.0f) : 1.0f;
}

float Mixer::clip_length(const std::string& name) const {
  auto it = clips_.find(name);
  if (it != clips_.end()) return static_cast<float>(it->second.size()) / kSynthRate;
  if (ahead_.joinable()) {
    // One the background thread is to make has its length as soon as it is made.
    std::unique_lock lock(ahead_mutex_);
    auto made = [&] { return ahead_made_clips_.find(name); };
    ahead_made_.wait(lock, [&] { return made() != ahead_made_clips_.end() || !ahead_list_.contains(name); });
    if (auto m = made(); m != ahead_made_clips_.end())
      return static_cast<float>(m->second.size()) / kSynthRate;
  }
  return 1.0f;
}

std::size_t Mixer::voice_count() {
  std::lock_guard lock(mutex_);
  return voices_.size();
}

float Mixer::limiter_gain() {
  std::lock_guard lock(mutex_);
  return limiter_;
}

std::vector<float> Mixer::mix(std::size_t n) {
  std::vector<float> out(n);
  mix(out.data(), n);
  return out;
}

void Mixer::mix(float* out, std::size_t n) {
  std::fill(out, out + n, 0.0f);
  std::lock_guard lock(mutex_);
  for (auto it = voices_.begin(); it != voices_.end();) {
    Voice& v = it->second;
    const std::vector<float>& c = *v.clip;
    const double size = static_cast<double>(c.size());
    bool ended = c.empty();
    for (std::size_t i = 0; i < n && !ended; ++i) {
      if (v.position >= size) {
        if (!v.loop) {
          ended = true;
          break;
        }
        v.position -= size;
      }
      // Linear interpolation between the two nearest samples; a loop wraps to its start.
      const std::size_t at = static_cast<std::size_t>(v.position);
      const float frac = static_cast<float>(v.position - static_cast<double>(at));
      const float next = at + 1 < c.size() ? c[at + 1] : (v.loop ? c[0] : 0.0f);
      const float sample = c[at] + (next - c[at]) * frac;
      if (v.gain < v.target)
        v.gain = std::min(v.target, v.gain + kGainStep);
      else if (v.gain > v.target)
        v.gain = std::max(v.target, v.gain - kGainStep);
      out[i] += sample * v.gain;
      v.position += v.pitch;
      if ((v.stopping && v.gain <= 0) || (!v.loop && v.position >= size)) ended = true;
    }
    if (ended)
      it = voices_.erase(it);
    else
      ++it;
  }
  // The limiter: a sample that would pass the ceiling brings the gain down to fit it at once, so none
  // ever does; the gain comes back up smoothly, never past what the sample in hand allows.
  for (std::size_t i = 0; i < n; ++i) {
    out[i] *= kMixHeadroom;
    const float level = std::fabs(out[i]);
    const float allowed = level > kMixCeiling ? kMixCeiling / level : 1.0f;
    if (allowed < limiter_)
      limiter_ = allowed;
    else
      limiter_ += (allowed - limiter_) * kLimiterRelease;
    out[i] *= limiter_;
  }
}

}  // namespace bl::audio
