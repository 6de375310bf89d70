/*
 * Follows a mode through being created by type name, put on the application's mode stack,
 * suspended under its instance name and resumed. While suspended, a mode is off the stack and held
 * by the manager, which deletes it when another takes its name or when the manager itself goes.
 * Test modes count their hooks and report their deletion to a list in the fixture, so the tests
 * can tell a resumed object from a new one and see when one is released.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <qel2/error.h>

#include "failurekit.h"
#include "apptestkit.h"
#include "graphics/sprite.h"
#include "puzzles/suspendablemode.h"

namespace {

using failurekit::failure;

// Counts its hooks; deleted modes leave their name in a shared list.
class CountingMode : public SuspendableMode {
 public:
  explicit CountingMode(const Qel::List<Qel::String>& a) : args(a) {}
  // The list belongs to the fixture and must outlive the mode. The name is read at deletion, so a
  // mode renamed after its creation reports the new name.
  ~CountingMode() override {
    if (deleted) deleted->push_back(getName().getChars());
  }
  // Runs once in a mode's life, whereas onActivate runs again on each resume; the difference
  // between the two counters tells a resume from a fresh start.
  void onBeginMode() override {
    ++begins;
    SuspendableMode::onBeginMode();
  }
  void onActivate() override { ++activations; }
  void onSuspend() override { ++suspensions; }

  Qel::List<Qel::String> args;
  int begins = 0;
  int activations = 0;
  int suspensions = 0;
  // Touched by no hook, so a value set by a test survives only if the very same object comes back.
  int playState = 0;
  std::vector<std::string>* deleted = nullptr;
};

// A second type, so that a test can ask for the wrong one under a suspended name and see that the
// name decides.
class OtherMode : public SuspendableMode {};

// Factories are plain functions that receive only the arguments, so the fixture hands its list to
// new modes through this global.
std::vector<std::string>* g_deleted = nullptr;

SuspendableMode* makeCounting(const Qel::List<Qel::String>& args) {
  CountingMode* m = new CountingMode(args);
  m->deleted = g_deleted;
  return m;
}
SuspendableMode* makeOther(const Qel::List<Qel::String>&) { return new OtherMode(); }

// Registers the test factories once for the whole run.
void registerTestFactories() {
  // SetUp runs before each test, but the registry is shared by all managers and raises an error
  // when a name is registered twice.
  static bool done = false;
  if (done) return;
  done = true;
  SuspendableModeManager::registerFactory("CountingTestMode", makeCounting);
  SuspendableModeManager::registerFactory("OtherTestMode", makeOther);
}

class SuspendableModeTest : public ::testing::Test, public apptest::AppFixture {
 protected:
  void SetUp() override {
    registerTestFactories();
    g_deleted = &deleted;
    start();
    args.add("first");
  }
  // The modes left on the stack go with the application, before the list
  // they report to.
  void TearDown() override {
    delete app;
    app = nullptr;
    // The list is a member of a fixture about to be destroyed, so no later mode may pick up its
    // address.
    g_deleted = nullptr;
  }

  std::vector<std::string> deleted;
  Qel::List<Qel::String> args;
};

TEST_F(SuspendableModeTest, TypeNamesAreCaseInsensitiveAndRegisteredOnce) {
  SuspendableModeManager manager;
  for (const char* type : {"CountingTestMode", "countingtestmode", "COUNTINGTESTMODE"}) {
    SuspendableMode* mode = manager.createMode(type, "Inst", args);
    ASSERT_NE(dynamic_cast<CountingMode*>(mode), nullptr) << type;
    // Only the type is matched without regard to case; the instance name is kept as given.
    EXPECT_EQ(mode->getName(), Qel::String("Inst"));
    EXPECT_EQ(static_cast<CountingMode*>(mode)->args.get(0), Qel::String("first"));
    EXPECT_EQ(mode->getState(), GameMode::STATE_NEW);
    // createMode does not push the mode, so the caller owns it and has to delete it.
    delete mode;
  }
  EXPECT_TRUE(SuspendableModeManager::hasFactory("countingTESTmode"));
  // An unknown type gives null here, while activateSuspendableMode turns the same case into an
  // assertion failure.
  EXPECT_EQ(manager.createMode("NoSuchType", "x", args), nullptr);
  // The message shows the name in lower case, the form in which types are compared.
  EXPECT_EQ(failure([] { SuspendableModeManager::registerFactory("OTHERTESTMODE", makeOther); }),
            "FatalErrorException: Factory for 'othertestmode' already registered");
  // A second manager registers nothing again and raises nothing.
  EXPECT_EQ(failure([] { SuspendableModeManager second; }), "");
}

TEST_F(SuspendableModeTest, ASuspendedInstanceIsResumedAsItWas) {
  SuspendableModeManager manager;
  GameMode* below = new GameMode();
  app->pushMode(below);
  SuspendableMode* mode = manager.activateSuspendableMode("CountingTestMode", "Lock1", args);
  CountingMode* counting = dynamic_cast<CountingMode*>(mode);
  ASSERT_NE(counting, nullptr);
  EXPECT_EQ(app->getTopMode(), static_cast<GameMode*>(mode));
  EXPECT_EQ(counting->begins, 1);
  EXPECT_EQ(counting->activations, 1);
  Qel::SmartPtr<Sprite> sprite(new Sprite());
  mode->addSprite(sprite);
  counting->playState = 42;

  manager.suspendMode(mode);
  EXPECT_EQ(counting->suspensions, 1);
  EXPECT_EQ(app->getTopMode(), below);
  EXPECT_EQ(mode->getState(), GameMode::STATE_SUSPENDED);
  EXPECT_EQ(manager.getSuspended("Lock1"), mode);
  EXPECT_EQ(manager.getSuspended("lock1"), nullptr);  // instance names are exact

  Qel::List<Qel::String> none;
  // The instance name is looked up first. Since Lock1 is suspended, both the other type and the
  // empty argument list are ignored and the old object returns.
  SuspendableMode* again = manager.activateSuspendableMode("OtherTestMode", "Lock1", none);
  EXPECT_EQ(again, mode);
  EXPECT_EQ(app->getTopMode(), static_cast<GameMode*>(mode));
  EXPECT_EQ(counting->begins, 1);
  EXPECT_EQ(counting->activations, 2);
  EXPECT_EQ(counting->playState, 42);
  EXPECT_TRUE(mode->hasSprite(sprite));
  EXPECT_EQ(mode->getName(), Qel::String("Lock1"));
  // Resuming takes the entry out of the table. If it stayed, the manager would still hold, and
  // later delete, a mode that is back on the stack.
  EXPECT_EQ(manager.getSuspended("Lock1"), nullptr);
  EXPECT_TRUE(deleted.empty());
}

TEST_F(SuspendableModeTest, ALaterSuspensionReplacesTheEarlierOne) {
  {
    SuspendableModeManager manager;
    app->pushMode(new GameMode());
    SuspendableMode* first = manager.activateSuspendableMode("CountingTestMode", "Same", args);
    manager.suspendMode(first);
    SuspendableMode* second = manager.activateSuspendableMode("CountingTestMode", "Other", args);
    // Activating under "Same" would resume the first mode instead of making a second. Renaming
    // works because suspendMode files a mode under the name it has at that moment.
    second->setName("Same");
    manager.suspendMode(second);
    EXPECT_EQ(manager.getSuspended("Same"), second);
    // Nothing else could reach the first one.
    EXPECT_EQ(deleted, std::vector<std::string>{"Same"});
    // Gives the manager two modes to hold at the end of the block: the second and this one. With
    // the first already gone, that makes 1 + 2 = 3 deletions.
    SuspendableMode* third = manager.activateSuspendableMode("CountingTestMode", "Kept", args);
    manager.suspendMode(third);
  }
  // The manager releases what it still holds.
  EXPECT_EQ(deleted.size(), 3u);
}

TEST_F(SuspendableModeTest, FailuresLeaveTheStackAndTableAsTheyWere) {
  SuspendableModeManager manager;
  GameMode* below = new GameMode();
  app->pushMode(below);
  EXPECT_EQ(failure([&] { manager.activateSuspendableMode("NoSuchType", "x", args); }),
            "AssertFailException: Assertion failed : pMode");
  EXPECT_EQ(app->getTopMode(), below);
  // Here the type is known, but the argument list is empty and reading element 0 raises the error.
  // Nothing may be left on the stack.
  EXPECT_EQ(failure([&] { manager.activateSuspendableMode("Puzzle", "x", Qel::List<Qel::String>()); }),
            "FatalErrorException: List index out of range : 0 (have 0)");
  EXPECT_EQ(app->getTopMode(), below);

  SuspendableMode* mode = manager.activateSuspendableMode("CountingTestMode", "Low", args);
  app->pushMode(new GameMode());
  std::string error = failure([&] { manager.suspendMode(mode); });
  EXPECT_NE(error.find("Only the topmost mode can call suspendMode()"), std::string::npos) << error;
  // The refusal must come before any change: no entry in the table, and the mode still on the
  // stack under the newer one.
  EXPECT_EQ(manager.getSuspended("Low"), nullptr);
  EXPECT_EQ(mode->getState(), GameMode::STATE_ON_STACK);
}

// A manager that decorates what it makes.
class DecoratingManager : public SuspendableModeManager {
 public:
  SuspendableMode* createMode(const char* type, const char* instance, const Qel::List<Qel::String>& a) override {
    SuspendableMode* mode = SuspendableModeManager::createMode(type, instance, a);
    // An unknown type comes back as null and has to be passed on as such.
    if (mode) mode->setName((mode->getName() + "+").getChars());
    return mode;
  }
};

TEST_F(SuspendableModeTest, ActivationUsesTheDerivedCreateMode) {
  DecoratingManager manager;
  SuspendableMode* mode = manager.activateSuspendableMode("CountingTestMode", "P", args);
  // The plus sign appears only if activation goes through the virtual createMode. The mode is then
  // also filed under the decorated name when suspended.
  EXPECT_EQ(mode->getName(), Qel::String("P+"));
  manager.suspendMode(mode);
  EXPECT_EQ(manager.getSuspended("P+"), mode);
}

}  // namespace
