/*
 * Checks that the holders of input handlers, update targets and global listeners keep the same
 * rules for order, duplicates and changes made during a delivery. A traits struct per kind gives
 * the three holders one set of function names, so each typed test is written once and runs against
 * all of them. The probes count their calls, and their hooks change the holder in the middle of a
 * delivery. The last two tests cover the listener interfaces themselves.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/listenerholders.h"

namespace {

// One probe per listener kind: counts its calls and runs an optional hook.
struct InputProbe : IInputHandler {
  int calls = 0;
  std::function<void()> hook;
  bool onKeyDown(int, int) override {
    ++calls;
    // Calling an empty std::function throws, so a probe without a hook has to skip the call. The
    // count goes up first, so the hook already sees this call counted.
    if (hook) hook();
    return false;
  }
};

struct UpdateProbe : IUpdateTarget {
  int calls = 0;
  std::function<void()> hook;
  void onUpdate(float) override {
    ++calls;
    if (hook) hook();
  }
};

struct GlobalProbe : IGlobalEventListener {
  int calls = 0;
  std::function<void()> hook;
  void onExitApp() override {
    ++calls;
    if (hook) hook();
  }
};

// To cover another holder kind, write a struct with these same members and add it to HolderKinds.
// call() must raise the one event that the probe overrides, or the counts stay at 0.
struct InputTraits {
  using Holder = InputHandlerHolder;
  using Listener = IInputHandler;
  using Probe = InputProbe;
  static void add(Holder& h, Listener* l) { h.addInputHandler(l); }
  static void remove(Holder& h, Listener* l) { h.removeInputHandler(l); }
  static Qel::List<Listener*> get(Holder& h) { return h.getInputHandlers(); }
  static void call(Listener* l) { l->onKeyDown(13, 0); }
};

struct UpdateTraits {
  using Holder = UpdateTargetHolder;
  using Listener = IUpdateTarget;
  using Probe = UpdateProbe;
  static void add(Holder& h, Listener* l) { h.addUpdateTarget(l); }
  static void remove(Holder& h, Listener* l) { h.removeUpdateTarget(l); }
  static Qel::List<Listener*> get(Holder& h) { return h.getUpdateTargets(); }
  static void call(Listener* l) { l->onUpdate(0.016f); }
};

struct GlobalTraits {
  using Holder = GlobalEventListenerHolder;
  using Listener = IGlobalEventListener;
  using Probe = GlobalProbe;
  static void add(Holder& h, Listener* l) { h.addGlobalEventListener(l); }
  static void remove(Holder& h, Listener* l) { h.removeGlobalEventListener(l); }
  static Qel::List<Listener*> get(Holder& h) { return h.getGlobalEventListeners(); }
  static void call(Listener* l) { l->onExitApp(); }
};

template <class T>
class ListenerHolderTest : public ::testing::Test {
 protected:
  using Listener = typename T::Listener;

  // Delivers one event the way the engine does: over a copy of the list.
  void deliver() {
    // The loop bound and the index both belong to the copy, so a hook that adds or removes
    // listeners cannot shift the entries still to come.
    Qel::List<Listener*> copy = T::get(holder);
    for (int i = 0; i < copy.size(); ++i) T::call(copy[i]);
  }

  // A std::vector can be compared with an expected list in one step, which checks the order and
  // the number of entries together.
  std::vector<Listener*> entries() {
    Qel::List<Listener*> copy = T::get(holder);
    std::vector<Listener*> out;
    for (int i = 0; i < copy.size(); ++i) out.push_back(copy[i]);
    return out;
  }

  typename T::Holder holder;
  typename T::Probe a, b, c;
};

using HolderKinds = ::testing::Types<InputTraits, UpdateTraits, GlobalTraits>;
// Each of the four typed tests runs once per kind, which makes twelve tests.
TYPED_TEST_SUITE(ListenerHolderTest, HolderKinds);

TYPED_TEST(ListenerHolderTest, AddAndRemoveKeepOrderAndDuplicates) {
  using T = TypeParam;
  using L = typename T::Listener;
  // The fixture's base depends on the type parameter, so its members are found only through
  // this->. The pointers are converted to the interface type here because that is what the holder
  // stores and the vectors compare.
  L* a = &this->a;
  L* b = &this->b;
  L* c = &this->c;

  // Duplicates are kept; remove takes the first equal entry only.
  T::add(this->holder, a);
  T::add(this->holder, b);
  T::add(this->holder, a);
  EXPECT_EQ(this->entries(), (std::vector<L*>{a, b, a}));
  // Taking the first a out of {a, b, a} leaves {b, a}. Taking the last would leave {a, b}, so the
  // expected order tells the two apart.
  T::remove(this->holder, a);
  EXPECT_EQ(this->entries(), (std::vector<L*>{b, a}));

  // Removing something never added changes nothing.
  T::remove(this->holder, c);
  EXPECT_EQ(this->entries(), (std::vector<L*>{b, a}));

  T::remove(this->holder, a);
  T::remove(this->holder, b);
  EXPECT_TRUE(this->entries().empty());
  T::remove(this->holder, b);
  EXPECT_TRUE(this->entries().empty());
}

TYPED_TEST(ListenerHolderTest, GetHandsOutAnIndependentCopy) {
  using T = TypeParam;
  T::add(this->holder, &this->a);
  auto copy = T::get(this->holder);
  T::add(this->holder, &this->b);
  // The holder now has only b and the copy only a. Both have size 1, so the entry itself has to be
  // checked as well.
  T::remove(this->holder, &this->a);
  ASSERT_EQ(copy.size(), 1);
  EXPECT_EQ(copy[0], &this->a);
  EXPECT_EQ(T::get(this->holder).size(), 1);
}

TYPED_TEST(ListenerHolderTest, ListenersChangedWhileCalled) {
  using T = TypeParam;
  // a removes itself and adds c; b removes itself too.
  this->a.hook = [this] {
    // In the live list this moves b into a's place. A loop indexing that list would go on to
    // position 1 and miss b, which is why b's count is checked after the delivery.
    T::remove(this->holder, &this->a);
    T::add(this->holder, &this->c);
  };
  this->b.hook = [this] { T::remove(this->holder, &this->b); };
  T::add(this->holder, &this->a);
  T::add(this->holder, &this->b);

  this->deliver();
  // Both were called this once; c, added during the delivery, was not.
  EXPECT_EQ(this->a.calls, 1);
  EXPECT_EQ(this->b.calls, 1);
  EXPECT_EQ(this->c.calls, 0);

  // Only c is left in the holder, so the counts of a and b must not move.
  this->deliver();
  EXPECT_EQ(this->a.calls, 1);
  EXPECT_EQ(this->b.calls, 1);
  EXPECT_EQ(this->c.calls, 1);
}

TYPED_TEST(ListenerHolderTest, ListenerRemovesAnotherBeforeItsTurn) {
  using T = TypeParam;
  // The copy still holds b, so b is called in this delivery (b is still
  // alive; only dead listeners must be removed before they die).
  this->a.hook = [this] { T::remove(this->holder, &this->b); };
  T::add(this->holder, &this->a);
  T::add(this->holder, &this->b);
  this->deliver();
  EXPECT_EQ(this->b.calls, 1);
  // The new copy is taken without b. The hook of a then removes b once more, which must do
  // nothing.
  this->deliver();
  EXPECT_EQ(this->a.calls, 2);
  EXPECT_EQ(this->b.calls, 1);
}

TEST(ListenerInterfaceTest, BaseImplementationsConsumeNothing) {
  // False means the event was not consumed. A handler that overrides one function therefore lets
  // the other events pass.
  IInputHandler handler;
  EXPECT_FALSE(handler.onKeyDown(13, 0));
  EXPECT_FALSE(handler.onKeyUp(13, 0));
  EXPECT_FALSE(handler.onChar('a'));
  EXPECT_FALSE(handler.onMouseMove(1, 2));
  EXPECT_FALSE(handler.onMouseButtonUp(1, 1, 2));
  EXPECT_FALSE(handler.onMouseButtonDown(1, 1, 2));
  IGlobalEventListener listener;
  EXPECT_FALSE(listener.onQuitRequest());
}

// A class implementing several counted interfaces carries one count.
TEST(ListenerInterfaceTest, SeveralInterfacesShareOneCount) {
  struct Both : IInputHandler, IUpdateTarget, IGlobalEventListener {};
  Qel::SmartPtr<Both> p(new Both);
  Qel::SmartPtr<IUpdateTarget> asTarget(p.get());
  Qel::SmartPtr<IInputHandler> asHandler(p.get());
  // Three smart pointers of three different types hold one object, and each adds to the same
  // counter. With a counter per interface, releasing one pointer could delete the object under the
  // others.
  EXPECT_EQ(p->getRefCount(), 3);
}

}  // namespace
