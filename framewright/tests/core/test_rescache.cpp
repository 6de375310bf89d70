/*
 * Checks when the resource cache loads, keeps and drops objects. The loader counts its calls and
 * throws for one name, so the tests can tell a cached object from a fresh one and see what a
 * failed load leaves behind.
 */
#include <gtest/gtest.h>

#include "qel2/error.h"
#include "core/rescache.h"

using Qel::SmartPtr;

namespace {

struct Thing : Qel::RefCountedObject {
  explicit Thing(const char* n) : name(n) {}
  Qel::String name;
};

struct CountingLoader : IResourceLoader<Thing> {
  int loads = 0;
  Thing* load(const char* name) override {
    ++loads;
    if (Qel::String(name) == "broken") QTHROW(Qel::ResourceException, "cannot load broken");
    return new Thing(name);
  }
  bool canLoad(const char* name) override { return Qel::String(name) != "broken"; }
};

struct ResCacheTest : ::testing::Test {
  CountingLoader loader;
  ResCache<Thing> cache;
  void SetUp() override { cache.setLoader(&loader); }
};

TEST_F(ResCacheTest, LoadsOnceAndUnloadsOnlyWhenUnused) {
  SmartPtr<Thing> a = cache.get("a");
  EXPECT_EQ(cache.get("a"), a);
  EXPECT_EQ(loader.loads, 1);
  EXPECT_FALSE(cache.unloadIfUnused("a"));  // still held here
  EXPECT_TRUE(cache.has("a"));
  // The test's own reference has to go first; while it exists, the cache must refuse to unload.
  a.release();
  EXPECT_TRUE(cache.unloadIfUnused("a"));
  EXPECT_FALSE(cache.has("a"));
  EXPECT_FALSE(cache.unloadIfUnused("a"));
}

TEST_F(ResCacheTest, KeptObjectsStay) {
  cache.add("k", SmartPtr<Thing>(new Thing("k")), true);
  // Nobody else holds the object, so only the keep flag passed to add prevents the unload.
  EXPECT_FALSE(cache.unloadIfUnused("k"));
  EXPECT_TRUE(cache.has("k"));
}

TEST_F(ResCacheTest, StoringOffLoadsEveryTime) {
  // The setter returns the previous setting: true here, and false when storing is switched back
  // on.
  EXPECT_TRUE(cache.setStoringEnabled(false));
  SmartPtr<Thing> one = cache.get("x");
  SmartPtr<Thing> two = cache.get("x");
  EXPECT_NE(one, two);
  EXPECT_EQ(cache.size(), 0);
  EXPECT_FALSE(cache.setStoringEnabled(true));
}

TEST_F(ResCacheTest, BrokenEntriesAndLoaderFailures) {
  EXPECT_THROW(cache.get("broken"), Qel::ResourceException);
  // A load that throws must not leave an entry behind.
  EXPECT_EQ(cache.size(), 0);
  cache.add("null", SmartPtr<Thing>(), false);
  try {
    cache.unloadIfUnused("null");
    FAIL() << "no exception";
  } catch (const Qel::AssertFailException& e) {
    EXPECT_STREQ(e.getMessage(), "Assertion failed : nRef >= 2");
  }
}

}  // namespace
