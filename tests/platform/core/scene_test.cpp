/*
 * Drives a World through scene loads and checks what survives them: loads by name or index, loads
 * that run while the current scene keeps going, builds that fail, singletons, and callbacks posted
 * from another thread. Each test registers its builders, makes the first scene current with
 * load_scene_now(), then asks for another and calls step(), where the switch takes place. Failures
 * are read from the log by taking a cursor before the action and counting the entries after it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/core/log.h"
#include "platform/core/recorder.h"
#include "platform/core/scene_singleton.h"
#include "platform/core/world.h"

namespace bl::test {
namespace {

using ::testing::ElementsAre;

// Claims the shared instance as it is created and counts its start steps. The count tells a
// surviving instance, which stays at 1, from a fresh one, which begins at 0.
class Manager : public Component, public SceneSingleton<Manager> {
 public:
  int starts = 0;
  void on_create() override {
    // A refused claim has to leave on_create here, so that set-up added below runs for the
    // accepted instance only.
    if (!claim_instance(*this)) return;
  }
  void start() override { ++starts; }
};

SceneRoots one_root(const std::string& name, bool with_manager = false) {
  SceneRoots b;
  auto root = std::make_unique<Object>(name);
  if (with_manager) root->add_component<Manager>();
  b.push_back(std::move(root));
  return b;
}

TEST(Scenes, LoadByNameAndIndexReplacesAllButPersistentObjects) {
  World w;
  w.scenes().add("Splash", [](const SceneBuildContext&) { return one_root("SplashRoot"); });
  w.scenes().add("Menu", [](const SceneBuildContext&) { return one_root("MenuRoot"); });
  ASSERT_TRUE(w.load_scene_now(0));
  Object& keeper = w.create_object("Keeper");
  keeper.create_child("Inside");
  // Marking the parent covers its subtree: Inside reports persistent below though it was not
  // marked itself.
  w.set_persistent(keeper);
  // A handle can still be asked about the object after the load has destroyed it; a plain pointer
  // would dangle.
  Handle<Object> splash = w.find("SplashRoot")->handle();

  EXPECT_TRUE(w.load_scene("Menu"));
  EXPECT_EQ(w.scene_name(), "Splash");  // the switch happens at the end of the frame
  w.step();
  EXPECT_EQ(w.scene_name(), "Menu");
  EXPECT_EQ(w.scene_index(), 1);
  EXPECT_FALSE(splash);
  EXPECT_NE(w.find("MenuRoot"), nullptr);
  EXPECT_NE(w.find("Keeper/Inside"), nullptr);
  EXPECT_TRUE(w.find("Inside")->persistent());

  EXPECT_TRUE(w.load_scene(0));
  w.step();
  EXPECT_EQ(w.scene_name(), "Splash");
  // The two roots are Keeper and a newly built SplashRoot; MenuRoot left with its scene.
  EXPECT_EQ(w.roots().size(), 2u);

  // Marks the end of the log, so the count below covers these two refused requests, one entry for
  // each.
  std::size_t cursor = log::end_index();
  EXPECT_FALSE(w.load_scene("Nowhere"));
  EXPECT_FALSE(w.load_scene(7));
  EXPECT_EQ(log::entries_since(cursor).size(), 2u);
}

TEST(Scenes, AFailedBuildKeepsTheRunningScene) {
  World w;
  w.scenes().add("Good", [](const SceneBuildContext&) { return one_root("GoodRoot"); });
  w.scenes().add("Bad", [](const SceneBuildContext&) -> Result<SceneRoots> {
    return Error{"broken", "Bad.json"};
  });
  w.scenes().add("Throws",
                 [](const SceneBuildContext&) -> Result<SceneRoots> { throw std::runtime_error("boom"); });
  ASSERT_TRUE(w.load_scene_now(0));
  // The builder's error reads as "WHERE: WHAT" in the log and in last_load_error().
  const std::pair<const char*, const char*> cases[] = {
      {"Bad", "Bad.json: broken"}, {"Throws", "scene \"Throws\" could not be built: boom"}};
  for (const auto& [name, error] : cases) {
    // Taken anew for each case, so the single expected line belongs to this load and not to the
    // one before.
    std::size_t cursor = log::end_index();
    w.load_scene(name);
    w.step();
    EXPECT_EQ(w.scene_name(), "Good") << name;
    EXPECT_NE(w.find("GoodRoot"), nullptr) << name;
    auto lines = log::entries_since(cursor);
    ASSERT_EQ(lines.size(), 1u) << name;
    EXPECT_EQ(lines[0].level, LogLevel::Error);
    // For "Bad" the whole line is: Scene "Bad" was not loaded: Bad.json: broken.
    EXPECT_EQ(lines[0].message, "Scene \"" + std::string(name) + "\" was not loaded: " + error);
    EXPECT_EQ(w.last_load_error(), error);
  }
}

TEST(Scenes, AsyncLoadHoldsAtExactlyNineTenthsUntilActivationIsAllowed) {
  World w;
  // Atomic because the test writes it while the builder polls it on another thread.
  std::atomic<bool> release{false};
  w.scenes().add("Menu", [](const SceneBuildContext&) { return one_root("MenuRoot"); });
  w.scenes().add("GamePlay", [&](const SceneBuildContext& ctx) {
    ctx.report_progress(0.5f);
    while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return one_root("LevelRoot");
  });
  ASSERT_TRUE(w.load_scene_now(0));
  std::shared_ptr<AsyncLoad> op = w.load_scene_async("GamePlay");
  ASSERT_TRUE(op);
  // The hold is set while the builder is still blocked on release, so the level cannot be switched
  // in before it applies.
  op->set_allow_scene_activation(false);
  // The menu keeps running while the level builds.
  for (int i = 0; i < 50 && op->progress() < 0.45f; ++i) {
    w.step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The builder's own progress is scaled into the nine tenths that building may fill: 0.5 * 0.9 =
  // 0.45.
  EXPECT_FLOAT_EQ(op->progress(), 0.45f);
  release = true;
  for (int i = 0; i < 2000 && op->progress() < AsyncLoad::kBuiltProgress; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Ten further frames show that the finished level is really held, not merely a frame late.
  w.step_frames(10);
  EXPECT_EQ(op->progress(), 0.9f);
  EXPECT_FALSE(op->done());
  EXPECT_EQ(w.scene_name(), "Menu");
  EXPECT_NE(w.find("MenuRoot"), nullptr);

  op->set_allow_scene_activation(true);
  w.step();
  EXPECT_TRUE(op->done());
  EXPECT_EQ(op->progress(), 1.0f);
  EXPECT_EQ(w.scene_name(), "GamePlay");
  EXPECT_EQ(w.find("MenuRoot"), nullptr);
  EXPECT_NE(w.find("LevelRoot"), nullptr);
}

TEST(Scenes, AsyncLoadThatFailsReportsAndLeavesTheSceneRunning) {
  World w;
  w.scenes().add("Menu", [](const SceneBuildContext&) { return one_root("MenuRoot"); });
  w.scenes().add("GamePlay", [](const SceneBuildContext&) -> Result<SceneRoots> {
    return Error{"bad", "level.json"};
  });
  ASSERT_TRUE(w.load_scene_now(0));
  auto op = w.load_scene_async(1);
  op->set_allow_scene_activation(false);  // a failure is reported even while activation is held
  // Bounded polling: the build ends at a moment the test cannot know, and a load that never
  // finished would fail the assertion below instead of looping forever.
  for (int i = 0; i < 2000 && !op->done(); ++i) {
    w.step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(op->done());
  EXPECT_EQ(op->error(), "level.json: bad");
  // done() also turns true for a failed load, so it does not prove that the scene arrived; error()
  // and a progress short of 1 tell the two apart.
  EXPECT_LT(op->progress(), 1.0f);
  EXPECT_EQ(w.scene_name(), "Menu");
  // An unknown name gives no operation at all, so a caller has to check the pointer before using
  // it.
  EXPECT_EQ(w.load_scene_async("Nowhere"), nullptr);
}

TEST(Scenes, PersistentSingletonSurvivesALoadAndASecondInstanceRemovesItsOwnObject) {
  World w;
  w.scenes().add("Splash",
                 [](const SceneBuildContext&) { return one_root("AdsRoot", /*with_manager=*/true); });
  w.scenes().add("Menu", [](const SceneBuildContext&) { return one_root("MenuRoot"); });
  ASSERT_TRUE(w.load_scene_now(0));
  Manager* first = Manager::Instance();
  ASSERT_NE(first, nullptr);
  // Without this the manager would be destroyed together with the splash scene at the next load.
  w.set_persistent(first->object());
  w.step();
  EXPECT_EQ(first->starts, 1);

  w.load_scene("Menu");
  w.step();
  EXPECT_EQ(Manager::Instance(), first);

  w.load_scene("Splash");  // the splash scene brings a second manager
  w.step();
  w.step();
  EXPECT_EQ(Manager::Instance(), first);
  std::vector<Object*> managers;
  // The roots are searched directly because Instance() shows one manager even if a duplicate were
  // still in the tree.
  for (Object* o : w.roots())
    if (o->get_component<Manager>()) managers.push_back(o);
  EXPECT_EQ(managers.size(), 1u);
  EXPECT_EQ(first->starts, 1);
}

