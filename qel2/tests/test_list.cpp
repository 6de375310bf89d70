/*
 * Exercises List as a doubly linked chain with two positions of its own: a cursor remembered by
 * index lookups and an iteration position moved by the iter calls. Expected contents are written
 * as standard vectors, and helpers convert lists, walk the links and turn range errors into text.
 * The areas covered are range checks, cursor upkeep, bulk copies and moves, joining, sorting,
 * iteration and ownership. Reading elements by index sets the cursor, so the order of reads and
 * changes matters in the tests that look at it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "qel2/list.h"

using Qel::FatalErrorException;
using Qel::List;
using Qel::SmartPtr;
using Qel::String;

namespace {

// Reads through get, so the conversion itself exercises index lookups and leaves a cursor behind
// in a list that is not empty.
template <class T>
std::vector<T> toVector(const List<T>& l) {
  std::vector<T> v;
  for (int i = 0; i < l.size(); ++i) v.push_back(l.get(i));
  return v;
}

std::vector<std::string> toStrings(const List<String>& l) {
  std::vector<std::string> v;
  for (int i = 0; i < l.size(); ++i) v.push_back(l[i].getChars());
  return v;
}

// Walks the chain both ways and checks it against the count.
template <class T>
void expectLinksConsistent(List<T>& l) {
  // getNode(0) raises on an empty list, hence the test first. The loop then compares each prev
  // link with the node just left and counts the nodes, so a lost node or a one-sided link shows
  // up.
  const auto* first = l.isEmpty() ? nullptr : l.getNode(0);
  int n = 0;
  const Qel::ListNode<T>* last = nullptr;
  for (auto* p = first; p; p = p->next) {
    EXPECT_EQ(p->prev, last);
    last = p;
    ++n;
  }
  EXPECT_EQ(n, l.size());
  if (last) {
    EXPECT_EQ(last->value, l.getTail());
  }
}

// Takes any call, so one table of cases can cover members with different signatures. "(nothing
// raised)" makes a call that wrongly succeeds fail with a readable difference.
std::string rangeMessage(const std::function<void()>& f) {
  try {
    f();
  } catch (const FatalErrorException& e) {
    return e.getMessage();
  }
  return "(nothing raised)";
}

// The counter is borrowed from the test and must outlive the object.
struct Listed {
  explicit Listed(int* deaths) : m_deaths(deaths) {}
  virtual ~Listed() { ++*m_deaths; }
  int* m_deaths;
};

// The child's destructor runs first and the base one after it, so deleting one such object adds 2.
// Deaths thus show whether deletion went through the virtual destructor.
struct ListedChild : Listed {
  using Listed::Listed;
  ~ListedChild() override { ++*m_deaths; }  // counts twice per object
};

struct SharedItem : Qel::RefCountedObject {};

// Element with a sort key and a tag that tells equal keys apart.
struct Keyed {
  int key;
  char tag;
  bool operator==(const Keyed& o) const { return key == o.key && tag == o.tag; }
};

// The tag is ignored, so elements with equal keys are equal to the sort while operator== can still
// tell them apart. The last parameter is the user value handed to sort.
bool keyLess(Keyed a, Keyed b, intptr_t) { return a.key < b.key; }
bool keyLessEqual(Keyed a, Keyed b, intptr_t) { return a.key <= b.key; }

std::string tags(const List<Keyed>& l) {
  std::string s;
  for (int i = 0; i < l.size(); ++i) s += l[i].tag;
  return s;
}

}  // namespace

TEST(ListBasics, EmptyList) {
  List<String> l;
  EXPECT_EQ(l.size(), 0);
  EXPECT_TRUE(l.isEmpty());
  EXPECT_STREQ(l.join(",").getChars(), "");
  // On an empty list even the start index 0 is accepted and gives an empty text, whereas
  // getNode(0) below raises.
  EXPECT_STREQ(l.joinRange(",", 0, -1).getChars(), "");
  l.sort();
  l.reverse();
  l.clear();
  EXPECT_TRUE(l.isEmpty());
  EXPECT_EQ(l.iterFirst(), nullptr);
  EXPECT_TRUE(l.iterAtEnd());
  EXPECT_EQ(rangeMessage([&] { l.getNode(0); }), "List index out of range : 0 (have 0)");
}

TEST(ListBasics, ConstructorsFromValuesKeepArgumentOrder) {
  // A single argument is the first element, not a count: this list holds one 7.
  EXPECT_EQ(toVector(List<int>(7)), (std::vector<int>{7}));
  EXPECT_EQ(toVector(List<int>(1, 2, 3, 4, 5, 6, 7, 8, 9, 10)),
            (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(toStrings(List<String>("x", String("y"), "z")), (std::vector<std::string>{"x", "y", "z"}));
}

// The message names the index that failed the check, which need not be the argument: insert(4)
// looks up the node before it, so 3 is reported. The cases share one list, which must be unchanged
// after every error.
TEST(ListBasics, RangeErrorsNameIndexAndCount) {
  List<int> l(10, 20, 30);
  struct Case {
    const char* what;
    std::function<void()> call;
    const char* message;
  } cases[] = {
      {"getNode(-1)", [&] { l.getNode(-1); }, "List index out of range : -1 (have 3)"},
      {"get(3)", [&] { l.get(3); }, "List index out of range : 3 (have 3)"},
      {"operator[](7)", [&] { l[7]; }, "List index out of range : 7 (have 3)"},
      {"set(3)", [&] { l.set(3, 1); }, "List index out of range : 3 (have 3)"},
      {"removeAt(-2)", [&] { l.removeAt(-2); }, "List index out of range : -2 (have 3)"},
      {"nodeAt(3)", [&] { l.nodeAt(3); }, "List index out of range : 3 (have 3)"},
      {"insert(4) names index - 1", [&] { l.insert(4, 1); }, "List index out of range : 3 (have 3)"},
      {"swap(0, 5)", [&] { l.swap(0, 5); }, "List index out of range : 5 (have 3)"},
      {"joinRange first", [] { List<String>("a").joinRange(",", 2, -1); },
       "List index out of range : 2 (have 1)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rangeMessage(c.call), c.message) << c.what;
    EXPECT_EQ(toVector(l), (std::vector<int>{10, 20, 30})) << c.what;
  }
  EXPECT_NO_THROW(l.swap(9, 9));  // same index: nothing, not even a check
}

TEST(ListBasics, RangeErrorCarriesSourceFile) {
  List<int> l;
  try {
    l.get(0);
    FAIL();
  } catch (const FatalErrorException& e) {
    EXPECT_NE(std::string(e.getFile()).find("list_impl"), std::string::npos);
    EXPECT_GT(e.getLine(), 0);
  }
}

TEST(ListBasics, EmptyEndsAndFinishedIterationRaiseInsteadOfCrashing) {
  List<int> l;
  // The head is looked up as index 0 and the tail as size() - 1, so an empty list reports 0 for
  // one and -1 for the other.
  EXPECT_EQ(rangeMessage([&] { l.getHead(); }), "List index out of range : 0 (have 0)");
  EXPECT_EQ(rangeMessage([&] { l.removeHead(); }), "List index out of range : 0 (have 0)");
  EXPECT_EQ(rangeMessage([&] { l.getTail(); }), "List index out of range : -1 (have 0)");
  l.add(1);
  l.iterFirst();
  // Steps past the sole element: the position is now 1, which is the index both errors below name.
  l.iterNext();
  EXPECT_EQ(rangeMessage([&] { l.iterValue(); }), "List index out of range : 1 (have 1)");
  EXPECT_EQ(rangeMessage([&] { l.iterRemove(); }), "List index out of range : 1 (have 1)");
  EXPECT_EQ(l.size(), 1);
}

TEST(ListBasics, InsertAtEveryPosition) {
  List<int> l;
  l.insert(0, 2);  // index 0 on an empty list
  l.insert(1, 4);  // index size() appends
  l.insert(1, 3);
  l.insert(0, 1);
  l.addHead(0);
  l.add(5);
  EXPECT_EQ(toVector(l), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(l.getHead(), 0);
  EXPECT_EQ(l.getTail(), 5);
  // A null node means before the first element. The list then has seven elements, so node 6 is the
  // last and the next call appends.
  l.insertAfter(nullptr, -1);
  l.insertAfter(l.getNode(6), 6);
  EXPECT_EQ(toVector(l), (std::vector<int>{-1, 0, 1, 2, 3, 4, 5, 6}));
  expectLinksConsistent(l);
}

TEST(ListBasics, CursorFollowsLookupsAndDropsOnChanges) {
  List<int> l(0, 1, 2, 3, 4);
  EXPECT_FALSE(l.hasCursor());
  EXPECT_EQ(l.get(1), 1);
  EXPECT_TRUE(l.hasCursor());
  EXPECT_EQ(l.get(3), 3);  // onward from the cursor
  EXPECT_EQ(l.get(2), 2);  // below the cursor: back from it
  l.add(5);
  EXPECT_FALSE(l.hasCursor());
  // The cursor was dropped by add, so this lookup cannot start from it. A position kept across a
  // change could point to a shifted or freed node.
  EXPECT_EQ(l.get(4), 4);
  EXPECT_EQ(l.get(5), 5);
  l.removeAt(2);
  EXPECT_FALSE(l.hasCursor());
  EXPECT_EQ(toVector(l), (std::vector<int>{0, 1, 3, 4, 5}));
  // A search that finds its element leaves the cursor there, and reverse must then drop it, since
  // index 3 would belong to another node.
  l.indexOf(4);
  EXPECT_TRUE(l.hasCursor());
  l.reverse();
  EXPECT_FALSE(l.hasCursor());
  EXPECT_EQ(l.get(0), 5);
  l.resetCursor();
  EXPECT_FALSE(l.hasCursor());

  // swap(0, 5) on three elements checks 0 first: the cursor is left there.
  List<int> three(1, 2, 3);
  // The range check of index 5 fails after the lookup of 0 and before anything is exchanged.
  EXPECT_THROW(three.swap(0, 5), FatalErrorException);
  EXPECT_TRUE(three.hasCursor());
  three.sort();
  EXPECT_FALSE(three.hasCursor());
}

// Random operations checked against std::vector, so that a stale cursor or a
// broken link shows up as a wrong element.
TEST(ListBasics, RandomOperationsMatchVector) {
  // The fixed seed makes a failure repeatable with the same standard library.
  std::mt19937 rng(12345);
  List<int> l;
  std::vector<int> v;
  // Needs n of at least 1, because the range 0 to n - 1 must not be empty. That is why operations
  // on an existing element are guarded by if (n), while insert picks from n + 1 positions and may
  // append.
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  for (int step = 0; step < 4000; ++step) {
    // The step number enters the list at most once, so the elements stay distinct and one in the
    // wrong place cannot pass for another.
    int value = step;
    int n = static_cast<int>(v.size());
    switch (pick(11)) {
      case 0: l.add(value); v.push_back(value); break;
      case 1: l.addHead(value); v.insert(v.begin(), value); break;
      case 2: {
        int i = pick(n + 1);
        l.insert(i, value);
        v.insert(v.begin() + i, value);
        break;
      }
      case 3:
        if (n) {
          int i = pick(n);
          EXPECT_EQ(l.removeAt(i), v[i]);
          v.erase(v.begin() + i);
        }
        break;
      case 4:
        if (n) {
          int i = pick(n);
          l.set(i, value);
          v[i] = value;
        }
        break;
      case 5:
        if (n) {
          // Both indexes may be the same, which covers swapping an element with itself.
          int i = pick(n), j = pick(n);
          l.swap(i, j);
          std::swap(v[i], v[j]);
        }
        break;
      case 6: l.reverse(); std::reverse(v.begin(), v.end()); break;
      case 8: l.sort(); std::sort(v.begin(), v.end()); break;
      case 7:
        if (n) {
          EXPECT_EQ(l.removeHead(), v.front());
          v.erase(v.begin());
        }
        break;
      default:
        if (n) {
          int i = pick(n);
          // Reads in between the changes matter: they set the cursor that the next change has to
          // drop or adjust.
          ASSERT_EQ(l[i], v[i]) << "step " << step;
        }
        break;
    }
    ASSERT_EQ(l.size(), static_cast<int>(v.size()));
  }
  EXPECT_EQ(toVector(l), v);
  expectLinksConsistent(l);
}

TEST(ListSearch, IndexOfRemoveAndContains) {
  List<String> l("a", "b", "a", "c");
  EXPECT_EQ(l.indexOf("a"), 0);
  EXPECT_EQ(l.indexOf("c"), 3);
  EXPECT_EQ(l.indexOf("z"), -1);
  EXPECT_TRUE(l.containsValue("b"));
  EXPECT_FALSE(l.containsValue("B"));
  l.remove("z");
  EXPECT_EQ(toStrings(l), (std::vector<std::string>{"a", "b", "a", "c"}));
  l.remove("a");  // only the first
  EXPECT_EQ(toStrings(l), (std::vector<std::string>{"b", "a", "c"}));
  // The argument refers to the string inside the node that is about to go, so remove must not read
  // it after freeing that node.
  l.remove(l[1]);  // a reference into the list itself
  EXPECT_EQ(toStrings(l), (std::vector<std::string>{"b", "c"}));
}

TEST(ListBulk, AddAllAndAddAllAtHead) {
  List<int> l(1, 2);
  // If the size were read again in every round, the list would grow ahead of the loop and the call
  // would not end.
  l.addAll(l);  // size read once: doubles
  EXPECT_EQ(toVector(l), (std::vector<int>{1, 2, 1, 2}));
  List<String> c("c");
  c.addAllAtHead(List<String>("a", "b"));
  EXPECT_EQ(toStrings(c), (std::vector<std::string>{"a", "b", "c"}));
  // The added block keeps its order. Adding at the head of the list being read shifts its
  // elements, which must not make the call pick the wrong ones.
  c.addAllAtHead(c);
  EXPECT_EQ(toStrings(c), (std::vector<std::string>{"a", "b", "c", "a", "b", "c"}));
}

TEST(ListBulk, CopiesAreIndependentAndSelfAssignmentKeepsContent) {
  List<String> a("x", "y");
  List<String> b(a);
  b.set(0, "changed");
  EXPECT_EQ(toStrings(a), (std::vector<std::string>{"x", "y"}));
  List<String> c("old");
  c = a;
  EXPECT_EQ(toStrings(c), (std::vector<std::string>{"x", "y"}));
  List<String>& alias = a;
  // Clearing the target before copying would lose the content here, as source and target are the
  // same list.
  a = alias;
  EXPECT_EQ(toStrings(a), (std::vector<std::string>{"x", "y"}));

  List<List<int>> nested;
  nested.add(List<int>(1, 2));
  List<List<int>> nestedCopy(nested);
  // Changes the inner list of the copy in place; the original stays at two elements because the
  // inner lists were copied as well.
  nestedCopy[0].add(3);
  EXPECT_EQ(nested[0].size(), 2);
  EXPECT_EQ(nestedCopy[0].size(), 3);
}

TEST(ListBulk, AMovedListLeavesItsSourceEmptyAndUsable) {
  List<String> a("x", "y", "z");
  (void)a[1];  // a cursor to carry over
  List<String> b(std::move(a));
  EXPECT_EQ(toStrings(b), (std::vector<std::string>{"x", "y", "z"}));
  EXPECT_EQ(b[2], "z");
  EXPECT_TRUE(a.isEmpty());  // NOLINT(bugprone-use-after-move): the moved-from state is the point
  a.add("again");
  EXPECT_EQ(toStrings(a), (std::vector<std::string>{"again"}));

  List<String> c("old");
  c = std::move(b);
  EXPECT_EQ(toStrings(c), (std::vector<std::string>{"x", "y", "z"}));
  EXPECT_EQ(b.size(), 0);  // NOLINT(bugprone-use-after-move)
  List<String>& alias = c;
  // Moving a list into itself must keep the content, though a move otherwise leaves its source
  // empty.
  c = std::move(alias);
  EXPECT_EQ(toStrings(c), (std::vector<std::string>{"x", "y", "z"}));
}

TEST(ListBulk, SmartPtrElementsHoldReferences) {
  SmartPtr<SharedItem> p(new SharedItem);
  {
    List<SmartPtr<SharedItem>> l;
    l.add(p);
    l.add(p);
    // p and the two elements make 3. The local copy raises it to 4, and removing one element
    // brings it back to 3.
    EXPECT_EQ(p->getRefCount(), 3);
    SmartPtr<SharedItem> got = l.get(0);
    EXPECT_EQ(p->getRefCount(), 4);
    EXPECT_EQ(l.indexOf(p), 0);
    l.removeAt(0);
    EXPECT_EQ(p->getRefCount(), 3);
  }
  EXPECT_EQ(p->getRefCount(), 1);
}

// A last index of -1 means up to the end, and one beyond the end is cut back. A last index before
// the first still yields the first element, so 3 to 1 gives "d".
TEST(ListJoin, JoinAndJoinRange) {
  List<String> l("a", "b", "c", "d");
  EXPECT_STREQ(l.join(", ").getChars(), "a, b, c, d");
  EXPECT_STREQ(List<String>("only").join("-").getChars(), "only");
  struct Case {
    int first, last;
    const char* expected;
  } cases[] = {{0, -1, "a-b-c-d"}, {1, 2, "b-c"}, {2, 100, "c-d"}, {3, 1, "d"}, {3, -1, "d"}, {0, 0, "a"}};
  for (const Case& c : cases)
    EXPECT_STREQ(l.joinRange("-", c.first, c.last).getChars(), c.expected) << c.first << ".." << c.last;
  EXPECT_STREQ(l.joinRange("-", 0, -1).getChars(), l.join("-").getChars());
}

// When the comparison says false for equal keys, the right element is taken first, so a strict
// comparison reverses equal elements and a non-strict one keeps them in order. In the fourth case
// the keys 2, 1, 2, 1 tagged a to d give "dbca" with < and "bdac" with <=.
TEST(ListSort, StrictComparisonPutsEqualRightElementFirst) {
  struct Case {
    std::vector<Keyed> input;
    const char* strict;
    const char* nonStrict;
  } cases[] = {
      {{{1, 'x'}, {1, 'y'}}, "yx", "xy"},
      {{{1, 'a'}, {1, 'b'}, {1, 'c'}}, "cba", "abc"},
      {{{1, 'a'}, {1, 'b'}, {1, 'c'}, {1, 'd'}, {1, 'e'}}, "edcba", "abcde"},
      {{{2, 'a'}, {1, 'b'}, {2, 'c'}, {1, 'd'}}, "dbca", "bdac"},
      {{{3, 'a'}, {1, 'b'}, {2, 'c'}, {1, 'd'}, {3, 'e'}, {2, 'f'}, {1, 'g'}}, "gdbfcea", "bdgcfae"},
  };
  for (const Case& c : cases) {
    List<Keyed> strict, nonStrict;
    for (const Keyed& k : c.input) {
      strict.add(k);
      nonStrict.add(k);
    }
    strict.sort(keyLess, 0);
    nonStrict.sort(keyLessEqual, 0);
    EXPECT_EQ(tags(strict), c.strict);
    EXPECT_EQ(tags(nonStrict), c.nonStrict);
    expectLinksConsistent(strict);
    expectLinksConsistent(nonStrict);
  }
}

TEST(ListSort, NonStrictIsStableOnRandomData) {
  std::mt19937 rng(7);
  for (int n : {0, 1, 2, 3, 7, 8, 9, 100, 257}) {
    std::vector<Keyed> v;
    List<Keyed> l;
    for (int i = 0; i < n; ++i) {
      // Just five different keys, so equal ones are frequent, and the tag records the original
      // position that a stable sort has to preserve. The sizes include 0, 1 and lengths on both
      // sides of a power of two.
      Keyed k{static_cast<int>(rng() % 5), static_cast<char>(i)};
      v.push_back(k);
      l.add(k);
    }
    std::stable_sort(v.begin(), v.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    l.sort(keyLessEqual, 0);
    EXPECT_EQ(toVector(l), v) << n;
  }
}

TEST(ListSort, DefaultOrderUserValueAndSingleElement) {
  List<String> s("b", "a", "c", "B", "ab");
  s.sort();
  // The default order compares bytes, so the capital "B" comes before "a", and a prefix comes
  // before the longer text.
  EXPECT_EQ(toStrings(s), (std::vector<std::string>{"B", "a", "ab", "b", "c"}));

  List<int> l(3, 1, 2);
  // The 1 passed after the comparison arrives as its third argument and selects descending order.
  l.sort([](int a, int b, intptr_t descending) { return descending ? a > b : a < b; }, 1);
  EXPECT_EQ(toVector(l), (std::vector<int>{3, 2, 1}));

  List<int> one(5);
  one.get(0);
  // Sorting one element changes nothing in the order but must still drop the cursor, as any other
  // sort does.
  one.sort();
  EXPECT_FALSE(one.hasCursor());
  EXPECT_EQ(toVector(one), (std::vector<int>{5}));
}

TEST(ListSort, ThrowingComparisonLosesNoElement) {
  List<int> l;
  // 7 and 20 have no common factor, so this is a shuffled 0 to 19 without duplicates. A lost or
  // doubled element is then visible after sorting.
  for (int i = 0; i < 20; ++i) l.add((i * 7) % 20);
  int calls = 0;
  auto compare = [&calls](int a, int b, intptr_t) {
    // Throws on the 25th comparison, partway through the sort, when the chain may be split into
    // pieces that have to be joined again.
    if (++calls == 25) throw std::runtime_error("compare");
    return a < b;
  };
  EXPECT_THROW(l.sort(std::ref(compare), 0), std::runtime_error);
  std::vector<int> v = toVector(l);
  // The order after an aborted sort is left open, so the values are put in order before they are
  // compared.
  std::sort(v.begin(), v.end());
  std::vector<int> all(20);
  for (int i = 0; i < 20; ++i) all[i] = i;
  EXPECT_EQ(v, all);
  expectLinksConsistent(l);
}

TEST(ListOrder, ReverseTwiceRestores) {
  List<int> l(1, 2, 3, 4);
  l.reverse();
  EXPECT_EQ(toVector(l), (std::vector<int>{4, 3, 2, 1}));
  // Head and tail are checked besides the forward order, as reversing has to exchange them along
  // with the links.
  EXPECT_EQ(l.getTail(), 1);
  EXPECT_EQ(l.getHead(), 4);
  expectLinksConsistent(l);
  l.reverse();
  EXPECT_EQ(toVector(l), (std::vector<int>{1, 2, 3, 4}));
}

// Each element of b cancels at most one equal element of a, and the rest keep their order: 1, 2,
// 2, 3 without 2, 4 leaves 1, 2, 3. The elements of b without a partner have no effect.
TEST(ListOrder, Difference) {
  struct Case {
    std::vector<int> a, b, expected;
  } cases[] = {
      {{1, 2, 2, 3}, {2, 4}, {1, 2, 3}},
      {{1, 2}, {}, {1, 2}},
      {{}, {1}, {}},
      {{1, 3, 5}, {0, 1, 2, 3, 4, 5, 6}, {}},
      {{1, 1, 1}, {1}, {1, 1}},
  };
  for (const Case& c : cases) {
    List<int> a, b;
    for (int x : c.a) a.add(x);
    for (int x : c.b) b.add(x);
    EXPECT_EQ(toVector(List<int>::difference(a, b)), c.expected);
  }
  // Just the addresses are used; the pointers are compared, not the values behind them.
  int objects[3];
  List<int*> pa(&objects[0], &objects[1], &objects[2]);
  List<int*> pb(&objects[1]);
  EXPECT_EQ(toVector(List<int*>::difference(pa, pb)), (std::vector<int*>{&objects[0], &objects[2]}));
}

TEST(ListIteration, IterRemoveMovesToSuccessorKeepingIndex) {
  List<String> l("a", "b", "c");
  l.iterFirst();
  l.iterNext();
  EXPECT_EQ(l.getIterIndex(), 1);
  // Removing "b" moves the position to "c", which takes over index 1. A loop that removes must
  // therefore not call iterNext as well, or it would skip an element.
  EXPECT_STREQ(l.iterRemove().getChars(), "b");
  EXPECT_STREQ(l.iterValue().getChars(), "c");
  EXPECT_EQ(l.getIterIndex(), 1);
  EXPECT_STREQ(l.iterRemove().getChars(), "c");
  EXPECT_TRUE(l.iterAtEnd());
  EXPECT_EQ(toStrings(l), (std::vector<std::string>{"a"}));
  // An element added right behind the position is visited next.
  l.iterFirst();
  l.add("d");
  EXPECT_STREQ(l.iterNext()->value.getChars(), "d");
}

TEST(ListOwnership, ClearKeepsObjectsDeleteAllDeletesThem) {
  int deaths = 0;
  Listed* a = new Listed(&deaths);
  Listed* b = new ListedChild(&deaths);
  List<Listed*> l;
  l.add(a);
  l.add(nullptr);
  l.add(b);
  // The copy shares the pointers, so it can still delete the objects after the first list has been
  // cleared without deleting them.
  List<Listed*> copy(l);
  l.iterFirst();
  l.clear();
  EXPECT_EQ(deaths, 0);
  EXPECT_TRUE(l.iterAtEnd());
  EXPECT_TRUE(l.isEmpty());

  // Starts an iteration so that the checks below show deleteAll ending it instead of leaving the
  // position on a freed node.
  copy.iterFirst();
  copy.deleteAll();  // the null element is skipped; b through its virtual destructor
  // The plain object adds 1 and the child 2, which makes 3 for two objects.
  EXPECT_EQ(deaths, 3);
  EXPECT_TRUE(copy.isEmpty());
  EXPECT_TRUE(copy.iterAtEnd());
  EXPECT_FALSE(copy.hasCursor());
}

TEST(ListOwnership, HeapListReleasedBySmartPtr) {
  SmartPtr<SharedItem> element(new SharedItem);
  {
    // The handle owns the list and the list's element holds a reference to the item, so leaving
    // the block frees both and the count drops back to 1.
    SmartPtr<List<SmartPtr<SharedItem>>> held(new List<SmartPtr<SharedItem>>);
    held->add(element);
    EXPECT_EQ(element->getRefCount(), 2);
  }
  EXPECT_EQ(element->getRefCount(), 1);
}
