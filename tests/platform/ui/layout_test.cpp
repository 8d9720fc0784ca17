/*
 * Checks how anchors, offsets, pivots, scale and canvas reference size combine into the box of
 * each object. Table cases place one box on two screen shapes or scale it about a pivot; the
 * LayoutRules tests nest boxes, change the screen and leave the canvas out. Most expectations
 * compare rect_of, which answers in layout units, while the draw list gives the same box in screen
 * pixels. The numbers therefore differ as soon as the screen is not as high as the canvas's
 * reference height.
 */
#include "platform/ui/draw_list.h"
#include "ui_test_support.h"

namespace bl::test {
namespace {

struct Screen {
  float w, h;
};
constexpr Screen kWide{1280, 720};
// Has the same height as the wide screen, so the scale stays the same and only the layout width
// shrinks from 1280 to 960.
constexpr Screen kFourThree{960, 720};

struct AnchorCase {
  const char* name;
  // The anchors are fractions of the parent's box and the offsets are layout units added to them.
  // An edge lies at anchor times parent size plus offset.
  Vec3 anchor_min, anchor_max, offset_min, offset_max;
  Rect on_wide, on_four_three;
};
void PrintTo(const AnchorCase& c, std::ostream* os) {
  *os << c.name;
}

class Layout : public UiTest, public ::testing::WithParamInterface<AnchorCase> {};

TEST_P(Layout, AnchorsPlaceTheBoxOnBothScreens) {
  const AnchorCase& c = GetParam();
  Object& o = world.create_object("Box", &canvas(world, "Canvas"));
  auto& r = o.add_component<RectLayout>();
  r.anchorMin = c.anchor_min;
  r.anchorMax = c.anchor_max;
  r.offsetMin = c.offset_min;
  r.offsetMax = c.offset_max;
  EXPECT_EQ(rect_of(o, kWide.w, kWide.h), c.on_wide);
  EXPECT_EQ(rect_of(o, kFourThree.w, kFourThree.h), c.on_four_three);
}

// PinnedBottomRight traces as 1280 - 110 = 1170 and 720 - 60 = 660 for the near corner, and 1270
// by 710 for the far one, which gives a 100 by 50 box. On the narrower screen x becomes 960 - 110
// = 850 and the size stays. With different anchors the size follows the screen instead:
// StretchedAcrossTheTop is 1280 - 40 = 1240 wide, then 960 - 40 = 920.
INSTANTIATE_TEST_SUITE_P(
    Cases, Layout,
    ::testing::Values(
        AnchorCase{"FillsByDefault", {0, 0, 0}, {1, 1, 0}, {}, {}, {0, 0, 1280, 720}, {0, 0, 960, 720}},
        AnchorCase{"PinnedTopLeft",
                   {0, 0, 0},
                   {0, 0, 0},
                   {10, 20, 0},
                   {110, 70, 0},
                   {10, 20, 100, 50},
                   {10, 20, 100, 50}},
        AnchorCase{"PinnedBottomRight",
                   {1, 1, 0},
                   {1, 1, 0},
                   {-110, -60, 0},
                   {-10, -10, 0},
                   {1170, 660, 100, 50},
                   {850, 660, 100, 50}},
        AnchorCase{"PinnedCentre",
                   {0.5f, 0.5f, 0},
                   {0.5f, 0.5f, 0},
                   {-50, -25, 0},
                   {50, 25, 0},
                   {590, 335, 100, 50},
                   {430, 335, 100, 50}},
        AnchorCase{"StretchedAcrossTheTop",
                   {0, 0, 0},
                   {1, 0, 0},
                   {20, 0, 0},
                   {-20, 50, 0},
                   {20, 0, 1240, 50},
                   {20, 0, 920, 50}},
        AnchorCase{"RightHalf", {0.5f, 0, 0}, {1, 1, 0}, {}, {}, {640, 0, 640, 720}, {480, 0, 480, 720}}),
    [](const auto& info) { return std::string(info.param.name); });

struct PivotCase {
  const char* name;
  Vec3 pivot;
  Rect expected;
};
void PrintTo(const PivotCase& c, std::ostream* os) {
  *os << c.name;
}

using LayoutRules = UiTest;

class PivotScale : public UiTest, public ::testing::WithParamInterface<PivotCase> {};

TEST_P(PivotScale, ScaleGrowsTheBoxAboutItsPivot) {
  Object& o = world.create_object("Box", &canvas(world, "Canvas"));
  // The pivot is a fraction of the box and stays put while the box grows. For the centre, that
  // point is (150, 125); doubling 100 by 50 to 200 by 100 around it puts the corner at (50, 75).
  pin(o, {100, 100, 100, 50}).pivot = GetParam().pivot;
  o.transform().set_local_scale({2, 2, 1});
  EXPECT_EQ(rect_of(o), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PivotScale,
                         ::testing::Values(PivotCase{"TopLeft", {0, 0, 0}, {100, 100, 200, 100}},
                                           PivotCase{"Centre", {0.5f, 0.5f, 0}, {50, 75, 200, 100}},
                                           PivotCase{"BottomRight", {1, 1, 0}, {0, 50, 200, 100}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LayoutRules, NestedBoxesAreLaidOutInTheirParentsBox) {
  Object& root = canvas(world, "Canvas");
  Object& dialog = world.create_object("Dialog", &root);
  pin(dialog, {100, 100, 400, 200});
  Object& inset = world.create_object("Inset", &dialog);
  auto& r = inset.add_component<RectLayout>();
  // The anchors are left at their defaults, which span the parent, so these offsets cut a margin
  // of 10 from each side: 400 by 200 becomes 380 by 180.
  r.offsetMin = {10, 10, 0};
  r.offsetMax = {-10, -10, 0};
  Object& group = world.create_object("Group", &inset);  // no layout of its own
  Object& close = world.create_object("Close", &group);
  auto& c = close.add_component<RectLayout>();
  // Anchored to the top right of the inset box, whose right edge is at 490, so the left edge is
  // 490 - 30 = 460. The group in between passes its parent's box on unchanged.
  c.anchorMin = c.anchorMax = {1, 0, 0};
  c.offsetMin = {-30, 0, 0};
  c.offsetMax = {0, 30, 0};

  EXPECT_EQ(rect_of(inset), (Rect{110, 110, 380, 180}));
  EXPECT_EQ(rect_of(group), rect_of(inset));
  EXPECT_EQ(rect_of(close), (Rect{460, 110, 30, 30}));

  // A parent's scale carries down: the children are laid out in its scaled box.
  dialog.transform().set_local_scale({0.5f, 0.5f, 1});
  EXPECT_EQ(rect_of(dialog), (Rect{200, 150, 200, 100}));
  // The dialog halves about its centre (300, 200) to span x from 200 to 400. The inset's right
  // edge is then 390 and the button's left edge 360. Offsets are not scaled, so the margin stays
  // 10 and the button stays 30 by 30.
  EXPECT_EQ(rect_of(close), (Rect{360, 160, 30, 30}));
}

TEST_F(LayoutRules, LayoutKeepsTheReferenceHeightAndScalesToTheScreen) {
  Object& root = canvas(world, "Canvas");
  Object& corner = world.create_object("Corner", &root);
  auto& r = corner.add_component<RectLayout>();
  r.anchorMin = r.anchorMax = {1, 1, 0};
  r.offsetMin = {-100, -50, 0};

  // A larger screen of the same shape shows the same layout, drawn one and a half times as big.
  EXPECT_EQ(rect_of(corner, 1920, 1080), rect_of(corner, 1280, 720));
  std::vector<DrawEntry> list = draw_list(world, 1920, 1080);
  ASSERT_EQ(list.size(), 2u);
  // In layout units the corner box is (1180, 670, 100, 50); each number times 1.5 gives the
  // pixels.
  EXPECT_EQ(list[1].screen_rect(), (Rect{1770, 1005, 150, 75}));

  // A smaller reference height makes everything bigger on the same screen.
  root.get_component<Canvas>()->referenceHeight = 360;
  // A screen 720 high over a reference height of 360 gives a scale of 2, so the layout is only
  // 1280 / 2 = 640 wide.
  EXPECT_EQ(rect_of(root, 1280, 720), (Rect{0, 0, 640, 360}));
  EXPECT_EQ(rect_of(corner, 1280, 720), (Rect{540, 310, 100, 50}));
}

TEST_F(LayoutRules, OutsideAnyCanvasTheScreenIsTheLayout) {
  Object& loose = world.create_object("Loose");
  pin(loose, {10, 10, 20, 20});
  // Neither Inner nor its parent has a layout, so the whole screen passes down to it.
  Object& inner = world.create_object("Inner", &world.create_object("Plain"));
  EXPECT_EQ(rect_of(loose, 800, 600), (Rect{10, 10, 20, 20}));
  EXPECT_EQ(rect_of(inner, 800, 600), (Rect{0, 0, 800, 600}));
}

}  // namespace
}  // namespace bl::test
