/*
 * Checks the subscription rules of Event: duplicates, removal, destroyed targets and changes made
 * while a raise is running. Listeners can be methods on a component, free functions or lambdas,
 * and a lambda may be tied to an owner whose destruction ends it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/event.h"
#include "testing/test_world.h"

using namespace engine;

namespace {

class Listener : public Behaviour {
  ENGINE_COMPONENT(Listener)

 public:
  std::vector<int> heard;
  void On(int v) { heard.push_back(v); }
  void Other(int v) { heard.push_back(-v); }
};

using Events = testing_support::TestWorld;

TEST_F(Events, AddingTwiceKeepsOneAndRemoveThenAddIsIdempotent) {
  Event<int> e;
  auto* l = GameObject::Create("l")->AddComponent<Listener>();
  e.Add(l, &Listener::On);
  e.Add(l, &Listener::On);
  e.Add(l, &Listener::Other);
  e.Raise(1);
  // The second Add of the same target and method is ignored, so On gives a single 1, while Other
  // counts as a separate entry and gives -1.
  EXPECT_EQ(l->heard, (std::vector<int>{1, -1}));
  e.Remove(l, &Listener::On);
  e.Add(l, &Listener::On);
  EXPECT_EQ(e.count(), 2u);
}

TEST_F(Events, DestroyedTargetsAreSkippedAndDropped) {
  Event<int> e;
  auto* a = GameObject::Create("a")->AddComponent<Listener>();
  auto* b = GameObject::Create("b")->AddComponent<Listener>();
  e.Add(a, &Listener::On);
  e.Add(b, &Listener::On);
  Object::DestroyImmediate(a->gameObject());
  e.Raise(3);
  EXPECT_EQ(b->heard, (std::vector<int>{3}));
  EXPECT_EQ(e.count(), 1u);
}

TEST_F(Events, AddingAndRemovingDuringARaise) {
  Event<int> e;
  std::vector<int> order;
  // Declared ahead of the first listener, which captures it by reference, because the token is
  // known only after the second Add.
  EventToken second = 0;
  e.Add([&](int) {
    order.push_back(1);
    e.Remove(second);                           // removed before its turn: not called
    e.Add([&](int) { order.push_back(99); });  // added during: not called this time
  });
  second = e.Add([&](int) { order.push_back(2); });
  e.Raise(0);
  EXPECT_EQ(order, (std::vector<int>{1}));
  order.clear();
  e.Raise(0);
  // The second raise calls the first listener, which appends 1 and adds yet another lambda, and
  // then the 99 added last time, so the order is 1, 99.
  EXPECT_EQ(order.back(), 99);
}

TEST_F(Events, FreeFunctionsAndOwnedLambdas) {
  static int calls = 0;
  struct F {
    static void Count(int) { ++calls; }
  };
  Event<int> e;
  e.Add(&F::Count);
  e.Add(&F::Count);
  auto* owner = GameObject::Create("o")->AddComponent<Listener>();
  int owned = 0;
  e.Add([&](int) { ++owned; }, owner);
  e.Raise(0);
  Object::DestroyImmediate(owner->gameObject());
  e.Raise(0);
  // Two raises give 2, not 4, since adding the same function twice keeps one entry.
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(owned, 1);
  EXPECT_FALSE(Event<int>{}.HasListeners());
}

}  // namespace
