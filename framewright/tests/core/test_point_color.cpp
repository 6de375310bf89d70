/*
 * Pins down the arithmetic of points and the channel handling of colors, including the inputs
 * where floats and bytes misbehave: zero length, angles near a full turn, NaN and channel values
 * outside 0 to 255. Colors are also used as keys and as values of the engine's hash table, which
 * relies on their key, equality, text form and default value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/color.h"
#include "core/point.h"
#include "qel2/hash.h"

namespace {

TEST(PointTest, LengthAndNormalize) {
  Point p(3.0f, 4.0f);
  EXPECT_EQ(p.length(), 5.0f);
  EXPECT_EQ(p.lengthSquared(), 25.0f);
  p.normalize();
  EXPECT_EQ(p, Point(0.6f, 0.8f));

  Point zero;
  // Dividing by a length of 0 would give NaN, and NaN would fail the comparison below. A zero
  // vector has to stay as it is.
  zero.normalize();
  EXPECT_EQ(zero, Point(0.0f, 0.0f));
}

TEST(PointTest, AngleInDegrees) {
  // Angles lie from 0 up to but not including 360, so a negative y gives the upper half: (0, -1)
  // is 270, not -90. The zero vector has no direction and gives 0.
  struct Case {
    float x, y, degrees;
  } cases[] = {
      {0, 0, 0}, {1, 0, 0}, {0, 1, 90}, {-1, 0, 180}, {0, -1, 270}, {1, -1, 315}, {-1, -1, 225},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(Point(c.x, c.y).angle(), c.degrees) << c.x << "," << c.y;
  // A tiny negative angle must not round up to 360.
  float a = Point(1.0f, -1e-12f).angle();
  // The angle is about -6e-11 degrees. Floats just below 360 are about 3e-5 apart, so adding 360
  // in float gives exactly 360, outside the range.
  EXPECT_GE(a, 0.0f);
  EXPECT_LT(a, 360.0f);
}

TEST(PointTest, Arithmetic) {
  Point a(1.5f, -2.0f), b(0.5f, 4.0f);
  EXPECT_EQ(a + b, Point(2.0f, 2.0f));
  EXPECT_EQ(a - b, Point(1.0f, -6.0f));
  EXPECT_EQ(a * 2.0f, Point(3.0f, -4.0f));
  EXPECT_EQ(2.0f * a, Point(3.0f, -4.0f));
  EXPECT_EQ(a / 2.0f, Point(0.75f, -1.0f));
  EXPECT_EQ(-a, Point(-1.5f, 2.0f));
  EXPECT_EQ(a.dot(b), -7.25f);

  Point c = a;
  c += b;
  EXPECT_EQ(c, Point(2.0f, 2.0f));
  (c -= b) -= b;
  // From (2, 2) the two subtractions go through (1.5, -2) to (1, -6). The second reaches c only
  // because -= returns a reference to it.
  EXPECT_EQ(c, Point(1.0f, -6.0f));
}

TEST(PointTest, NotANumberIsNeverEqual) {
  Point n(std::numeric_limits<float>::quiet_NaN(), 0.0f);
  EXPECT_FALSE(n == n);
  EXPECT_TRUE(n != n);
  EXPECT_FALSE(Point(1, 2) != Point(1, 2));
}

TEST(ColorTest, ConstructionKeepsLowBits) {
  Color d;
  EXPECT_EQ(d, Color(0, 0, 0, 255));
  // Only the low eight bits are kept, with no clamping: 300 - 256 is 44, and -1 becomes 255.
  Color c(300, -1, 0, 255);
  EXPECT_EQ(c.r, 44);
  EXPECT_EQ(c.g, 255);
  EXPECT_EQ(c.b, 0);
  EXPECT_EQ(c.a, 255);
  EXPECT_EQ(Color(256, 0, 0, 0).r, 0);
}

TEST(ColorTest, KeyOrderIsRedAlphaBlueGreen) {
  EXPECT_EQ(Color(1, 2, 3, 4).toKey(), 0x01040302u);
  EXPECT_EQ(Color(255, 255, 255, 255).toKey(), 0xFFFFFFFFu);
}

TEST(ColorTest, EqualityUsesAllChannels) {
  EXPECT_EQ(Color(10, 20, 30, 40), Color(10, 20, 30, 40));
  EXPECT_NE(Color(10, 20, 30, 40), Color(10, 20, 30, 41));
  EXPECT_NE(Color(10, 20, 30, 40), Color(10, 21, 30, 40));
  Color copy;
  copy = Color(5, 6, 7, 8);
  EXPECT_EQ(copy, Color(5, 6, 7, 8));
}

TEST(ColorTest, ToString) {
  EXPECT_STREQ(Color(10, 20, 30, 40).toString().getChars(), "(10, 20, 30, 40)");
  EXPECT_STREQ(Color(-1, 0, 256, 255).toString().getChars(), "(255, 0, 0, 255)");
}

TEST(ColorTest, NamedConstants) {
  struct Case {
    const Color& c;
    int r, g, b;
  } cases[] = {
      {Color::Black, 0, 0, 0},         {Color::White, 255, 255, 255},   {Color::Red, 255, 0, 0},
      {Color::Green, 0, 255, 0},       {Color::Blue, 0, 0, 255},        {Color::Orange, 255, 128, 0},
      {Color::Yellow, 255, 255, 0},    {Color::Azure, 0, 128, 255},     {Color::Grey, 128, 128, 128},
      {Color::LightGrey, 192, 192, 192}, {Color::DarkGrey, 64, 64, 64},
  };
  for (const Case& k : cases) EXPECT_EQ(k.c, Color(k.r, k.g, k.b, 255)) << k.c.toString().getChars();
}

TEST(ColorTest, KeysOfHashTables) {
  Qel::Hash<Color, int> byColor;
  byColor.set(Color(1, 2, 3, 4), 7);
  byColor[Color::Red] = 9;
  // The bucket is the color's key modulo the 97 buckets, here 43.
  EXPECT_EQ(byColor.bucketIndex(Color(1, 2, 3, 4)), static_cast<int>(0x01040302u % 97u));
  EXPECT_EQ(byColor.get(Color(1, 2, 3, 4)), 7);
  EXPECT_EQ(byColor.get(Color(255, 0, 0, 255)), 9);
  EXPECT_FALSE(byColor.hasKey(Color(1, 2, 3, 5)));
  try {
    // get throws for a missing key and puts the key's text in the message, while operator[] below
    // adds the key.
    byColor.get(Color(10, 20, 30, 40));
    FAIL() << "no exception";
  } catch (const Qel::FatalErrorException& e) {
    EXPECT_STREQ(e.getMessage(), "Hash key not found : (10, 20, 30, 40)");
  }

  Qel::Hash<Qel::String, Color> byName;
  byName.set("tint", Color(9, 8, 7, 6));
  EXPECT_EQ(byName.get("tint"), Color(9, 8, 7, 6));
  // A key added alone, and the value removed for an absent key, are opaque black.
  EXPECT_EQ(byName["new"], Color::Black);
  EXPECT_EQ(byName.remove("absent"), Color::Black);
  EXPECT_EQ(byName.remove("tint"), Color(9, 8, 7, 6));
  // Only "new" is left: "tint" was removed, and removing "absent" added nothing.
  EXPECT_EQ(byName.size(), 1);
}

}  // namespace
