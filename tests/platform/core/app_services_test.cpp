#include <gtest/gtest.h>

#include "platform/core/app_services.h"

namespace bl {
namespace {

TEST(AppServices, OpensOnlyHttpAndHttpsLinks) {
  struct Case {
    const char* url;
    bool accepted;
  };
  for (Case c : {Case{"https://example.org/privacy", true}, Case{"http://example.org", true},
                 Case{"HTTPS://Example.org", true}, Case{"file:///etc/passwd", false},
                 Case{"javascript:alert(1)", false}, Case{"https://", false}, Case{"https:///path", false},
                 Case{"https://example.org/a b", false}, Case{"https://example.org/\n--x", false},
                 Case{"-https://example.org", false}, Case{"", false}}) {
    AppServices app;  // headless: accepted links are recorded, not opened
    EXPECT_EQ(app.open_url(c.url), c.accepted) << c.url;
    EXPECT_EQ(app.opened_urls().size(), c.accepted ? 1u : 0u) << c.url;
  }
}

TEST(AppServices, QualityLevelIsClampedAndRemembersTheExpensiveFlag) {
  AppServices app;
  app.set_quality_level(1, true);
  EXPECT_EQ(app.quality_level(), 1);
  EXPECT_TRUE(app.last_apply_expensive_changes());
  app.set_quality_level(9, false);
  EXPECT_EQ(app.quality_level(), 3);
  EXPECT_FALSE(app.last_apply_expensive_changes());
  app.set_quality_level(-1, false);
  EXPECT_EQ(app.quality_level(), 0);
}

TEST(AppServices, EditorPlatforms) {
  AppServices app;
  EXPECT_FALSE(app.is_editor());
  app.set_platform(RuntimePlatform::LinuxEditor);
  EXPECT_TRUE(app.is_editor());
  EXPECT_EQ(to_string(app.platform()), "LinuxEditor");
}

}  // namespace
}  // namespace bl
