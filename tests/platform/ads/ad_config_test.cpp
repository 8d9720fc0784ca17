/*
 * Writes small JSON files, loads them with `load_ad_config`, and checks either the settings that
 * come out or the exact text of the error. Values left out of a file keep their defaults, and a
 * mistake is reported with the file, the JSON pointer to it and what was expected there.
 * `message_of` turns both outcomes into a string, so each test first compares it and only then
 * reads the value.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "platform/ads/ad_config.h"

namespace bl::test {
namespace {

namespace fs = std::filesystem;
using ads::Format;
using ads::Network;

// The directory name holds the process id, so test programs running at the same time do not write
// over each other. It is made and removed for every test, which leaves no file for the next one to
// find.
class AdConfigFile : public ::testing::Test {
 protected:
  AdConfigFile() : dir_(fs::temp_directory_path() / ("ads-config-" + std::to_string(::getpid()))) {
    fs::create_directories(dir_);
  }
  ~AdConfigFile() override { fs::remove_all(dir_); }
  fs::path write(const std::string& text) {
    // One name serves all writes, so a second call replaces the first text and a file must be
    // loaded before the next is written.
    fs::path file = dir_ / "ads.json";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // caller loads it. Binary mode keeps line ends as given, which the line and column checks rely
    // on.
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }
  fs::path dir_;
};

// The error's text, or "" for settings read: what the player sees in the log.
std::string message_of(const Result<ads::AdConfig>& load) {
  // Comparing this with "" makes a failed check print the loader's own words, not just that the
  // load failed.
  return load.ok() ? "" : load.error().message();
}

TEST_F(AdConfigFile, TheGamesFileFillsEveryFormatOfEveryNetwork) {
  Result<ads::AdConfig> load = ads::load_ad_config(BUSLINE_ADS_JSON);
  ASSERT_EQ(message_of(load), "");
  for (const auto& network : load.value().behaviour)
    for (const ads::FormatBehaviour& b : network) {
      EXPECT_TRUE(b.fill);
      // The loader takes anything from 0 to 3600 seconds; the game's own file is held to a
      // narrower range, so that every simulated ad takes a noticeable but short time.
      EXPECT_GE(b.latency_seconds, 0.3);
      EXPECT_LE(b.latency_seconds, 1.5);
    }
}

TEST_F(AdConfigFile, WhatIsGivenReplacesTheDefaultsAndTheRestStays) {
  Result<ads::AdConfig> load = ads::load_ad_config(write(R"({
    "headlessCloseSeconds": 1,
    "kestrelPlacements": {"rewarded": "reward"},
    "networks": {"chartboost": {"interstitial": {"fill": false, "latencySeconds": 0.25, "failure": "INTERNAL"}}}
  })"));
  ASSERT_EQ(message_of(load), "");
  const ads::AdConfig& config = load.value();
  EXPECT_EQ(config.headless_close_seconds, 1);
  // Not in the text above, so it keeps its default.
  EXPECT_EQ(config.rewarded_countdown_seconds, 5);
  // The placements are indexed by format: the file names only the rewarded one, at 2, and the one
  // at 1 keeps its default.
  EXPECT_EQ(config.kestrel_placements[2], "reward");
  EXPECT_EQ(config.kestrel_placements[1], "video");
  const ads::FormatBehaviour& cb = config.at(Network::Chartboost, Format::Interstitial);
  EXPECT_FALSE(cb.fill);
  EXPECT_EQ(cb.latency_seconds, 0.25);
  EXPECT_EQ(cb.failure, "INTERNAL");
  // The override reaches a single format of a single network; the banner beside it still fills.
  EXPECT_TRUE(config.at(Network::Chartboost, Format::Banner).fill);
}

TEST_F(AdConfigFile, MistakesNameWhereTheyAreAndWhatWasExpected) {
  struct Case {
    const char* json;
    const char* error;  // after "FILE: "
  };
  // Every mistake starts with the pointer to the bad value, except one in the root itself, which
  // has no pointer. An unknown key is an error and is not skipped, so a misspelt setting cannot
  // pass unnoticed. Numbers are printed from their parsed value, not as typed: 1e9 comes back as
  // 1000000000.0. A key given twice is refused even though both of its values are valid.
  const Case cases[] = {
      {R"([])", "expected an object, found an array"},
      {R"({"headless": 2})", "/headless: unknown key \"headless\""},
      {R"({"headlessCloseSeconds": "2"})",
       "/headlessCloseSeconds: expected a number of seconds from 0 to 3600, found \"2\""},
      {R"({"networks": {"facebook": {}}})", "/networks/facebook: unknown key \"facebook\""},
      {R"({"networks": {"admob": {"video": {}}}})", "/networks/admob/video: unknown key \"video\""},
      {R"({"networks": {"admob": {"banner": {"fill": 1}}}})",
       "/networks/admob/banner/fill: expected true or false, found 1"},
      {R"({"networks": {"kestrel": {"rewarded": {"latencySeconds": -1}}}})",
       "/networks/kestrel/rewarded/latencySeconds: expected a number of seconds from 0 to 3600, found -1"},
      {R"({"networks": {"applovin": {"rewarded": {"failure": null}}}})",
       "/networks/applovin/rewarded/failure: expected a string, found null"},
      {R"({"kestrelPlacements": {"banner": ""}})",
       "/kestrelPlacements/banner: expected a non-empty string, found \"\""},
      // Seconds beyond an hour: as flicks they would overflow the clock, or wrap round to no wait at all.
      {R"({"networks": {"admob": {"banner": {"latencySeconds": 13071672387}}}})",
       "/networks/admob/banner/latencySeconds: expected a number of seconds from 0 to 3600, found "
       "13071672387"},
      {R"({"networks": {"audience": {"interstitial": {"latencySeconds": 1e308}}}})",
       "/networks/audience/interstitial/latencySeconds: expected a number of seconds from 0 to 3600, found "
       "1e+308"},
      {R"({"rewardedCountdownSeconds": 3600.5})",
       "/rewardedCountdownSeconds: expected a number of seconds from 0 to 3600, found 3600.5"},
      {R"({"headlessCloseSeconds": 1e9})",
       "/headlessCloseSeconds: expected a number of seconds from 0 to 3600, found 1000000000.0"},
      {R"({"networks": {"admob": {"banner": {"fill": true, "fill": false}}}})",
       "/networks/admob/banner/fill: the key \"fill\" is given twice"},
  };
  for (const Case& c : cases) {
    const fs::path file = write(c.json);
    Result<ads::AdConfig> load = ads::load_ad_config(file);
    EXPECT_EQ(message_of(load), file.generic_string() + ": " + c.error) << c.json;
  }
  // A file that cannot be opened has no position or pointer to give, only its path.
  EXPECT_EQ(message_of(ads::load_ad_config(dir_ / "none.json")),
            (dir_ / "none.json").generic_string() + ": cannot read the file");
  // The upper bound is inclusive: 3600 loads, while 3600.5 is refused in the table above.
  Result<ads::AdConfig> hour = ads::load_ad_config(write(R"({"rewardedCountdownSeconds": 3600})"));
  ASSERT_EQ(message_of(hour), "");
  EXPECT_EQ(hour.value().rewarded_countdown_seconds, 3600);
}

// A number that no double holds is the parser's error, not ours: it used to escape as an exception and
// end the game at every start.
TEST_F(AdConfigFile, ANumberTooLargeForADoubleIsAnErrorWithItsLineAndPointer) {
  // The reported column is that of the number's last character: on the second line `1e400` fills
  // columns 55 to 59. Unlike the range errors, this one quotes the number as it was typed.
  const fs::path file =
      write("{\n  \"networks\": {\"admob\": {\"banner\": {\"latencySeconds\": 1e400}}}\n}\n");
  Result<ads::AdConfig> load = ads::load_ad_config(file);
  EXPECT_EQ(message_of(load),
            file.generic_string() +
                ":2:59: /networks/admob/banner/latencySeconds: expected a number within double range, "
                "found 1e400");
  // The root is an array, which is a mistake too, but the number is met first while parsing. The
  // pointer is then the element's index, 2, and column 13 is the last digit of `-1e999`.
  const fs::path list = write("[1, 2, -1e999]");
  EXPECT_EQ(message_of(ads::load_ad_config(list)),
            list.generic_string() + ":1:13: /2: expected a number within double range, found -1e999");
}

}  // namespace
}  // namespace bl::test
