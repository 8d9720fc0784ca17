#pragma once
// What the application offers the game besides the scene tree: quality level, quitting, opening a link,
// and which platform it runs on.

#include <string>
#include <string_view>
#include <vector>

namespace bl {

enum class RuntimePlatform { LinuxPlayer, LinuxEditor, WindowsEditor, OSXEditor, Android, IPhonePlayer };

std::string_view to_string(RuntimePlatform platform);

class AppServices {
 public:
  static constexpr int kQualityLevels = 4;  // 0 (lowest) to 3 (highest)

  int quality_level() const { return quality_level_; }
  // Out-of-range levels are clamped with a warning. `apply_expensive_changes` asks for changes that
  // stall a frame (anti-aliasing, shadow maps) to be made at once rather than at a quiet moment.
  void set_quality_level(int level, bool apply_expensive_changes);
  bool last_apply_expensive_changes() const { return apply_expensive_; }

  void quit() { quit_requested_ = true; }
  bool quit_requested() const { return quit_requested_; }

  // Opens an http or https link in the system's browser, without a shell. Headless, the link is only
  // recorded. Anything else is refused with a warning. Returns whether it was accepted.
  bool open_url(std::string_view url);
  const std::vector<std::string>& opened_urls() const { return opened_urls_; }

  RuntimePlatform platform() const { return platform_; }
  void set_platform(RuntimePlatform platform) { platform_ = platform; }
  bool is_editor() const;

  // Whether the window has the player's attention (focused and not minimised); always true headless.
  bool focused() const { return focused_; }
  void set_focused(bool focused) { focused_ = focused; }

  bool headless() const { return headless_; }
  void set_headless(bool headless) { headless_ = headless; }

 private:
  int quality_level_ = kQualityLevels - 1;
  bool apply_expensive_ = false;
  bool quit_requested_ = false;
  bool headless_ = true;
  bool focused_ = true;
  RuntimePlatform platform_ = RuntimePlatform::LinuxPlayer;
  std::vector<std::string> opened_urls_;
};

// Accepts http:// and https:// links with a host and no spaces, control characters or bidirectional
// controls.
bool is_openable_url(std::string_view url);

}  // namespace bl
