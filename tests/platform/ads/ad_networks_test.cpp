/*
 * Drives the simulated ad networks through `hub` and checks what a game would notice: events,
 * loaded state, ads on screen and the call log. Handlers append texts to `events`, `frames` steps
 * the world, and `take_events` returns what has gathered and empties the list. Times are counted
 * in frames at 60 a second: an ad loads in 30 frames unless `behaviour` says otherwise, and a
 * headless run closes a shown ad by itself. Calls act at once or queue work, but their events
 * arrive in a later frame, so the checks before and after a `frames` call differ on purpose.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/ads/ads_test_support.h"
#include "platform/data/type_registry.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/hit_test.h"
#include "platform/ui/rect_layout.h"

namespace bl::test {
namespace {

using ads::Format;
using ads::Network;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST_F(AdsTest, EventsComeAtTheirLatencyOnTheUnscaledClockAndNeverInTheFrameOfTheirCall) {
  // A scale of 0 is a paused game. Ads run on real time, so both passes must give the same result
  // at the same frame.
  for (float scale : {1.0f, 0.0f}) {
    SCOPED_TRACE(scale);
    world.clock().set_time_scale(scale);
    auto ad = hub->admob().create_interstitial("unit");
    ad->set_handlers(admob_handlers());
    ad->load({});
    // 29 frames are 0.48 s, just short of the 0.5 s latency.
    frames(29);
    EXPECT_THAT(events, IsEmpty());
    EXPECT_FALSE(ad->is_loaded());
    frames(1);  // 0.5 s of real time, whatever the game's time did
    EXPECT_THAT(take_events(), ElementsAre("loaded"));
    EXPECT_TRUE(ad->is_loaded());
  }

  // No latency still waits for the next frame, also for a call from inside a handler.
  behaviour(Network::AdMob, Format::Interstitial).latency_seconds = 0;
  auto first = hub->admob().create_interstitial("unit");
  auto second = hub->admob().create_interstitial("unit");
  second->set_handlers(admob_handlers());
  ads::AdmobAdHandlers chain = admob_handlers();
  // The second load is called while the first one's event is being delivered. If the queue took in
  // new work during delivery, both events would come in one frame, and a handler that reloads at
  // once could keep that frame from ending.
  chain.loaded = [&] {
    events.push_back("first loaded");
    second->load({});
  };
  first->set_handlers(chain);
  first->load({});
  EXPECT_THAT(events, IsEmpty());
  // One frame brings only the first ad's event; the one asked for inside its handler needs
  // another.
  frames(1);
  EXPECT_THAT(take_events(), ElementsAre("first loaded"));
  frames(1);
  EXPECT_THAT(take_events(), ElementsAre("loaded"));
}

TEST_F(AdsTest, AnEmptyFillOrAFailureFailsTheLoadWithEachNetworksWords) {
  struct Case {
    Network network;
    bool fill;
    std::string failure;
    std::vector<std::string> events;
  };
  // A load fails when `fill` is false or when `failure` holds a text, even with `fill` true. The
  // text replaces the network's own words for no fill, where there are any. AppLovin sends the
  // same text for both, and Kestrel says nothing at all about an empty fill, so its first row
  // expects no events.
  const Case cases[] = {
      {Network::AdMob, false, "", {"failed_to_load No fill"}},
      {Network::AdMob, true, "Internal error", {"failed_to_load Internal error"}},
      {Network::Audience, false, "", {"failed No fill"}},
      {Network::Audience, false, "Network error", {"failed Network error"}},
      {Network::Chartboost, false, "", {"didFailToLoadInterstitial Default NO_AD_FOUND"}},
      {Network::Chartboost, true, "INTERNAL", {"didFailToLoadInterstitial Default INTERNAL"}},
      {Network::AppLovin, false, "", {"LOADINTERFAILED"}},
      {Network::AppLovin, true, "failed", {"LOADINTERFAILED"}},
      {Network::Kestrel, false, "", {}},
      {Network::Kestrel, true, "Placement not available", {"did_error Placement not available"}},
  };
  // AppLovin's texts go to this object's receiver; its other events are not asked for.
  class Receiver : public Component {
   public:
    // Points at the fixture's list, so AppLovin's texts are checked in the same way as the other
    // networks' handlers.
    std::vector<std::string>* out = nullptr;
    void take(std::string text) { out->push_back(text); }
  };
  // AppLovin delivers by object name and operation name, not through a handler, so the type has to
  // be registered with that operation before the first event.
  type_registry().add<Receiver>("TestAppLovinReceiver").operation("onAppLovinEventReceived", &Receiver::take);
  world.create_object("Receiver").add_component<Receiver>().out = &events;
  hub->kestrel().add_listener(kestrel_listener());

  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(ads::to_word(c.network)) + " " + c.failure);
    // A reference into the hub's settings, so writing to it changes how the next load behaves. The
    // end of the loop puts it back.
    ads::FormatBehaviour& b = behaviour(c.network, Format::Interstitial);
    b.fill = c.fill;
    b.failure = c.failure;
    // Declared outside the switch so that the ad objects are still held while the frames below
    // bring their events.
    std::shared_ptr<ads::AdmobInterstitial> admob;
    std::shared_ptr<ads::AudienceInterstitial> audience;
    switch (c.network) {
      case Network::AdMob:
        admob = hub->admob().create_interstitial("unit");
        admob->set_handlers(admob_handlers());
        admob->load({});
        break;
      case Network::Audience:
        audience = hub->audience().create_interstitial("placement");
        audience->register_host(owner.object().handle());
        audience->set_handlers(audience_handlers());
        audience->load();
        break;
      case Network::Chartboost: {
        // Subscribed for this case only, and unsubscribed once the event has come. Left in place,
        // it would report the second Chartboost case twice; removed before the frames, it would
        // miss the event.
        const int id = hub->chartboost().subscribe(chartboost_listener());
        hub->chartboost().cache_interstitial("Default");
        frames(30);
        hub->chartboost().unsubscribe(id);
        break;
      }
      case Network::AppLovin:
        hub->applovin().set_event_receiver("Receiver");
        hub->applovin().preload_interstitial();
        break;
      case Network::Kestrel: {
        // Only the interstitial placement is set to fail here.
        for (Format f : {Format::Banner, Format::Rewarded}) behaviour(Network::Kestrel, f).fill = false;
        hub->kestrel().initialize("game", false);
        break;
      }
    }
    frames(30);
    EXPECT_EQ(take_events(), c.events);
    EXPECT_FALSE(hub->kestrel().is_ready("video"));
    // Back to the defaults, so that one row's failure does not leak into the next.
    b = {true, 0.5, ""};
  }
}

// Each call is logged with its arguments and, for a question, its result. The signature appears
// only as `signature=set`, which tells whether one was given without writing it down. Ids are
// counted per kind of object: the first banner view and the first interstitial both get 1.
TEST_F(AdsTest, EachCallIsOneLineWithItsArgumentsAndNoSecret) {
  auto banner = hub->admob().create_banner_view("banner-unit", ads::AdmobAdSize::SmartBanner,
                                                ads::AdmobAdPosition::Top);
  banner->load(ads::AdRequest{{{"npa", "1"}}});
  auto interstitial = hub->admob().create_interstitial("inter-unit");
  interstitial->is_loaded();
  auto view = hub->audience().create_ad_view("fb-banner", ads::AudienceAdSize::BannerHeight50);
  view->register_host(owner.object().handle());
  view->show(ads::AudienceAdPosition::Bottom);
  hub->chartboost().create("cb-app", "very-secret-signature");
  // Called without a zone, which the log names as `default` so that the line still shows what was
  // asked for.
  hub->applovin().preload_interstitial();
  hub->kestrel().set_metadata("gdpr", "consent", "true");
  hub->kestrel().is_ready();

  std::vector<std::string> lines;
  for (const ads::CallLine& c : hub->calls())
    lines.push_back(std::string(ads::to_word(c.network)) + " " + c.text);
  EXPECT_THAT(
      lines,
      ElementsAre("admob CreateBannerView id=1 unit=banner-unit size=SMART_BANNER position=TOP",
                  "admob BannerView.LoadAd id=1 unit=banner-unit npa=1",
                  "admob CreateInterstitial id=1 unit=inter-unit",
                  "admob Interstitial.IsLoaded id=1 result=false",
                  "audience CreateAdView id=1 placement=fb-banner size=BANNER_HEIGHT_50",
                  "audience AdView.Register id=1 host=Game", "audience AdView.Show id=1 position=BOTTOM",
                  "chartboost Create appId=cb-app signature=set", "applovin PreloadInterstitial zone=default",
                  "kestrel SetMetaData category=gdpr consent=true", "kestrel IsReady result=false"));
}

TEST_F(AdsTest, BannersAreOnScreenWhileLoadedAndNotHidden) {
  auto admob =
      hub->admob().create_banner_view("unit", ads::AdmobAdSize::SmartBanner, ads::AdmobAdPosition::Bottom);
  // No handlers are set on this view, so its loading leaves no event among those checked below.
  admob->load({});
  EXPECT_FALSE(hub->ad_shown(Network::AdMob, Format::Banner));
  frames(30);  // a new view shows itself once loaded
  EXPECT_TRUE(hub->ad_shown(Network::AdMob, Format::Banner));
  admob->hide();
  EXPECT_FALSE(hub->ad_shown(Network::AdMob, Format::Banner));
  // Hiding keeps the ad loaded: showing it again needs no new load, and it is back in the list of
  // visible banners below.
  admob->show();

  auto view = hub->audience().create_ad_view("placement", ads::AudienceAdSize::BannerHeight50);
  view->register_host(owner.object().handle());
  view->set_handlers(audience_handlers());
  view->load();
  frames(30);
  // Loading alone does not put this network's view on screen, unlike the AdMob one above. The
  // impression comes from showing it.
  view->show(ads::AudienceAdPosition::Top);
  frames(1);
  EXPECT_THAT(take_events(), ElementsAre("loaded", "impression"));

  hub->kestrel().initialize("game", true);
  frames(30);
  // Set before the banner goes up, and the list below reports it as the place where it is shown.
  hub->kestrel().banner_set_position(ads::KestrelBannerPosition::TopCenter);
  hub->kestrel().banner_show("Banner");
  std::vector<std::string> shown;
  for (const ads::VisibleBanner& b : hub->visible_banners())
    shown.push_back(std::string(ads::to_word(b.network)) + " " + b.position);
  EXPECT_THAT(shown, ElementsAre("admob BOTTOM", "audience TOP", "kestrel TOP_CENTER"));

  // The argument decides whether the ad is dropped as well: false only takes it off the screen,
  // true also unloads it, so showing it again would need a new load.
  hub->kestrel().banner_hide(false);
  EXPECT_FALSE(hub->ad_shown(Network::Kestrel, Format::Banner));
  EXPECT_TRUE(hub->kestrel().banner_is_loaded());
  hub->kestrel().banner_hide(true);
  EXPECT_FALSE(hub->kestrel().banner_is_loaded());
  view->dispose();
  admob->destroy();
  EXPECT_THAT(hub->visible_banners(), IsEmpty());
}

// An ad on screen has an overlay object in the world that blocks the buttons below it. The test
// follows one interstitial from an early `show` to its close and tries a second ad meanwhile.
TEST_F(AdsTest, AShownAdCoversTheGameAndClosesHeadlessAfterItsTime) {
  Object& screen = world.create_object("Screen");
  screen.add_component<Canvas>();
  Object& pause = world.create_object("Pause", &screen);
  auto& box = pause.add_component<RectLayout>();
  // Both anchors at the centre with these offsets make a button of 100 by 40 in the middle of the
  // screen, where the overlay must cover it.
  box.anchorMin = box.anchorMax = {0.5f, 0.5f, 0};
  box.offsetMin = {-50, -20, 0};
  box.offsetMax = {50, 20, 0};
  pause.add_component<Button>();
  EXPECT_FALSE(is_covered(world, pause));

  auto ad = hub->admob().create_interstitial("unit");
  ad->set_handlers(admob_handlers());
  ad->show();  // not loaded: nothing
  frames(1);
  EXPECT_EQ(hub->shown_ad(), nullptr);
  ad->load({});
  frames(30);
  ad->show();
  ASSERT_NE(hub->shown_ad(), nullptr);
  EXPECT_EQ(hub->shown_ad()->label, "AdMob interstitial");
  EXPECT_TRUE(hub->ad_shown(Network::AdMob, Format::Interstitial));
  // Showing uses up the loaded ad; another `show` would need a new load first.
  EXPECT_FALSE(ad->is_loaded());
  Object* overlay = world.find("AdOverlay");
  ASSERT_NE(overlay, nullptr);
  EXPECT_TRUE(overlay->persistent());
  EXPECT_TRUE(is_covered(world, pause));

  // Only one at a time.
  auto other = hub->admob().create_rewarded_ad("unit");
  other->set_handlers(admob_rewarded_handlers());
  other->load({});
  frames(30);
  other->show();
  // The 30 frames of the other ad's load count too: 30 + 89 = 119, one short of the 120 that close
  // the interstitial.
  frames(89);  // 2 s since the interstitial went up, less a frame
  EXPECT_THAT(take_events(),
              ElementsAre("loaded", "opening", "loaded", "failed_to_show Another ad is on screen"));
  EXPECT_TRUE(hub->ad_shown(Network::AdMob, Format::Interstitial));
  frames(1);
  // Frame 120 takes the ad off the screen and uncovers the button, but the event follows a frame
  // later. A handler must therefore expect the game to be visible already.
  EXPECT_FALSE(hub->ad_shown(Network::AdMob, Format::Interstitial));
  EXPECT_FALSE(is_covered(world, pause));
  EXPECT_THAT(events, IsEmpty());
  frames(1);
  EXPECT_THAT(take_events(), ElementsAre("closed"));
  EXPECT_EQ(world.find("AdOverlay"), nullptr);
}

TEST_F(AdsTest, ARewardedVideoClosesOnlyOnceItsCountdownHasRunOut) {
  // Without this the ad would close by itself, and the close button could not be tested.
  world.app().set_headless(false);
  auto ad = hub->admob().create_rewarded_ad("unit");
  ad->set_handlers(admob_rewarded_handlers());
  std::string why;
  EXPECT_FALSE(hub->close_shown_ad(why));
  EXPECT_EQ(why, "no ad is on screen");
  // A rewarded ad shown before it is loaded reports a failure, where the interstitial in the test
  // above stays silent.
  ad->show();
  frames(1);
  EXPECT_THAT(take_events(), ElementsAre("failed_to_show Ad not ready"));
  ad->load({});
  frames(30);
  ad->show();
  frames(108);  // 1.8 s
  // The countdown lasts 5 s, and 5 - 1.8 leaves the 3.2 s that the refusal names.
  EXPECT_FALSE(hub->close_shown_ad(why));
  EXPECT_EQ(why, "the rewarded video can be closed in 3.2 s");
  Object* close = world.find("AdOverlay/Close");
  ASSERT_NE(close, nullptr);
  Button& button = *close->get_component<Button>();
  EXPECT_FALSE(button.interactable);
  world.clock().set_time_scale(0);  // the game pauses; the countdown does not
  // 108 + 192 = 300 frames, the full 5 s. With the time scale at 0 they only count because the
  // countdown runs on real time.
  frames(192);
  EXPECT_TRUE(button.interactable);
  EXPECT_TRUE(hub->ad_shown(Network::AdMob, Format::Rewarded));  // no headless close
  button.press_down();
  button.release();
  // The button closes the ad within the press itself, before any frame has passed; only the events
  // wait. The reward is reported before the close, so a handler of `closed` already knows whether
  // it was earned.
  EXPECT_EQ(hub->shown_ad(), nullptr);
  frames(1);
  EXPECT_THAT(take_events(), ElementsAre("loaded", "opening", "earned_reward 10 coins", "closed"));
}

TEST_F(AdsTest, HandlersOfAnOwnerThatIsGoneAreNotCalled) {
  auto ad = hub->admob().create_interstitial("unit");
  ad->set_handlers(admob_handlers());
  ad->load({});
  // Destroyed after the load is asked for and before it ends, the moment at which a handler could
  // otherwise reach a component that no longer exists.
  world.destroy(owner.object());
  frames(60);
  EXPECT_THAT(events, IsEmpty());
  EXPECT_TRUE(ad->is_loaded());  // the ad itself still loaded
}

TEST_F(AdsTest, AudienceObjectsFallSilentOnceDisposedOrTheirHostIsGone) {
  for (bool dispose : {true, false}) {
    SCOPED_TRACE(dispose ? "disposed" : "host destroyed");
    Object& host = world.create_object("Host");
    auto ad = hub->audience().create_rewarded_video("placement");
    ad->register_host(host.handle());
    ad->set_handlers(audience_handlers());
    ad->load();
    // The two passes silence the ad in different ways: by its own `dispose`, or by losing the host
    // it was registered with. In both the load was already under way.
    if (dispose)
      ad->dispose();
    else
      world.destroy(host);
    frames(30);
    EXPECT_THAT(events, IsEmpty());
    // The other pass has destroyed its host already; this one removes it here, so each pass starts
    // with a single object of that name.
    if (dispose) world.destroy(host);
  }
  // With its host, a rewarded video validates and closes.
  auto ad = hub->audience().create_rewarded_video("placement");
  ad->register_host(owner.object().handle());
  ad->set_handlers(audience_handlers());
  ad->load();
  frames(30);
  EXPECT_TRUE(ad->is_valid());
  ad->show();
  EXPECT_EQ(hub->shown_ad()->label, "Audience Network rewarded video");
  // 2 s after the 5 s countdown is 7 s, or 420 frames, and the events need one more.
  frames(421);  // headless: closed 2 s after its 5 s countdown, its events a frame later
  EXPECT_THAT(take_events(), ElementsAre("loaded", "impression", "validated", "closed"));
}

TEST_F(AdsTest, ChartboostShowsOnlyWhenNoListenerSaysNo) {
  bool allow = false;
  ads::ChartboostListener l = chartboost_listener();
  // Reads `allow` by reference, so the answer can change later without a new subscription. One
  // refusal is enough, whatever the other listener says.
  l.shouldDisplayInterstitial = [&](const std::string&) { return allow; };
  hub->chartboost().subscribe(chartboost_listener());
  hub->chartboost().subscribe(l);
  hub->chartboost().create("app", "");
  hub->chartboost().cache_interstitial("Default");
  frames(30);
  EXPECT_TRUE(hub->chartboost().has_interstitial("Default"));
  hub->chartboost().show_interstitial("Default");
  frames(1);
  EXPECT_EQ(hub->shown_ad(), nullptr);
  // A refused ad stays cached and can be shown at the next try.
  EXPECT_TRUE(hub->chartboost().has_interstitial("Default"));

  allow = true;
  hub->chartboost().show_interstitial("Default");
  frames(1);
  EXPECT_TRUE(hub->ad_shown(Network::Chartboost, Format::Interstitial));
  EXPECT_FALSE(hub->chartboost().has_interstitial("Default"));
  // The first wait brings the close and its events; the second is the 0.5 s load that auto-cache
  // then starts.
  frames(120);  // closed headless; auto-cache asks for a new one
  frames(30);
  // Every event comes twice because two listeners are subscribed. They take turns event by event,
  // so both hear of one before either hears of the next.
  EXPECT_THAT(take_events(), ElementsAre("didInitialize true", "didInitialize true",
                                         "didCacheInterstitial Default", "didCacheInterstitial Default",
                                         "didDisplayInterstitial Default", "didDisplayInterstitial Default",
                                         "didDismissInterstitial Default", "didDismissInterstitial Default",
                                         "didCloseInterstitial Default", "didCloseInterstitial Default",
                                         "didCacheInterstitial Default", "didCacheInterstitial Default"));
  hub->chartboost().set_auto_cache_ads(false);
  // Nothing was cached for this location, so showing it reports a failed load and puts nothing on
  // screen.
  hub->chartboost().show_interstitial("Elsewhere");
  frames(1);
  EXPECT_THAT(take_events(), ElementsAre("didFailToLoadInterstitial Elsewhere NO_AD_FOUND",
                                         "didFailToLoadInterstitial Elsewhere NO_AD_FOUND"));
}

TEST_F(AdsTest, AppLovinTextsReachTheComponentOfTheObjectNamedAsReceiver) {
  class Receiver : public Component {
   public:
    std::vector<std::string> texts;
    void onAppLovinEventReceived(std::string text) { texts.push_back(text); }
  };
  type_registry()
      .add<Receiver>("TestReceiver")
      .operation("onAppLovinEventReceived", &Receiver::onAppLovinEventReceived);
  Object& parent = world.create_object("Ads");
  // The receiver sits below another object and is still found by its bare name, without a path.
  Receiver& receiver = world.create_object("ApplovinCustomEvents", &parent).add_component<Receiver>();

  ads::AppLovin& applovin = hub->applovin();
  // Only the text is lost: the ad itself loads, which is why it can be shown below without another
  // preload.
  applovin.preload_interstitial();  // no receiver yet: the text is dropped
  frames(30);
  applovin.set_event_receiver("ApplovinCustomEvents");
  applovin.show_interstitial();
  frames(1);
  EXPECT_THAT(receiver.texts, ElementsAre("DISPLAYEDINTER"));
  // With the frame before it this makes 121: 120 until the headless close and one for
  // `HIDDENINTER`.
  frames(120);
  applovin.load_incentivized_interstitial();
  frames(30);
  EXPECT_TRUE(applovin.is_incent_interstitial_ready());
  applovin.show_rewarded_interstitial();
  frames(421);  // closed 2 s after the countdown
  // The list keeps growing here, as nothing empties it, so the first text is expected again.
  EXPECT_THAT(receiver.texts, ElementsAre("DISPLAYEDINTER", "HIDDENINTER", "LOADEDREWARDED",
                                          "DISPLAYEDREWARDED", "REWARDAPPROVEDINFO", "HIDDENREWARDED"));
}

TEST_F(AdsTest, KestrelPlacementsGetReadyAndFinishOnceShown) {
  hub->kestrel().add_listener(kestrel_listener());
  // Twice the time of the other two placements, so that at 30 frames they are ready and this one
  // is still on its way.
  behaviour(Network::Kestrel, Format::Rewarded).latency_seconds = 1;
  hub->kestrel().initialize("game", false);
  frames(30);
  // Asked without a placement, the answer is already true while the rewarded one is still loading,
  // so code that needs a certain ad has to name it.
  EXPECT_TRUE(hub->kestrel().is_ready());
  EXPECT_FALSE(hub->kestrel().is_ready("rewardedVideo"));
  // A repeated call must not start the running load again. The rewarded placement is due at frame
  // 60; started over, it would come at 90 and be missing from the list.
  hub->kestrel().initialize("game", false);  // nothing more for what is ready or on its way
  frames(30);
  EXPECT_THAT(take_events(), ElementsAre("ready Banner", "ready video", "ready rewardedVideo"));

  hub->kestrel().show("rewardedVideo");
  EXPECT_EQ(hub->shown_ad()->label, "Kestrel Ads rewarded video");
  EXPECT_FALSE(hub->kestrel().is_ready("rewardedVideo"));
  frames(420);  // closed 2 s after the countdown
  // The ad was used up by the first `show`, so this one ends as `Failed` without a start.
  hub->kestrel().show("rewardedVideo");
  frames(1);
  EXPECT_THAT(take_events(), ElementsAre("did_start rewardedVideo", "did_finish rewardedVideo Finished",
                                         "did_finish rewardedVideo Failed"));
  // Only the placement that was shown needs loading again, so a single event comes, after its
  // latency of 60 frames.
  hub->kestrel().initialize("game", false);
  frames(60);
  EXPECT_THAT(take_events(), ElementsAre("ready rewardedVideo"));
}

TEST_F(AdsTest, ScriptedEventsChangeTheSimulationAndBadWordsSayWhatWasExpected) {
  auto ad = hub->admob().create_interstitial("unit");
  ad->set_handlers(admob_handlers());
  // An empty answer means the event was taken. No load was ever asked for: the event itself makes
  // the ad loaded, a frame later like any other event.
  EXPECT_EQ(hub->send_event(Network::AdMob, {"HandleInterstitialLoaded"}), "");
  EXPECT_FALSE(ad->is_loaded());
  frames(1);
  EXPECT_TRUE(ad->is_loaded());
  ad->show();
  // Takes the shown ad off the screen after one frame, without the usual wait for a headless
  // close.
  EXPECT_EQ(hub->send_event(Network::AdMob, {"HandleInterstitialClosed"}), "");
  frames(1);
  EXPECT_EQ(hub->shown_ad(), nullptr);
  EXPECT_THAT(take_events(), ElementsAre("loaded", "opening", "closed"));

  struct Case {
    Network network;
    std::vector<std::string> words;
    std::string error;
  };
  // The words are checked before anything is queued, and the answer says what would have been
  // accepted. The first row is a correct event with no object to receive it, because only an
  // interstitial has been created here.
  const Case cases[] = {
      {Network::AdMob, {"HandleOnAdLoaded"}, "admob has no banner view to send HandleOnAdLoaded to"},
      {Network::AdMob,
       {"HandleInterstitialFailedToLoad"},
       "HandleInterstitialFailedToLoad takes a message, such as \"No fill\""},
      {Network::Kestrel,
       {"OnKestrelAdsDidFinish", "video", "Done"},
       "OnKestrelAdsDidFinish takes a placement and a result: one of Failed, Skipped or Finished"},
      {Network::Audience,
       {"video", "loaded"},
       "audience events start with the format: expected one of banner, interstitial or rewarded"},
      {Network::Audience,
       {"banner", "closed"},
       "audience banner has no event \"closed\"; expected one of loaded, failed, impression or click"},
      {Network::Chartboost, {"didInitialize", "yes"}, "didInitialize takes a status, true or false"},
      {Network::AppLovin,
       {"LOADEDINTER", "again"},
       "applovin takes one event text, such as one of LOADEDINTER, LOADINTERFAILED, DISPLAYEDINTER, "
       "HIDDENINTER, LOADEDREWARDED, LOADREWARDEDFAILED, DISPLAYEDREWARDED, REWARDAPPROVEDINFO or "
       "HIDDENREWARDED"},
  };
  for (const Case& c : cases) EXPECT_EQ(hub->send_event(c.network, c.words), c.error);
}

TEST_F(AdsTest, AdObjectsDoNothingOnceTheirNetworksAreGone) {
  auto banner =
      hub->admob().create_banner_view("unit", ads::AdmobAdSize::SmartBanner, ads::AdmobAdPosition::Top);
  auto interstitial = hub->admob().create_interstitial("unit");
  auto video = hub->audience().create_rewarded_video("placement");
  interstitial->set_handlers(admob_handlers());
  interstitial->load({});
  frames(30);
  interstitial->show();
  // The networks go while the ad objects are still held and one ad is on screen. Its overlay must
  // go with them, or it would cover the game for good.
  hub.reset();
  frames(1);
  EXPECT_EQ(world.find("AdOverlay"), nullptr);

  // The old objects do not attach themselves to the new networks: its call log stays empty through
  // all the calls below.
  hub = std::make_unique<ads::AdNetworks>(world, half_second_config());
  banner->load({});
  banner->show();
  interstitial->load({});
  EXPECT_FALSE(interstitial->is_loaded());
  video->load();
  EXPECT_FALSE(video->is_valid());
  frames(60);
  EXPECT_THAT(hub->calls(), IsEmpty());
  // The interstitial's `opening` was still waiting for its frame when the networks went, and it is
  // dropped with them.
  EXPECT_THAT(take_events(), ElementsAre("loaded"));
}

}  // namespace
}  // namespace bl::test
