/*
 * Pins down the integer rectangle with tables of inputs and expected results, mostly by comparing
 * its text form "(left, top - right, bottom)" with a literal. The first test ties that text to the
 * fields and getters, and the later ones rely on it. A final false in the constructor keeps the
 * corners as written, while true or no flag sorts them. The tables centre on half-open edges,
 * inverted or empty rectangles, and rounding toward zero.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <string>

#include "graphics/rect.h"

namespace {

std::string show(const Rect& r) { return r.toString().getChars(); }

// The edges are stored in this order.
static_assert(offsetof(Rect, top) == 0 && offsetof(Rect, left) == 4 && offsetof(Rect, bottom) == 8 &&
              offsetof(Rect, right) == 12 && sizeof(Rect) == 16);

TEST(RectTest, FieldsAndText) {
  Rect r;
  EXPECT_EQ(show(r), "(0, 0 - 0, 0)");
  r.left = 1;
  r.top = 2;
  r.right = 3;
  r.bottom = 4;
  EXPECT_EQ(show(r), "(1, 2 - 3, 4)");
  EXPECT_EQ(r.getLeft(), 1);
  EXPECT_EQ(r.getTop(), 2);
  EXPECT_EQ(r.getRight(), 3);
  EXPECT_EQ(r.getBottom(), 4);
  EXPECT_EQ(show(Rect(-5, -6, 7, 8, false)), "(-5, -6 - 7, 8)");
}

TEST(RectTest, ConstructionAndNormalise) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Converting a Point drops the fraction toward zero, so 1.9 becomes 1 and -1.9 becomes -1;
  // rounding down would give -2.
  struct Case {
    Rect r;
    const char* expected;
  } cases[] = {
      {Rect(10, 20, 0, 5, true), "(0, 5 - 10, 20)"},
      {Rect(10, 20, 0, 5, false), "(10, 20 - 0, 5)"},
      {Rect(10, 20, 0, 5), "(0, 5 - 10, 20)"},
      {Rect(1, 2, 3, 4, true), "(1, 2 - 3, 4)"},
      {Rect(Point(1.9f, -1.9f), Point(3.5f, 2.5f), false), "(1, -1 - 3, 2)"},
      {Rect(Point(3.5f, 2.5f), Point(1.9f, -1.9f), true), "(1, -1 - 3, 2)"},
      {Rect(Point(3.5f, 2.5f), Point(1.9f, -1.9f), false), "(3, 2 - 1, -1)"},
      // Floats outside the int range saturate; NaN gives 0.
      {Rect(Point(-1e20f, nan), Point(1e20f, 5e9f), false), "(-2147483648, 0 - 2147483647, 2147483647)"},
  };
  for (const Case& c : cases) EXPECT_EQ(show(c.r), c.expected);

  Rect s(1, 2, 3, 4, false);
  // set() without a flag sorts, although s was constructed with false. The axes are sorted
  // separately: 9 and -3 change places while -1 and 7 stay.
  s.set(9, -1, -3, 7);
  EXPECT_EQ(show(s), "(-3, -1 - 9, 7)");
}

TEST(RectTest, SizesAndCorners) {
  Rect r(-3, 4, 10, 11, false);
  EXPECT_EQ(r.getWidth(), 13);
  EXPECT_EQ(r.getHeight(), 7);
  EXPECT_EQ(r.getSize(), Point(13.0f, 7.0f));
  EXPECT_EQ(r.getTopLeft(), Point(-3.0f, 4.0f));
  EXPECT_EQ(r.getBottomRight(), Point(10.0f, 11.0f));

  // The centre is the sum of two opposite edges halved toward zero: -5 + 0 gives -2, where
  // rounding down would give -3. In the last row left + right is 4294967247, too large for a
  // 32-bit int, so a plain int sum would fail there.
  struct Case {
    int left, top, right, bottom;
    int cx, cy;
  } centres[] = {
      {-3, 0, 0, 0, -1, 0},  // halved toward zero, not down
      {0, 0, 5, 5, 2, 2},
      {-5, -7, 0, 0, -2, -3},
      {2, 4, 6, 10, 4, 7},
      {2147483600, 2147483640, 2147483647, 2147483647, 2147483623, 2147483643},  // no overflow
  };
  for (const Case& c : centres) {
    Rect rc(c.left, c.top, c.right, c.bottom, false);
    EXPECT_EQ(rc.getCenter(), Point(static_cast<float>(c.cx), static_cast<float>(c.cy))) << show(rc);
  }
}

TEST(RectTest, ContainsIsHalfOpen) {
  Rect r(0, 10, 20, 30, false);
  // Left and top belong to the rectangle, right and bottom do not. The row with x = -0.1 shows
  // that a point must be compared as a float: truncated to 0 first, it would count as inside.
  struct Case {
    float x, y;
    bool inside;
  } cases[] = {
      {0, 10, true},   {19, 29, true},     {20, 10, false},      {0, 30, false},   {-1, 15, false},
      {5, 9, false},   {19.9f, 29.9f, true}, {-0.1f, 15, false}, {20.0f, 29.5f, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(r.contains(Point(c.x, c.y)), c.inside) << c.x << "," << c.y;
    if (c.x == static_cast<int>(c.x) && c.y == static_cast<int>(c.y)) {
      EXPECT_EQ(r.contains(static_cast<int>(c.x), static_cast<int>(c.y)), c.inside) << c.x << "," << c.y;
    }
  }
  // Comparisons with NaN are false, so the check has to confirm that the point is inside. One that
  // rejects on x < left or x >= right would accept NaN.
  EXPECT_FALSE(r.contains(Point(std::numeric_limits<float>::quiet_NaN(), 15.0f)));
  EXPECT_FALSE(Rect().contains(0, 0));
}

TEST(RectTest, EmptyAndEquality) {
  struct Case {
    Rect r;
    bool empty;
  } cases[] = {
      {Rect(), true},
      {Rect(3, 4, 3, 9, false), true},
      {Rect(3, 4, 8, 4, false), true},
      {Rect(3, 4, 8, 9, false), false},
      {Rect(3, 5, 8, 2, false), false},  // inverted is not empty
  };
  for (const Case& c : cases) EXPECT_EQ(c.r.isEmpty(), c.empty) << show(c.r);

  Rect a(1, 2, 3, 4, false);
  EXPECT_TRUE(a == Rect(1, 2, 3, 4, false));
  EXPECT_FALSE(a != Rect(1, 2, 3, 4, false));
  const Rect others[] = {Rect(0, 2, 3, 4, false), Rect(1, 0, 3, 4, false), Rect(1, 2, 0, 4, false),
                         Rect(1, 2, 3, 0, false)};
  for (const Rect& o : others) {
    EXPECT_TRUE(a != o) << show(o);
    EXPECT_FALSE(a == o) << show(o);
  }
}

TEST(RectTest, IntersectAndIntersects) {
  const Rect base(0, 0, 10, 10, false);
  // The overlap takes the larger left and top and the smaller right and bottom: for (-5, 2 - 3,
  // 20) that is 0, 2, 3, 10. Without an overlap the result is all zeros, not an inverted
  // rectangle.
  struct Case {
    Rect other;
    bool overlaps;
    const char* overlap;
  } cases[] = {
      {Rect(5, 5, 15, 15, false), true, "(5, 5 - 10, 10)"},
      {Rect(-5, 2, 3, 20, false), true, "(0, 2 - 3, 10)"},
      {Rect(2, 3, 4, 5, false), true, "(2, 3 - 4, 5)"},
      {Rect(-1, -1, 11, 11, false), true, "(0, 0 - 10, 10)"},
      {Rect(0, 0, 10, 10, false), true, "(0, 0 - 10, 10)"},
      // Sharing only an edge or a corner is no overlap.
      {Rect(10, 0, 20, 10, false), false, "(0, 0 - 0, 0)"},
      {Rect(-10, 0, 0, 10, false), false, "(0, 0 - 0, 0)"},
      {Rect(0, 10, 10, 20, false), false, "(0, 0 - 0, 0)"},
      {Rect(0, -10, 10, 0, false), false, "(0, 0 - 0, 0)"},
      {Rect(10, 10, 20, 20, false), false, "(0, 0 - 0, 0)"},
      {Rect(30, 40, 50, 60, false), false, "(0, 0 - 0, 0)"},
      {Rect(-30, -40, -20, -20, false), false, "(0, 0 - 0, 0)"},
      // Emptiness is not checked: a zero-width rectangle inside still meets it.
      {Rect(5, 5, 5, 8, false), true, "(5, 5 - 5, 8)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(base.intersects(c.other), c.overlaps) << show(c.other);
    EXPECT_EQ(c.other.intersects(base), c.overlaps) << show(c.other);
    EXPECT_EQ(show(base.intersect(c.other)), c.overlap) << show(c.other);
    EXPECT_EQ(show(c.other.intersect(base)), c.overlap) << show(c.other);
  }
}

TEST(RectTest, UniteSkipsEmptyOperands) {
  // Two non-empty operands give the outer edges, gap included: (0, 0 - 4, 4) and (10, -2 - 12, 3)
  // give left 0, top -2, right 12, bottom 4.
  struct Case {
    Rect a, b;
    const char* expected;
  } cases[] = {
      {Rect(), Rect(5, 5, 10, 10, false), "(5, 5 - 10, 10)"},
      {Rect(5, 5, 10, 10, false), Rect(), "(5, 5 - 10, 10)"},
      {Rect(3, 3, 3, 9, false), Rect(20, 20, 20, 30, false), "(20, 20 - 20, 30)"},  // both empty: the other
      {Rect(0, 0, 4, 4, false), Rect(10, -2, 12, 3, false), "(0, -2 - 12, 4)"},
      {Rect(0, 0, 10, 10, false), Rect(2, 2, 3, 3, false), "(0, 0 - 10, 10)"},
      {Rect(-7, 1, -3, 2, false), Rect(10, 11, 12, 13, false), "(-7, 1 - 12, 13)"},
  };
  for (const Case& c : cases) EXPECT_EQ(show(c.a.unite(c.b)), c.expected) << show(c.a) << " " << show(c.b);
}

TEST(RectTest, ExtendTakesInTheOrigin) {
  Rect r;
  // Unlike unite(), extend() does not skip an empty receiver: the default rectangle counts as a
  // point at the origin, so left is the smaller of 0 and 5, which is 0, and not 5.
  r.extend(Rect(5, 5, 10, 10, false));
  EXPECT_EQ(show(r), "(0, 0 - 10, 10)");
  r.extend(Rect(-3, 7, 4, 12, false));
  EXPECT_EQ(show(r), "(-3, 0 - 10, 12)");
}

TEST(RectTest, ClipTo) {
  const Rect area(0, 0, 100, 50, false);
  // Each edge is clamped to the area separately. For (150, 10 - 170, 20) both x edges become 100
  // and the y edges stay, whereas intersect() would return all zeros.
  struct Case {
    Rect r;
    const char* clipped;
  } cases[] = {
      {Rect(10, 10, 20, 20, false), "(10, 10 - 20, 20)"},
      {Rect(-10, -5, 20, 20, false), "(0, 0 - 20, 20)"},
      {Rect(90, 40, 120, 70, false), "(90, 40 - 100, 50)"},
      {Rect(-10, -10, 200, 200, false), "(0, 0 - 100, 50)"},
      // Wholly outside: collapses onto the nearest edge and keeps a position.
      {Rect(150, 10, 170, 20, false), "(100, 10 - 100, 20)"},
      {Rect(-30, 10, -20, 20, false), "(0, 10 - 0, 20)"},
      {Rect(10, 60, 20, 80, false), "(10, 50 - 20, 50)"},
      {Rect(10, -80, 20, -60, false), "(10, 0 - 20, 0)"},
      {Rect(200, 200, 300, 300, false), "(100, 50 - 100, 50)"},
      // Edge-touching: empty after clipping.
      {Rect(100, 0, 110, 50, false), "(100, 0 - 100, 50)"},
  };
  for (const Case& c : cases) {
    Rect r = c.r;
    r.clipTo(area);
    EXPECT_EQ(show(r), c.clipped) << show(c.r);
  }
  // Outside and edge-touching rectangles end empty.
  for (int i = 4; i < 10; ++i) {
    // The loop picks rows 4 to 9 by index, so a row inserted or moved in the table means adjusting
    // these bounds as well.
    Rect r = cases[i].r;
    r.clipTo(area);
    EXPECT_TRUE(r.isEmpty()) << show(cases[i].r);
  }
}

TEST(RectTest, Offset) {
  Rect r(1, 2, 3, 4, false);
  r.offset(10, -20);
  EXPECT_EQ(show(r), "(11, -18 - 13, -16)");
  // A Point offset is truncated toward zero before it is added: (-0.7, 2.9) moves by (0, 2). In
  // the next call -1.5 counts as -1, so left goes from 11 to 10; truncating 11 - 1.5 afterwards
  // would give 9.
  r.offset(Point(-0.7f, 2.9f));
  EXPECT_EQ(show(r), "(11, -16 - 13, -14)");
  r.offset(Point(-1.5f, -2.5f));
  EXPECT_EQ(show(r), "(10, -18 - 12, -16)");
}

}  // namespace