TEST(Scenes, SingletonInstanceReadsEmptyOnceItsSceneIsGone) {
  World w;
  w.scenes().add("Level", [](const SceneBuildContext&) { return one_root("LevelRoot", true); });
  w.scenes().add("Menu", [](const SceneBuildContext&) { return one_root("MenuRoot"); });
  ASSERT_TRUE(w.load_scene_now(0));
  EXPECT_NE(Manager::Instance(), nullptr);
  w.load_scene("Menu");
  w.step();
  // The static pointer must read as null once its object is gone, or later callers would use a
  // destroyed manager.
  EXPECT_EQ(Manager::Instance(), nullptr);
  // Reloading the scene gives a fresh instance, not the old one.
  w.load_scene("Level");
  w.step();
  ASSERT_NE(Manager::Instance(), nullptr);
  // The switch came at the end of that step, so the new manager exists but its start runs in the
  // next frame.
  EXPECT_EQ(Manager::Instance()->starts, 0);
  w.step();
  EXPECT_EQ(Manager::Instance()->starts, 1);
}

TEST(Scenes, PostedEventsRunOnTheMainThreadAtTheNextFrame) {
  World w;
  std::vector<int> seen;
  // The other thread only queues the callback. It runs inside step() on this thread, so the vector
  // needs no lock.
  std::thread other([&] { w.post([&] { seen.push_back(1); }); });
  other.join();
  EXPECT_TRUE(seen.empty());
  w.step();
  EXPECT_THAT(seen, ElementsAre(1));
}

}  // namespace
}  // namespace bl::test
