#pragma once
// The ad test panel on top of every scene: when switched on, a fresh panel is built from its file into
// each scene that loads, so the panel (and anything it started) goes with the scene it was shown in.

#include <filesystem>
#include <memory>

namespace bl {
class World;
}

namespace busline {

class AdTestPanel {
 public:
  AdTestPanel(bl::World& world, std::filesystem::path file);
  ~AdTestPanel();
  AdTestPanel(const AdTestPanel&) = delete;
  AdTestPanel& operator=(const AdTestPanel&) = delete;

  // On: shown in the running scene from the next frame, and in every scene after it. Off: removed.
  void set_shown(bool shown);
  bool shown() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The app's panel, for the script command that switches it (nullptr when there is none).
AdTestPanel* ad_test_panel();
void set_ad_test_panel(AdTestPanel* panel);
void register_ad_test_panel_command();

}  // namespace busline
