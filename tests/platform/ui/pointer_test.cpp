/*
 * Follows pointer events given as screen points to the buttons that receive them. pointer_event
 * only queues; world.step delivers the queue in order, and each button writes its own label and
 * event into the shared probe log. A press picks its target by position, whereas a release goes to
 * whatever is held, wherever the pointer then is.
 */
#include <gmock/gmock.h>

#include "platform/ui/button.h"
#include "platform/ui/panel.h"
#include "platform/ui/pointer.h"
#include "platform/ui/text.h"
#include "ui_test_support.h"

namespace bl::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class PointerRouting : public UiTest {
 protected:
  Button& button_with(Rect box, const char* label) {
    Button& b = widget<Button>(world, root, label, box);
    // Each call is logged with the label in front, such as "string left down", so one list tells
    // the two buttons apart.
    for (auto [events, step] :
         {std::pair{&b.onPointerDown, "down"}, {&b.onPointerUp, "up"}, {&b.onClick, "click"}})
      events->bindings = {call_probe(probe.object(), "TakeString", std::string(label) + " " + step)};
    return b;
  }

  // Declared before the buttons because button_with uses it while they are being initialised, and
  // members are initialised in the order they are declared.
  Object& root = canvas(world, "Canvas");
  Button& left = button_with({0, 0, 100, 100}, "left");
  Button& right = button_with({200, 0, 100, 100}, "right");
};

TEST_F(PointerRouting, QueuedUntilTheNextFrameAndTheUpGoesWhereTheDownWent) {
  pointer_event(world, 50, 50, true);
  EXPECT_THAT(probe.calls, IsEmpty());
  world.step();
  EXPECT_THAT(probe.calls, ElementsAre("string left down"));
  EXPECT_TRUE(left.held());

  // Slid off onto the other button: the held one is let go and clicks; the other hears nothing.
  pointer_event(world, 250, 50, false);
  world.step();
  EXPECT_THAT(probe.calls, ElementsAre("string left down", "string left up", "string left click"));
  EXPECT_FALSE(right.held());
}

TEST_F(PointerRouting, ALabelInsideAButtonPassesThePressToIt) {
  widget<Text>(world, right.object(), "Caption", {10, 10, 80, 30});
  // The text lies on top at this point, yet the target is the button above it in the hierarchy.
  EXPECT_EQ(pointer_target(world, 220, 20), &right.object());
  pointer_event(world, 220, 20, true);
  pointer_event(world, 220, 20, false);
  world.step();
  EXPECT_THAT(probe.calls, ElementsAre("string right down", "string right up", "string right click"));
}

TEST_F(PointerRouting, APanelOverAButtonTakesThePressAndNothingIsSent) {
  widget<Panel>(world, root, "Dialog", {0, 0, 150, 150});
  // The panel stops the pointer and has no button among its parents, so there is no target, and
  // the left button beneath is not tried instead.
  EXPECT_EQ(pointer_target(world, 50, 50), nullptr);
  pointer_event(world, 50, 50, true);
  pointer_event(world, 250, 50, false);
  world.step();
  EXPECT_THAT(probe.calls, IsEmpty());
}

TEST_F(PointerRouting, ADownWhileOneIsHeldLetsTheHeldOneGoFirst) {
  pointer_event(world, 50, 50, true);
  pointer_event(world, 250, 50, true);
  // Nothing lies at this point, but the up still reaches the right button because that is the one
  // held by then.
  pointer_event(world, 600, 600, false);
  world.step();
  EXPECT_THAT(probe.calls, ElementsAre("string left down", "string left up", "string left click",
                                       "string right down", "string right up", "string right click"));
}

}  // namespace
}  // namespace bl::test
