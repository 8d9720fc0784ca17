/*
 * Gives ad tests a private world and a hub whose fill and latency are known. A test passes one of
 * the handler sets to the networks, steps frames, then takes the recorded lines and compares them
 * in order. The callbacks hold a pointer to the fixture, whose list they share, so they must not
 * run after the test has ended.
 */
#pragma once
// A world with the simulated ad networks, and handler sets that write each event they get into a list.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ads/ad_networks.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/data/value.h"

namespace bl::test {

// Owns the handlers of a test: destroying it silences them.
class Owner : public Component {};

// Every format of every network fills after half a second.
inline ads::AdConfig half_second_config() {
  ads::AdConfig c;
  // Both loops go by reference, since changing copies would leave the config as it was. The values
  // set are fill, latency in seconds and failure text.
  for (auto& network : c.behaviour)
    for (auto& format : network) format = {true, 0.5, ""};
  return c;
}

class AdsTest : public ::testing::Test {
 protected:
  AdsTest() {
    log::set_echo(false);
    hub = std::make_unique<ads::AdNetworks>(world, half_second_config());
  }
  ~AdsTest() override {
    // Resetting here, rather than leaving it to member destruction, ends the networks while the
    // echo is still off.
    hub.reset();
    log::set_echo(true);
  }

  void frames(int n) { world.step_frames(n); }
  // The reference points into the hub's own config, so a write changes that config and a read sees
  // what a script command has set.
  ads::FormatBehaviour& behaviour(ads::Network n, ads::Format f) { return hub->config().at(n, f); }
  // Leaves the list empty, so a second call returns just the events that came after the first.
  std::vector<std::string> take_events() { return std::exchange(events, {}); }

  ads::AdmobAdHandlers admob_handlers() {
    ads::AdmobAdHandlers h;
    h.owner = owner.handle();
    h.loaded = [this] { events.push_back("loaded"); };
    h.failed_to_load = [this](const std::string& m) { events.push_back("failed_to_load " + m); };
    h.opening = [this] { events.push_back("opening"); };
    h.closed = [this] { events.push_back("closed"); };
    return h;
  }
  ads::AdmobRewardedHandlers admob_rewarded_handlers() {
    ads::AdmobRewardedHandlers h;
    h.owner = owner.handle();
    h.loaded = [this] { events.push_back("loaded"); };
    h.failed_to_load = [this](const std::string& m) { events.push_back("failed_to_load " + m); };
    h.opening = [this] { events.push_back("opening"); };
    h.failed_to_show = [this](const std::string& m) { events.push_back("failed_to_show " + m); };
    h.earned_reward = [this](double a, const std::string& t) {
      // The amount is narrowed from double to float before formatting, so the line carries float
      // precision.
      events.push_back("earned_reward " + format_float(static_cast<float>(a)) + " " + t);
    };
    h.closed = [this] { events.push_back("closed"); };
    return h;
  }
  ads::AudienceHandlers audience_handlers() {
    ads::AudienceHandlers h;
    h.owner = owner.handle();
    h.loaded = [this] { events.push_back("loaded"); };
    h.failed = [this](const std::string& e) { events.push_back("failed " + e); };
    h.impression = [this] { events.push_back("impression"); };
    h.validated = [this] { events.push_back("validated"); };
    h.closed = [this] { events.push_back("closed"); };
    return h;
  }
  ads::ChartboostListener chartboost_listener() {
    ads::ChartboostListener l;
    l.owner = owner.handle();
    l.didInitialize = [this](bool s) {
      // The first part must be a std::string, as two character pointers cannot be added.
      events.push_back(std::string("didInitialize ") + (s ? "true" : "false"));
    };
    l.didCacheInterstitial = [this](const std::string& loc) {
      events.push_back("didCacheInterstitial " + loc);
    };
    l.didFailToLoadInterstitial = [this](const std::string& loc, const std::string& e) {
      // Location "a" with error "b" gives the line "didFailToLoadInterstitial a b".
      events.push_back("didFailToLoadInterstitial " + loc + " " + e);
    };
    l.didDisplayInterstitial = [this](const std::string& loc) {
      events.push_back("didDisplayInterstitial " + loc);
    };
    l.didDismissInterstitial = [this](const std::string& loc) {
      events.push_back("didDismissInterstitial " + loc);
    };
    l.didCloseInterstitial = [this](const std::string& loc) {
      events.push_back("didCloseInterstitial " + loc);
    };
    return l;
  }
  ads::KestrelListener kestrel_listener() {
    ads::KestrelListener l;
    l.owner = owner.handle();
    l.ready = [this](const std::string& p) { events.push_back("ready " + p); };
    l.did_start = [this](const std::string& p) { events.push_back("did_start " + p); };
    l.did_finish = [this](const std::string& p, ads::KestrelShowResult r) {
      events.push_back("did_finish " + p + " " + std::string(ads::to_word(r)));
    };
    l.did_error = [this](const std::string& m) { events.push_back("did_error " + m); };
    return l;
  }

  // Members are built in the order declared, and the initializer of owner needs world. As owner
  // refers to a component inside the world, handler sets must be made before a test destroys that
  // component.
  World world;
  Owner& owner = world.create_object("Game").add_component<Owner>();
  std::vector<std::string> events;
  std::unique_ptr<ads::AdNetworks> hub;
};

}  // namespace bl::test
