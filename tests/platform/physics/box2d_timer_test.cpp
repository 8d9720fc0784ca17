// Box2D's step reads no clock in a program built with the physics module: its profile stays at zero even
// when the step itself takes milliseconds.

#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <chrono>
#include <thread>

namespace bl::test {
namespace {

// Makes every new contact slow, inside the part of the step that Box2D times.
class SlowContacts : public b2ContactListener {
 public:
  void BeginContact(b2Contact*) override { std::this_thread::sleep_for(std::chrono::milliseconds(3)); }
};

TEST(Box2dTimer, AStepIsNotTimed) {
  b2World world(b2Vec2(0, 0));
  SlowContacts slow;
  world.SetContactListener(&slow);
  b2PolygonShape square;
  square.SetAsBox(1, 1);
  for (float x : {0.0f, 1.5f}) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = {x, 0};
    world.CreateBody(&def)->CreateFixture(&square, 1);
  }
  world.Step(0.02f, 8, 3);  // the squares overlap: their contact begins in this step
  const b2Profile& p = world.GetProfile();
  EXPECT_EQ(p.step, 0.0f);
  EXPECT_EQ(p.collide, 0.0f);
}

}  // namespace
}  // namespace bl::test
