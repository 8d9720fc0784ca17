// The widgets' pieces in a real GL context: each kind of box drawn by its own program and queued with the
// others must still look as asked and land in the order asked, whatever program draws it.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <tuple>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/data/type_registry.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/panel.h"
#include "platform/ui/rect_layout.h"
#include "platform/ui/ui_types.h"
#include "render/front_end.h"
#include "render/gl_program.h"
#include "render/ui_renderer.h"

namespace bl::render {
namespace {

// Opens a real window with a GL context for each test, draws widgets into its back buffer and
// reads single pixels back to compare with expected colours. The first test calls the renderer's
// box, frame and triangle calls directly at fixed pixel places. The second builds a small world of
// widgets and has the renderer draw it whole. Both clear to opaque black first, since black is
// what their probes expect wherever nothing was drawn.
class UiRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The drivers must be chosen before the window opens; with no display, SDL renders offscreen.
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    log::set_echo(false);
    auto opened = FrontEnd::open({});
    // A skip here returns from SetUp and the test body does not run, but TearDown still does, so
    // both pointers may be null there.
    if (!opened.ok()) GTEST_SKIP() << "no window can be made here: " << opened.error().what;
    window_ = std::move(opened).value();
    std::tie(w_, h_) = window_->size();
    ui_ = std::make_unique<UiRenderer>();
  }
  void TearDown() override {
    // The renderer goes before the window, so anything it holds in GL is let go while the context
    // still exists.
    ui_.reset();
    window_.reset();
  }
  void clear() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w_, h_);
    // glClear obeys the scissor box, so one left on by an earlier draw would keep old pixels
    // outside it.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  // The pixel at (x, y) from the top left, 0..255 each.
  std::array<int, 3> at(int x, int y) {
    glFinish();
    glReadBuffer(GL_BACK);
    unsigned char p[4] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL counts rows from the bottom, so y is flipped: in a window 720 high, row 130 from the top
    // is GL row 589.
    glReadPixels(x, h_ - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2]};
  }

  std::unique_ptr<FrontEnd> window_;
  std::unique_ptr<UiRenderer> ui_;
  int w_ = 0, h_ = 0;
};

// The tolerance is per channel and absorbs rounding in blending: a wanted 128 accepts 122 to 134.
bool near(std::array<int, 3> got, std::array<int, 3> want, int tolerance = 6) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(got[i] - want[i]) > tolerance) return false;
  return true;
}

