/*
 * Checks the trace stack and the exceptions that carry a picture of it. A TraceFrame is on the
 * stack while it is in scope, notes go to the top frame, and an exception takes a TraceSnapshot
 * when it is made, which the format functions turn into text. The tests share one stack,
 * g_traceStack, so they compare with the depth found at the start and not with 0.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "qel2/error.h"
#include "qel2/str.h"
#include "qel2/tracereport.h"

using namespace Qel;

namespace {

// Three nested traced functions; the innermost raises the given kind.
template <class Kind>
[[noreturn]] void innermost() {
  // The last argument, 1 here and 0 in the callers, is what puts the $ before the name in the
  // listing.
  TraceFrame frame("Walker::innermost", "walker.cpp", 30, 1);
  TraceFrame::setNote("[scene1]");
  // The % must come out as it is: QTHROW takes a finished message, while QTHROWF formats one.
  QTHROW(Kind, "it broke at 50%");
}

template <class Kind>
void middle() {
  TraceFrame frame("Walker::middle", "walker.cpp", 20, 0);
  innermost<Kind>();
}

template <class Kind>
void outermost() {
  TraceFrame frame("Walker::outermost", "walker.cpp", 10, 0);
  middle<Kind>();
}

template <class Kind>
void expectReport(const char* className) {
  int depth = TraceFrame::depth();
  try {
    outermost<Kind>();
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(TraceFrame::depth(), depth) << "unwinding pops every frame";
    EXPECT_STREQ(e.getClassName(), className);
    EXPECT_STREQ(e.getMessage(), "it broke at 50%");
    EXPECT_STREQ(e.getFile(), __FILE__);
    EXPECT_GT(e.getLine(), 0);

    String line = formatErrorLine(e);
    std::string expected = std::string("Error : it broke at 50% [") + __FILE__ + ":" + std::to_string(e.getLine()) + "]\n";
    EXPECT_STREQ(line.getChars(), expected.c_str());

    const TraceSnapshot& t = e.getTrace();
    // The three frames are popped by now, but the snapshot was taken at the throw and still holds
    // them on top of what was there before.
    ASSERT_EQ(t.count, depth + 3);
    String listing = formatStackTrace(&t, "M: ");
    std::string text = listing.getChars();
    // The last three lines are ours, outermost first, numbered down to 00.
    std::string tail =
        "M: [02] Walker::outermost [walker.cpp 10]\n"
        "M: [01] Walker::middle [walker.cpp 20]\n"
        "M: [00] $Walker::innermost [walker.cpp 30] - [scene1]\n";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    EXPECT_EQ(text.rfind("M: ----- Stack trace -----\n", 0), 0u);
  }
}

}  // namespace

TEST(Trace, EveryExceptionKindReportsItselfWithTheTrace) {
  expectReport<Exception>("Exception");
  expectReport<FatalErrorException>("FatalErrorException");
  expectReport<AssertFailException>("AssertFailException");
  expectReport<BadStreamFormatException>("BadStreamFormatException");
  expectReport<ResourceException>("ResourceException");
  expectReport<BadStateException>("BadStateException");
  expectReport<FileAccessException>("FileAccessException");
  expectReport<BadParmException>("BadParmException");
}

TEST(Trace, NotesAreCutAt255Characters) {
  TraceFrame frame("T::notes", "t.cpp", 1, 0);
  int top = TraceFrame::depth() - 1;
  std::string longNote(300, 'x');
  TraceFrame::setNote(longNote.c_str());
  EXPECT_EQ(std::string(g_traceStack.notes[top]), std::string(255, 'x'));

  TraceFrame::setNote(std::string(250, 'a').c_str());
  // 250 characters leave room for 5 of the 9 appended, bcdef, before the limit of 255.
  TraceFrame::appendNote("bcdefghij");
  EXPECT_EQ(std::string(g_traceStack.notes[top]), std::string(250, 'a') + "bcdef");

  TraceFrame::clearNote();
  EXPECT_STREQ(g_traceStack.notes[top], "");

  TraceFrame::setNote("[");
  TraceFrame::appendNote("name");
  TraceFrame::appendNote("]");
  EXPECT_STREQ(g_traceStack.notes[top], "[name]");
}

TEST(Trace, SnapshotNamesAndCopies) {
  TraceFrame a("A::a", "a.cpp", 1, 0);
  TraceFrame b("B::b", "b.cpp", 2, 1);
  TraceSnapshot snap;
  TraceSnapshot copy(snap);
  ASSERT_EQ(copy.count, snap.count);
  int n = snap.count;
  EXPECT_STREQ(copy.getName(n - 1), "$B::b");
  EXPECT_STREQ(copy.getName(n - 2), "A::a");
  EXPECT_STREQ(copy.getName(n), "");
  EXPECT_STREQ(copy.getName(n + 10), "");
  // This compares addresses, not text: the copy must have storage of its own for the note.
  EXPECT_NE(copy.notes[n - 1], snap.notes[n - 1]) << "notes are duplicated";
}

TEST(Trace, EmptySnapshotPrintsOnlyTheHeading) {
  // Depth 0 hides the existing frames while the snapshot is taken, and must be put back so that
  // later pushes and pops match. The copy is made after that and still has count 0, since copying
  // a TraceSnapshot does not look at the stack again.
  int saved = g_traceStack.depth;
  g_traceStack.depth = 0;
  TraceSnapshot snap;
  g_traceStack.depth = saved;
  TraceSnapshot copy(snap);
  EXPECT_EQ(snap.count, 0);
  EXPECT_EQ(copy.count, 0);
  EXPECT_STREQ(formatStackTrace(&copy, "M: ").getChars(), "M: ----- Stack trace -----\n");
  EXPECT_STREQ(formatStackTrace(nullptr, "M: ").getChars(), "M: ----- Stack trace not available -----\n");
}

namespace {
// recurse(3000) has 3001 frames alive when n reaches 0, and the deepest call reads the depth. The
// depth goes on counting when frames are no longer recorded, so that each pop matches its push.
int recurse(int n) {
  TraceFrame frame("R::recurse", "r.cpp", 1, 0);
  return n == 0 ? TraceFrame::depth() : recurse(n - 1);
}
}  // namespace

TEST(Trace, DeepStacksStopRecordingButStayBalanced) {
  int depth = TraceFrame::depth();
  EXPECT_EQ(recurse(3000), depth + 3001);
  EXPECT_EQ(TraceFrame::depth(), depth);
  {
    // Deep snapshot holds only the recorded frames.
    struct Deep {
      static int snapCount(int n) {
        TraceFrame frame("D::deep", "d.cpp", 1, 0);
        TraceFrame::setNote("ignored when unrecorded");
        if (n == 0) return TraceSnapshot().count;
        return snapCount(n - 1);
      }
    };
    EXPECT_EQ(Deep::snapCount(2500), kTraceCapacity);
  }
  EXPECT_EQ(TraceFrame::depth(), depth);
}

TEST(Trace, OtherThreadsDoNotTouchTheStack) {
  int depth = TraceFrame::depth();
  int seen = -1;
  // The frame and note of this thread must not show in the depth, neither inside the thread nor
  // after it. join() comes before seen is read, so the two threads do not race on it.
  std::thread t([&] {
    TraceFrame frame("Audio::callback", "audio.cpp", 1, 0);
    TraceFrame::setNote("audio");
    seen = TraceFrame::depth();
  });
  t.join();
  EXPECT_EQ(seen, depth);
  EXPECT_EQ(TraceFrame::depth(), depth);
}

// Unlike a copied TraceSnapshot, a copied exception records the stack where the copy is made;
// class name, file and line come from the source.
TEST(Exception, CopyTakesANewSnapshotAndSetMessageReplaces) {
  struct Maker {
    static AssertFailException at(int n) {
      TraceFrame frame("M::at", "m.cpp", 1, 0);
      if (n == 0) return AssertFailException("src/x.cpp", 12, "Assertion failed : nMin <= nMax");
      return at(n - 1);
    }
  };
  int depth = TraceFrame::depth();
  // Made 5 frames deep; copied (below) at our depth.
  AssertFailException* made = nullptr;
  {
    struct Holder {
      static AssertFailException* make() {
        TraceFrame frame("H::make", "h.cpp", 1, 0);
        // at(3) adds four frames, n from 3 to 0, and make() one, giving 5. This holds only if the
        // returned object is built straight in its final place: a copy made here would record its
        // own, smaller depth.
        return new AssertFailException(Maker::at(3));
      }
    };
    made = Holder::make();
  }
  EXPECT_EQ(made->getTrace().count, depth + 5) << "made five frames deep";
  AssertFailException copy(*made);
  EXPECT_EQ(copy.getTrace().count, depth);
  EXPECT_STREQ(copy.getClassName(), "AssertFailException");
  EXPECT_EQ(copy.getLine(), 12);
  EXPECT_STREQ(copy.getFile(), "src/x.cpp");
  copy.setMessage("changed");
  EXPECT_STREQ(copy.getMessage(), "changed");
  EXPECT_STREQ(made->getMessage(), "Assertion failed : nMin <= nMax");
  delete made;
}

TEST(Exception, AssertMacroQuotesTheExpression) {
  // 3 <= 2 is false, so the assertion fires; its message holds the names from the source and not
  // the numbers.
  int nMin = 3, nMax = 2;
  try {
    QASSERT(nMin <= nMax);
    FAIL();
  } catch (const AssertFailException& e) {
    EXPECT_STREQ(e.getMessage(), "Assertion failed : nMin <= nMax");
  }
  try {
    QTHROWF(FatalErrorException, "Unknown command '%s'", "jump");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.getClassName(), "FatalErrorException");
    EXPECT_STREQ(e.getMessage(), "Unknown command 'jump'");
  }
}
