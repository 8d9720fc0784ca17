#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/app_services.h"
#include "platform/core/log.h"

namespace bl {
namespace {

TEST(AppServices, OpensOnlyHttpAndHttpsLinks) {
  struct Case {
    const char* url;
    bool accepted;
  };
  for (Case c :
       {Case{"https://example.org/privacy", true}, Case{"http://example.org", true},
        Case{"HTTPS://Example.org", true}, Case{"file:///etc/passwd", false},
        Case{"javascript:alert(1)", false}, Case{"https://", false}, Case{"https:///path", false},
        Case{"https://example.org/a b", false}, Case{"https://example.org/\n--x", false},
        Case{"-https://example.org", false}, Case{"", false}, Case{"https://example.org/caf\u00e9", true},
        // Bidirectional controls show the link as another one than it opens.
        Case{"https://example.org/\u202Egnp.exe", false}, Case{"https://example.org/\u2066x", false},
        Case{"https://\u200Fexample.org", false}, Case{"https://example.org/\u061C", false},
        // C1 controls: NEL ends a line for some terminals, CSI starts an escape sequence.
        Case{"https://example.org/\u0085x", false}, Case{"https://example.org/\u009b31m", false}}) {
    AppServices app;  // headless: accepted links are recorded, not opened
    EXPECT_EQ(app.open_url(c.url), c.accepted) << c.url;
    EXPECT_EQ(app.opened_urls().size(), c.accepted ? 1u : 0u) << c.url;
  }
}

// A refused link is quoted in the log: a newline in it wrote a line of its own, which could pass for one
// of the game's.
TEST(Log, EveryMessageIsOneLineWithItsControlCharactersEscaped) {
  const std::size_t from = log::end_index();
  ::testing::internal::CaptureStderr();
  AppServices app;
  EXPECT_FALSE(app.open_url("https://example.org/\n[error] Saved progress lost\r\x1b[2K"));
  const std::string echoed = ::testing::internal::GetCapturedStderr();
  const std::string line =
      "Refused to open \"https://example.org/\\n[error] Saved progress lost\\r\\x1b[2K\": only http and "
      "https "
      "links are opened";
  EXPECT_EQ(echoed, "[warning] " + line + "\n");
  auto entries = log::entries_since(from);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].message, line);

  EXPECT_EQ(printable("tab\there, del \x7f, nel \u0085, rlo \u202e, lri \u2066, caf\u00e9 \u2014 ok"),
            "tab\\there, del \\x7f, nel \\u0085, rlo \\u202e, lri \\u2066, caf\u00e9 \u2014 ok");
}

// The formatting overloads write what the `+` and std::to_string chains they replaced wrote, floats with
// "{:f}" as six decimals (the non-finite time scales a warning names among them); a message given whole
// keeps its braces; a value put in still has its controls escaped.
TEST(Log, FormattedMessagesReadAsTheChainsTheyReplaced) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::size_t from = log::end_index();
  log::warning("Time scale {:f} refused", -0.25f);
  log::warning("Time scale {:f} refused", inf);
  log::warning("Time scale {:f} refused", nan);
  log::info("at ({:f}, {:f})", 1234.5678f, -0.0000004f);
  log::error("No scene at build index {} (the build order has {})", -1, std::size_t{12});
  log::warning("{}no key \"{}\"; {} keeps", std::string("controls.txt:3: "), std::string_view("F13"),
               "brake");
  log::info(std::string("a {} given whole"));
  log::info("link: {}", "https://example.org/\n[error]");
  const std::vector<std::string> expected = {
      "Time scale " + std::to_string(-0.25f) + " refused",
      "Time scale " + std::to_string(inf) + " refused",
      "Time scale " + std::to_string(nan) + " refused",
      "at (" + std::to_string(1234.5678f) + ", " + std::to_string(-0.0000004f) + ")",
      "No scene at build index " + std::to_string(-1) + " (the build order has " + std::to_string(12) + ")",
      "controls.txt:3: no key \"F13\"; brake keeps",
      "a {} given whole",
      "link: https://example.org/\\n[error]",
  };
  const auto entries = log::entries_since(from);
  ASSERT_EQ(entries.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(entries[i].message, expected[i]) << i;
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
