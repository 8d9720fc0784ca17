/*
 * Checks which object a screen point lands on, and whether something else blocks the centre of a
 * widget. The HitTest cases change one influence at a time: canvas sort order, place in the
 * hierarchy, the shown, enabled and blocking flags, and the screen size that turns pixels into
 * layout units. The Cover cases place one image relative to a button and ask for the blocker at
 * the button's centre. Widgets are built directly on the test world and queried without stepping
 * it, so a changed flag or order must show in the very next query.
 */
#include <gmock/gmock.h>

#include "platform/ui/button.h"
#include "platform/ui/hit_test.h"
#include "platform/ui/image.h"
#include "platform/ui/panel.h"
#include "platform/ui/text.h"
#include "ui_test_support.h"

namespace bl::test {
namespace {

constexpr Rect kFull{0, 0, 1280, 720};

using HitTest = UiTest;

TEST_F(HitTest, HigherSortOrderIsOnTopAndTiesGoByHierarchy) {
  Object& first = canvas(world, "First", 1);
  Object& second = canvas(world, "Second", 0);
  Panel& a = widget<Panel>(world, first, "A", kFull);
  Panel& b = widget<Panel>(world, second, "B", kFull);

  // The canvas of A has order 1 and that of B order 0, so A wins although B's canvas was created
  // later.
  EXPECT_EQ(hit_test(world, 10, 10), &a.object());
  second.get_component<Canvas>()->sortOrder = 2;
  EXPECT_EQ(hit_test(world, 10, 10), &b.object());
  // Equal orders: the later canvas in the hierarchy draws on top.
  second.get_component<Canvas>()->sortOrder = 1;
  EXPECT_EQ(hit_test(world, 10, 10), &b.object());
  // Back to the roots, now after the other.
  first.set_parent(&world.create_object("Holder"));
  first.set_parent(nullptr);
  EXPECT_EQ(hit_test(world, 10, 10), &a.object());
}

TEST_F(HitTest, LaterInTheHierarchyIsOnTopAndChildrenOverParents) {
  Object& root = canvas(world, "Canvas");
  Panel& back = widget<Panel>(world, root, "Back", {0, 0, 400, 400});
  Button& button = widget<Button>(world, back.object(), "Button", {50, 50, 100, 100});
  Panel& front = widget<Panel>(world, root, "Front", {300, 0, 400, 400});

  EXPECT_EQ(hit_test(world, 10, 10), &back.object());
  EXPECT_EQ(hit_test(world, 60, 60), &button.object());
  // Both panels contain this point: Back spans x from 0 to 400 and Front from 300 to 700. Front is
  // the later sibling, so it wins.
  EXPECT_EQ(hit_test(world, 350, 10), &front.object());
  EXPECT_EQ(hit_test(world, 800, 600), nullptr);
  // The right and bottom edges belong to the neighbour, not to the box.
  EXPECT_EQ(hit_test(world, 150, 60), &back.object());
}

TEST_F(HitTest, OnlyShownBlockingWidgetsStopThePointer) {
  Object& root = canvas(world, "Canvas");
  Button& button = widget<Button>(world, root, "Button", {0, 0, 200, 200});
  // The overlay has no layout or widget of its own. It comes after the button under the canvas,
  // which puts the panel inside it on top of the button.
  Object& overlay = world.create_object("Overlay", &root);
  Panel& panel = widget<Panel>(world, overlay, "Panel", {0, 0, 200, 200});
  EXPECT_EQ(hit_test(world, 100, 100), &panel.object());

  // Each way of taking the panel out of play is tried alone and undone before the next: the object
  // inactive, its parent inactive, the component disabled, and finally the blocking flag cleared.
  // Each time the pointer must fall through to the button. The flag stays cleared, so the label
  // added next is the only thing in the overlay that can block.
  panel.object().set_active(false);
  EXPECT_EQ(hit_test(world, 100, 100), &button.object());
  panel.object().set_active(true);
  overlay.set_active(false);
  EXPECT_EQ(hit_test(world, 100, 100), &button.object());
  overlay.set_active(true);
  panel.set_enabled(false);
  EXPECT_EQ(hit_test(world, 100, 100), &button.object());
  panel.set_enabled(true);
  panel.blocksPointer = false;
  EXPECT_EQ(hit_test(world, 100, 100), &button.object());

  // Text blocks unless told otherwise; an object with a layout alone never does.
  Text& label = widget<Text>(world, overlay, "Label", {0, 0, 200, 200});
  EXPECT_EQ(hit_test(world, 100, 100), &label.object());
  label.blocksPointer = false;
  // Added after the label, so it would be the topmost hit if a bare layout could block.
  pin(world.create_object("Spacer", &overlay), {0, 0, 200, 200});
  EXPECT_EQ(hit_test(world, 100, 100), &button.object());

  // A switched-off canvas hides everything on it.
  root.get_component<Canvas>()->set_enabled(false);
  EXPECT_EQ(hit_test(world, 100, 100), nullptr);
}

TEST_F(HitTest, PointsAreScreenPixels) {
  Object& root = canvas(world, "Canvas");
  Button& button = widget<Button>(world, root, "Button", {100, 100, 200, 100});
  // 1920x1080 shows the 1280x720 layout one and a half times as big.
  EXPECT_EQ(hit_test(world, 160, 160, 1920, 1080), &button.object());
  // On this screen 140 pixels is about 93 layout units, just short of the button's edge at 100,
  // while the 160 tested above is about 107 and falls inside.
  EXPECT_EQ(hit_test(world, 140, 140, 1920, 1080), nullptr);

  auto& r = *button.object().get_component<RectLayout>();
  // Pins the box to the right edge, 100 units wide. On a 960 wide screen it spans x from 860 to
  // 960 and contains 900; on a 1280 wide screen it spans 1180 to 1280 and does not.
  r.anchorMin = r.anchorMax = {1, 0, 0};
  r.offsetMin = {-100, 0, 0};
  r.offsetMax = {0, 100, 0};
  EXPECT_EQ(hit_test(world, 900, 50, 960, 720), &button.object());
  EXPECT_EQ(hit_test(world, 900, 50, 1280, 720), nullptr);
}

// Something placed relative to a button at (100, 100, 200, 100), whose centre is (200, 150).
enum class Place { AboveSibling, BelowSibling, InsideButton, ParentOfButton, HigherCanvas, LowerCanvas };

struct CoverCase {
  const char* name;
  Place place;
  // Given in layout coordinates of the whole canvas, also for the case where the image becomes a
  // child of the button.
  Rect box;
  bool blocks;
  bool shown;
  // Expected result for both queries: the blocker must be the other image when true and null when
  // false.
  bool covered;
};
void PrintTo(const CoverCase& c, std::ostream* os) {
  *os << c.name;
}

class Cover : public UiTest, public ::testing::WithParamInterface<CoverCase> {};

TEST_P(Cover, ButtonIsCoveredOnlyByWhatIsShownAboveItsCentre) {
  const CoverCase& c = GetParam();
  Object& root = canvas(world, "Canvas", 1);
  Object& holder = world.create_object("Holder", &root);
  auto other_under = [&](Object& parent, Rect box) -> Image& {
    return widget<Image>(world, parent, "Other", box);
  };
  Image* other = nullptr;
  // Creation order decides what is on top among siblings, so an image meant to lie beneath has to
  // exist before the button. One meant as the button's parent must exist before it as well.
  if (c.place == Place::BelowSibling || c.place == Place::ParentOfButton) other = &other_under(holder, c.box);
  // The parent image fills the whole layout from (0, 0), so the button's box lands at the same
  // coordinates as it does under the plain holder.
  Object& button_parent = c.place == Place::ParentOfButton ? other->object() : holder;
  Button& button = widget<Button>(world, button_parent, "Button", {100, 100, 200, 100});
  switch (c.place) {
    case Place::AboveSibling:
      other = &other_under(holder, c.box);
      break;
    case Place::InsideButton:
      // A child's box is measured from the button's corner at (100, 100). Taking that off turns
      // kOverCentre at (150, 120) into (50, 20), so the image still lies over the centre.
      other = &other_under(button.object(), {c.box.x - 100, c.box.y - 100, c.box.w, c.box.h});
      break;
    case Place::HigherCanvas:
      // The button's canvas has order 1, so order 2 draws over it and order 0 further down draws
      // beneath it.
      other = &other_under(canvas(world, "Popup", 2), c.box);
      break;
    case Place::LowerCanvas:
      other = &other_under(canvas(world, "Backdrop", 0), c.box);
      break;
    // The two remaining places made their image before the button, so other is set on every path
    // by the time it is used below.
    default:
      break;
  }
  other->blocksPointer = c.blocks;
  other->object().set_active(c.shown);

  Object* blocker = blocker_at_center(world, button.object());
  // Comparing the object itself, not just whether there is one, shows that the blocker found is
  // the image and not the button or its holder.
  EXPECT_EQ(blocker, c.covered ? &other->object() : nullptr);
  EXPECT_EQ(is_covered(world, button.object()), c.covered);
}

// Spans x from 150 to 250 and y from 120 to 180, so it contains the button's centre at (200, 150).
constexpr Rect kOverCentre{150, 120, 100, 60};
// Spans 90 to 120 both ways, overlapping only the button's top-left corner. A partial overlap that
// misses the centre does not count as covering.
constexpr Rect kOverCorner{90, 90, 30, 30};

INSTANTIATE_TEST_SUITE_P(
    Cases, Cover,
    ::testing::Values(CoverCase{"ShownPanelAbove", Place::AboveSibling, kOverCentre, true, true, true},
                      CoverCase{"HiddenPanelAbove", Place::AboveSibling, kOverCentre, true, false, false},
                      CoverCase{"NonBlockingImageAbove", Place::AboveSibling, kOverCentre, false, true,
                                false},
                      CoverCase{"AboveOnlyAtACorner", Place::AboveSibling, kOverCorner, true, true, false},
                      CoverCase{"PanelBeneath", Place::BelowSibling, kOverCentre, true, true, false},
                      CoverCase{"ItsOwnLabel", Place::InsideButton, kOverCentre, true, true, false},
                      CoverCase{"ItsParentsBackground", Place::ParentOfButton, kFull, true, true, false},
                      CoverCase{"PopupCanvasAbove", Place::HigherCanvas, kFull, true, true, true},
                      CoverCase{"BackdropCanvasBeneath", Place::LowerCanvas, kFull, true, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HitTest, HiddenWidgetIsNotCovered) {
  Object& root = canvas(world, "Canvas");
  Button& button = widget<Button>(world, root, "Button", {0, 0, 100, 100});
  widget<Panel>(world, root, "Over", kFull);
  EXPECT_TRUE(is_covered(world, button.object()));
  button.object().set_active(false);
  // The panel is still shown over that spot, but a widget that is not shown itself reports no
  // blocker.
  EXPECT_EQ(blocker_at_center(world, button.object()), nullptr);
}

}  // namespace
}  // namespace bl::test
