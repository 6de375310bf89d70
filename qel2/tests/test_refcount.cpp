/*
 * Checks SmartPtr and the reference count kept inside the object it points to: each pointer adds
 * one, and the last to let go deletes the object. The test types raise a counter owned by the test
 * in their destructors, so a deletion can be seen after the object is gone, and a second one would
 * show as well.
 */
#include <gtest/gtest.h>

#include "qel2/refcount.h"

using namespace Qel;

namespace {

struct Counted : RefCountedObject {
  explicit Counted(int* deaths) : deaths(deaths) {}
  ~Counted() override { ++*deaths; }
  // Making a pointer from a bare this is sound because the count lives in the object: the new
  // pointer joins the existing owners.
  SmartPtr<Counted> self() { return SmartPtr<Counted>(this); }
  int* deaths;
};

struct Derived : Counted {
  using Counted::Counted;
};

struct Node : RefCountedObject {
  explicit Node(int* deaths) : deaths(deaths) {}
  ~Node() override { ++*deaths; }
  SmartPtr<Node> next;
  int* deaths;
};

// Two interfaces sharing one count through a virtual base.
struct IA : virtual RefCountedObject {};
struct IB : virtual RefCountedObject {};
struct Both : IA, IB {
  explicit Both(int* deaths) : deaths(deaths) {}
  ~Both() override { ++*deaths; }
  int* deaths;
};

}  // namespace

TEST(SmartPtr, CountsAndDeletesOnce) {
  int deaths = 0;
  {
    SmartPtr<Counted> a(new Counted(&deaths));
    EXPECT_EQ(a->getRefCount(), 1);
    {
      SmartPtr<Counted> b(a);
      EXPECT_EQ(a->getRefCount(), 2);
      SmartPtr<Counted>& same = a;
      a = same;
      a = b;
      EXPECT_EQ(a->getRefCount(), 2);
      SmartPtr<Counted> c = a->self();
      EXPECT_EQ(a->getRefCount(), 3);
      EXPECT_TRUE(a == c);
    }
    EXPECT_EQ(a->getRefCount(), 1);
    EXPECT_EQ(deaths, 0);
  }
  EXPECT_EQ(deaths, 1);
}

TEST(SmartPtr, AssigningNullDropsTheLastReference) {
  int deaths = 0;
  SmartPtr<Counted> a(new Counted(&deaths));
  a = SmartPtr<Counted>();
  EXPECT_EQ(deaths, 1);
  EXPECT_TRUE(isNULL(a));
  EXPECT_FALSE(notNULL(a));
  EXPECT_FALSE(a);
}

TEST(SmartPtr, WalkingAChainFreesEachPassedNode) {
  int deaths = 0;
  SmartPtr<Node> head(new Node(&deaths));
  head->next = new Node(&deaths);
  head->next->next = new Node(&deaths);
  SmartPtr<Node> p = head;
  head = SmartPtr<Node>();
  int walked = 0;
  while (p) {
    // The pointer being copied lives in the node that this assignment frees, so the next node must
    // be counted before the old one is released.
    p = p->next;
    ++walked;
    EXPECT_EQ(deaths, walked);
  }
  EXPECT_EQ(deaths, 3);
}

TEST(SmartPtr, DynamicCastAndConversion) {
  int deaths = 0;
  SmartPtr<Counted> plain(new Counted(&deaths));
  SmartPtr<Derived> none = dynamicCast<Derived>(plain);
  EXPECT_TRUE(isNULL(none));
  EXPECT_EQ(plain->getRefCount(), 1);

  SmartPtr<Derived> d(new Derived(&deaths));
  SmartPtr<Counted> base = d;
  EXPECT_EQ(d->getRefCount(), 2);
  SmartPtr<Derived> back = dynamicCast<Derived>(base);
  EXPECT_EQ(back.get(), d.get());
  EXPECT_EQ(d->getRefCount(), 3);
  EXPECT_TRUE(isNULL(dynamicCast<Derived>(static_cast<Counted*>(nullptr))));
}

TEST(SmartPtr, VirtualBaseHasOneCount) {
  int deaths = 0;
  Both* obj = new Both(&deaths);
  {
    // The two pointers reach the object through different bases; with separate counts, each would
    // delete it.
    SmartPtr<IA> a(obj);
    SmartPtr<IB> b(obj);
    EXPECT_EQ(obj->getRefCount(), 2);
  }
  EXPECT_EQ(deaths, 1);
}
