/*
 * Runs short command scripts against the simulated ad networks and compares exit code, printed
 * text and error text. The fixture registers its hub where script commands look for it, so a test
 * can make calls in C++ and check them by script, or the other way round. Scripts of one test
 * share the world, the networks and the log of calls, while the streams and the position reached
 * in the log start afresh for each script.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "platform/ads/ads_test_support.h"
#include "platform/core/service_scope.h"
#include "platform/script/script_runner.h"
#include "platform/store/store.h"

namespace bl::test {
namespace {

using ads::Format;
using ads::Network;

class AdsScript : public AdsTest {
 protected:
  // AdsTest has built hub by the time this body runs, and services, a member of the derived class,
  // is destroyed before the base resets hub.
  AdsScript() : store(Store::open_in_memory()) { services.set(ads::set_networks, hub.get()); }
  int run(const std::string& text) {
    out.str("");
    err.str("");
    return script::run_script(world, store, text, "case.txt", out, err);
  }
  Store store;
  ServiceScope services;
  std::ostringstream out, err;
};

TEST_F(AdsScript, ExpectedCallsAreFoundInOrderAcrossNetworks) {
  hub->admob().initialize("app");
  hub->kestrel().is_ready();
  auto ad = hub->admob().create_interstitial("unit");
  ad->load(ads::AdRequest{{{"npa", "0"}}});

  // The search goes on from the last match: of the four calls logged, these lines match the first,
  // second and fourth, so the closing ban looks past the fourth and does not meet the earlier
  // IsReady.
  EXPECT_EQ(run("expect ads-call admob \"Initialize appId=app\"\n"
                "expect ads-call kestrel \"IsReady result=false\"\n"
                "expect ads-call admob \"npa=0\"\n"
                "expect no-ads-call kestrel \"IsReady\"\n"),
            0)
      << err.str();

  EXPECT_EQ(run("expect ads-call admob \"LoadAd\"\nexpect ads-call kestrel \"IsReady\"\n"), 1);
  EXPECT_EQ(err.str(),
            "case.txt:2: expected a call of kestrel containing \"IsReady\" after "
            "\"admob Interstitial.LoadAd id=1 unit=unit npa=0\"; calls since: none\n");
  EXPECT_EQ(run("expect no-ads-call admob \"CreateInterstitial\"\n"), 1);
  EXPECT_EQ(err.str(),
            "case.txt:1: expected no call of admob containing \"CreateInterstitial\", got "
            "\"admob CreateInterstitial id=1 unit=unit\"\n");

  // The first print lists the three calls after the match of Initialize; after the clear, the
  // second print adds nothing.
  EXPECT_EQ(run("expect ads-call admob \"Initialize\"\nprint ads-calls\nads clear\nprint ads-calls\n"), 0);
  EXPECT_EQ(out.str(),
            "kestrel IsReady result=false\nadmob CreateInterstitial id=1 unit=unit\n"
            "admob Interstitial.LoadAd id=1 unit=unit npa=0\n");
}

TEST_F(AdsScript, CommandsChangeTheNetworksAndSendTheirEvents) {
  auto ad = hub->admob().create_interstitial("unit");
  EXPECT_EQ(run("ads fill admob interstitial off\n"
                "ads fail audience banner \"Network error\"\n"
                "ads latency kestrel rewarded 1.25\n"
                "ads fail chartboost interstitial \"INTERNAL\"\n"
                "ads fail chartboost interstitial \"\"\n"
                "ads close-after 90\n"
                "platform android\n"
                "refuse ads close\n"
                "ads event admob HandleInterstitialLoaded\n"
                "frames 1\n"
                "expect ad-shown admob interstitial false\n"),
            0)
      << err.str();
  EXPECT_FALSE(behaviour(Network::AdMob, Format::Interstitial).fill);
  EXPECT_EQ(behaviour(Network::Audience, Format::Banner).failure, "Network error");
  EXPECT_EQ(behaviour(Network::Kestrel, Format::Rewarded).latency_seconds, 1.25);
  EXPECT_EQ(behaviour(Network::Chartboost, Format::Interstitial).failure, "");
  EXPECT_EQ(hub->config().headless_close_seconds, 90);
  EXPECT_EQ(world.app().platform(), RuntimePlatform::Android);
  // load was never called on this ad and filling is off, so the loaded state comes from the
  // scripted event.
  EXPECT_TRUE(ad->is_loaded());

  struct Case {
    const char* line;
    const char* error;
  };
  // The nan line needs its own case: comparing nan with either limit gives false, so a plain test
  // for too low or too high would let it through.
  const Case cases[] = {
      {"ads fill facebook banner on",
       "expected a network (admob, audience, chartboost, applovin or kestrel), got facebook"},
      {"ads fill admob video on", "expected a format (banner, interstitial or rewarded), got video"},
      {"ads fill admob banner yes", "expected on or off, got yes"},
      {"ads latency admob banner -1", "the latency must be a number of seconds from 0 to 3600, got -1"},
      {"ads latency admob banner 13071672387",
       "the latency must be a number of seconds from 0 to 3600, got 13071672387"},
      {"ads latency admob banner 1e308", "the latency must be a number of seconds from 0 to 3600, got 1e308"},
      {"ads latency admob banner nan", "the latency must be a number of seconds from 0 to 3600, got nan"},
      {"ads close-after -2",
       "the time before an ad closes by itself must be a number of seconds from 0 to 3600, got -2"},
      {"ads close", "the ad cannot be closed: no ad is on screen"},
      {"ads event kestrel OnKestrelAdsReady", "OnKestrelAdsReady takes a placement, such as \"video\""},
      {"platform windows",
       "unknown platform windows (there are: linux-player, editor-macos, editor-windows, "
       "editor-linux, android, ios)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.line), 1) << c.line;
    EXPECT_EQ(err.str(), std::string("case.txt:1: ") + c.error + "\n");
  }

  // The hub itself lives on, but commands can no longer reach it and must fail with a message.
  ads::set_networks(nullptr);
  EXPECT_EQ(run("ads clear"), 1);
  EXPECT_EQ(err.str(), "case.txt:1: there are no ad networks: the application did not start them\n");
}

}  // namespace
}  // namespace bl::test