::testing::AssertionResult looks(std::array<int, 3> got, std::array<int, 3> want) {
  if (near(got, want)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << got[0] << "," << got[1] << "," << got[2] << " want "
                                       << want[0] << "," << want[1] << "," << want[2];
}

TEST_F(UiRendererTest, EachKindOfBoxCoversWhatItShould) {
  const std::array<int, 3> black{0, 0, 0}, white{255, 255, 255}, red{255, 0, 0}, green{0, 255, 0};
  struct Probe {
    int x, y;
    std::array<int, 3> colour;
  };
  struct Case {
    const char* what;
    void (*draw)(UiRenderer&);
    std::vector<Probe> probes;
  };
  const Case cases[] = {
      {"an opaque square box with a border: the border inside its edge, the box within",
       [](UiRenderer& ui) {
         // The box spans x 100 to 180 and y 100 to 160. Its border of 6 leaves green from 106 to
         // 174 across, so 102 and 177 are red while 96 is outside.
         ui.fill({100, 100, 80, 60}, {0, 1, 0}, 1, 0, 6, {1, 0, 0});
       },
       {{140, 130, green},
        {102, 130, red},
        {140, 102, red},
        {177, 157, red},
        {96, 130, black},
        {140, 163, black}}},
      {"a square frame leaves its inside as it was",
       [](UiRenderer& ui) {
         ui.frame({100, 100, 80, 60}, 6, {1, 1, 1}, 1);
       },
       {{140, 130, black}, {102, 130, white}, {177, 130, white}, {140, 102, white}, {140, 157, white}}},
      {"a see-through box lets half through",
       [](UiRenderer& ui) {
         ui.fill({100, 100, 80, 60}, {1, 1, 1}, 0.5f);
       },
       {{140, 130, {128, 128, 128}}, {96, 130, black}}},
      {"a rounded box leaves its corners",
       [](UiRenderer& ui) {
         // With radius 20 the top left arc is centred on (120, 120). The probe at (102, 102) is
         // about 25 away and so stays black, while (140, 102) lies on the straight part of the top
         // edge.
         ui.fill({100, 100, 80, 60}, {1, 1, 1}, 1, 20);
       },
       {{102, 102, black}, {177, 157, black}, {140, 130, white}, {140, 102, white}}},
      {"a see-through box with a border keeps its border opaque where it is",
       [](UiRenderer& ui) {
         // The border blends once over the black, giving 128, 0, 0. Were the white box also drawn
         // beneath it, green and blue would come out near 64 and fail.
         ui.fill({100, 100, 80, 60}, {1, 1, 1}, 0.5f, 0, 6, {1, 0, 0});
       },
       {{140, 130, {128, 128, 128}}, {102, 130, {128, 0, 0}}}},
      {"a triangle pointing up is empty in its top corners",
       [](UiRenderer& ui) {
         ui.triangle({100, 100, 80, 60}, 0, {1, 1, 1}, 1);
       },
       {{104, 104, black}, {176, 104, black}, {140, 150, white}}},
      {"the latest piece wins, whichever program draws each",
       [](UiRenderer& ui) {
         ui.fill({100, 100, 80, 60}, {1, 0, 0}, 1, 10);
         ui.fill({120, 120, 40, 20}, {0, 1, 0}, 1);
         // The triangle ends at y 120, where the green box starts, so (140, 117) tests it against
         // the rounded red box alone.
         ui.triangle({130, 100, 20, 20}, 0, {1, 1, 1}, 1);
       },
       {{140, 130, green}, {140, 117, white}, {105, 150, red}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear();
    ui_->begin(w_, h_);
    c.draw(*ui_);
    for (const Probe& p : c.probes) EXPECT_TRUE(looks(at(p.x, p.y), p.colour)) << "at " << p.x << "," << p.y;
  }
}

// A canvas's widgets go through one queue: a round sprite, a panel over its middle and a bar half filled
// along its length must come out in that order, the bar cut at its fill.
TEST_F(UiRendererTest, AWorldsWidgetsAreDrawnInTheirOrderAndABarStopsAtItsFill) {
  register_ui_types(type_registry());
  World world;
  Object& root = world.create_object("Canvas");
  root.add_component<Canvas>();
  auto widget = [&](const char* name, Vec3 lo, Vec3 hi) -> Object& {
    Object& o = world.create_object(name, &root);
    RectLayout& layout = o.add_component<RectLayout>();
    layout.anchorMin = lo, layout.anchorMax = hi;
    return o;
  };
  // Anchors from the top left, as fractions of the screen.
  widget("Stop", {0.1f, 0.5f, 0}, {0.3f, 0.9f, 0}).add_component<Image>().sprite = "stop";
  // This panel lies wholly inside the sprite's rectangle, so the pixel at their shared centre
  // shows which was drawn last.
  Panel& middle = widget("Middle", {0.18f, 0.65f, 0}, {0.22f, 0.75f, 0}).add_component<Panel>();
  middle.color = {1, 1, 1};
  middle.alpha = 1;
  Image& bar = widget("Bar", {0.5f, 0.1f, 0}, {0.9f, 0.2f, 0}).add_component<Image>();
  bar.sprite = "bar_fill";
  bar.fillMethod = FillMethod::Horizontal;
  // The bar runs from 0.5 to 0.9 of the width, so half filled it ends at 0.7: the probe at 0.6 is
  // filled and the one at 0.8 is not.
  bar.set_fill_amount(0.5f);
  world.step_frames(1);

  clear();
  ui_->draw(world, w_, h_, UiState{});
  auto px = [&](float fx, float fy) {
    return at(static_cast<int>(fx * static_cast<float>(w_)), static_cast<int>(fy * static_cast<float>(h_)));
  };
  // The second probe, at 0.82 down, is below the panel's end at 0.75 but still on the sprite,
  // which ends at 0.9.
  const std::array<int, 3> middle_colour = px(0.2f, 0.7f), stop_colour = px(0.2f, 0.82f);
  EXPECT_TRUE(looks(middle_colour, {255, 255, 255})) << "the panel drawn after the sprite is on top";
  EXPECT_GT(stop_colour[0], 150);
  EXPECT_LT(stop_colour[1], 100);
  const std::array<int, 3> filled = px(0.6f, 0.15f), beyond = px(0.8f, 0.15f);
  EXPECT_GT(filled[1], 100) << "the filled half shows";
  EXPECT_TRUE(looks(beyond, {0, 0, 0})) << "the bar stops at its fill";
}

}  // namespace
}  // namespace bl::render
