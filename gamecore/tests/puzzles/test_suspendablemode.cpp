#include <gtest/gtest.h>

#include <qel2/error.h>

#include "puzzles/suspendablemode.h"

namespace {

SuspendableMode* makePlain(const Qel::List<Qel::String>&) { return new SuspendableMode(); }

TEST(SuspendableModeRegistryTest, TypeNamesAreCaseInsensitiveAndRegisteredOnce) {
  SuspendableModeManager manager;
  EXPECT_TRUE(SuspendableModeManager::registerFactory("PlainTestMode", makePlain));
  EXPECT_TRUE(SuspendableModeManager::hasFactory("plaintestmode"));
  try {
    SuspendableModeManager::registerFactory("PLAINTESTMODE", makePlain);
    FAIL() << "a second factory was accepted";
  } catch (const Qel::FatalErrorException& e) {
    EXPECT_NE(std::string(e.getMessage()).find("Factory for 'plaintestmode' already registered"), std::string::npos);
  }
  Qel::List<Qel::String> args;
  SuspendableMode* mode = manager.createMode("plainTESTmode", "first", args);
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(mode->getName(), Qel::String("first"));
  delete mode;
  EXPECT_EQ(manager.createMode("NoSuchType", "x", args), nullptr);
}

}  // namespace
