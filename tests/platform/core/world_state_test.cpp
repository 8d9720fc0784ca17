/*
 * Checks that state<T>() makes one state for each type in a World on first use, that
 * find_state<T>() only looks, and that states end with their World. The test types write to a
 * shared Journal as they go, so one list shows the order of teardown across objects and states.
 * The Journal has to outlive the World, because the last entries come from destructors.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "platform/core/recorder.h"
#include "platform/core/world.h"

namespace bl::test {
namespace {

using ::testing::ElementsAre;

// Counts what a module did in one world and says when it goes.
struct Tally : WorldState {
  // state<T>() passes the World to a type that takes one; Later, which has no such constructor, is
  // made without it.
  explicit Tally(World& w) : world(&w) {}
  ~Tally() override {
    if (journal) journal->push_back("tally.gone");
  }
  World* world;
  int count = 0;
  Journal* journal = nullptr;
};

struct Later : WorldState {
  ~Later() override {
    if (journal) journal->push_back("later.gone");
  }
  Journal* journal = nullptr;
};

// Notes, in its last step, whether the world's Tally is still there.
class TallyWatcher : public Component {
 public:
  explicit TallyWatcher(Journal& j) : journal_(j) {}
  void on_destroy() override {
    journal_.push_back(world().find_state<Tally>() ? "watcher.sees-tally" : "watcher.alone");
  }

 private:
  Journal& journal_;
};

TEST(WorldState, OneOfEachTypePerWorldMadeOnFirstUse) {
  World w;
  EXPECT_EQ(w.find_state<Tally>(), nullptr);
  Tally& tally = w.state<Tally>();
  EXPECT_EQ(tally.world, &w);
  tally.count = 3;
  EXPECT_EQ(&w.state<Tally>(), &tally);
  EXPECT_EQ(w.find_state<Tally>(), &tally);
  EXPECT_EQ(w.state<Tally>().count, 3);
  EXPECT_EQ(w.find_state<Later>(), nullptr) << "another type has a slot of its own";

  World other;
  EXPECT_EQ(other.find_state<Tally>(), nullptr);
  EXPECT_EQ(other.state<Tally>().world, &other);
}

TEST(WorldState, StatesGoWithTheWorldAfterItsObjectsLatestFirst) {
  Journal j;
  {
    World w;
    w.create_object("Watched").add_component<TallyWatcher>(j);
    w.state<Tally>().journal = &j;
    w.state<Later>().journal = &j;
    // The step runs the world once before it closes, with the watcher already on an object.
    w.step();
  }
  EXPECT_THAT(j, ElementsAre("watcher.sees-tally", "later.gone", "tally.gone"));
}

TEST(WorldState, ANewWorldAtTheSameAddressStartsClean) {
  std::optional<World> w;
  w.emplace();
  const World* first = &*w;
  w->state<Tally>().count = 5;
  w->state<Later>();
  w.reset();
  w.emplace();
  // The optional keeps its World in place, so the second one reuses the address. A state kept by
  // address past its world would show up here as a count of 5 instead of 0.
  ASSERT_EQ(&*w, first) << "the test needs the second world where the first one was";
  EXPECT_EQ(w->find_state<Tally>(), nullptr);
  EXPECT_EQ(w->find_state<Later>(), nullptr);
  EXPECT_EQ(w->state<Tally>().count, 0);
}

}  // namespace
}  // namespace bl::test
