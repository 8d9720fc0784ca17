/*
 * Keeps a test panel in the running scene while it is switched on. set_shown records the wish, and
 * a system run once a frame builds the panel whenever none is alive. The script command reaches
 * the app's panel through a global pointer.
 */
#include "app/ad_test_panel.h"

#include "platform/core/handle.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"
#include "platform/script/script_runner.h"

namespace busline {

struct AdTestPanel::State {
  // Held by reference, so the world must outlive the AdTestPanel.
  bl::World& world;
  std::filesystem::path file;
  bool shown = false;
  bool failed = false;  // a broken panel file is reported once, not every frame
  // Empty means no live panel, which is the cue for frame() to build one.
  bl::Handle<bl::Object> panel;
  int system = 0;

  State(bl::World& w, std::filesystem::path f) : world(w), file(std::move(f)) {}

  void frame() {
    if (!shown || failed || panel) return;
    bl::Result<bl::SceneRoots> build = bl::load_scene_file(file);
    if (!build.ok()) {
      bl::log::error("The ad test panel was not shown: {}", build.error().message());
      failed = true;
      return;
    }
    for (auto& root : build.value()) panel = world.adopt(std::move(root)).handle();
  }
};

AdTestPanel::AdTestPanel(bl::World& world, std::filesystem::path file)
    : state_(std::make_unique<State>(world, std::move(file))) {
  // Checked once a frame, so a scene switch gets its own panel at the start of its first frame.
  state_->system = world.add_system(bl::SystemPhase::PlatformEvents, [s = state_.get()] { s->frame(); });
}

// This body runs before state_ is freed, so the system goes before the State its lambda points at.
AdTestPanel::~AdTestPanel() {
  state_->world.remove_system(state_->system);
}

// Switching on just sets the flag and leaves the building to frame(); switching off removes the
// panel at once.
void AdTestPanel::set_shown(bool shown) {
  state_->shown = shown;
  if (!shown) {
    if (bl::Object* p = state_->panel.get()) state_->world.destroy(*p);
    state_->panel.reset();
  }
}

bool AdTestPanel::shown() const {
  return state_->shown;
}

namespace {
// Not owned: it must be set back to nullptr before the panel it points at is destroyed.
AdTestPanel* g_panel = nullptr;
}

AdTestPanel* ad_test_panel() {
  return g_panel;
}
void set_ad_test_panel(AdTestPanel* panel) {
  g_panel = panel;
}

void register_ad_test_panel_command() {
  bl::script::add_command("ad-test-panel", [](bl::script::ScriptContext&, bl::script::Args& args) {
    const std::string word = args.take("on or off").text;
    if (word != "on" && word != "off")
      throw bl::script::ScriptError("ad-test-panel takes on or off, got " + word);
    // Looked up when the command runs, so the command may be registered before the panel exists.
    AdTestPanel* panel = ad_test_panel();
    if (!panel) throw bl::script::ScriptError("this run has no ad test panel");
    panel->set_shown(word == "on");
  });
}

}  // namespace busline
