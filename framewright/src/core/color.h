// Color: four 8-bit channels (red, green, blue, alpha) for tints, text
// colours, pixel values and colour-keyed tables.
#pragma once

#include <cstdint>

#include "qel2/str.h"

class Color {
 public:
  // Opaque black.
  constexpr Color() : r(0), g(0), b(0), a(255) {}
  // Each channel keeps the low 8 bits of its argument (256 -> 0, -1 -> 255).
  constexpr Color(int red, int green, int blue, int alpha)
      : r(static_cast<uint8_t>(red)),
        g(static_cast<uint8_t>(green)),
        b(static_cast<uint8_t>(blue)),
        a(static_cast<uint8_t>(alpha)) {}
  constexpr Color(const Color& other) = default;
  Color& operator=(const Color& other) = default;
  virtual ~Color();

  // Red in bits 24-31, alpha 16-23, blue 8-15, green 0-7. Tables keyed by
  // colour hash with this value, so the order must not change.
  uint32_t toKey() const {
    return (static_cast<uint32_t>(r) << 24) | (static_cast<uint32_t>(a) << 16) |
           (static_cast<uint32_t>(b) << 8) | static_cast<uint32_t>(g);
  }
  // "(r, g, b, a)" in decimal.
  Qel::String toString() const;

  static const Color Black;
  static const Color White;
  static const Color Red;
  static const Color Green;
  static const Color Blue;
  static const Color Orange;
  static const Color Yellow;
  static const Color Azure;
  static const Color Grey;
  static const Color LightGrey;
  static const Color DarkGrey;

  uint8_t r;
  uint8_t g;
  uint8_t b;
  uint8_t a;
};

inline bool operator==(const Color& c1, const Color& c2) { return c1.toKey() == c2.toKey(); }
inline bool operator!=(const Color& c1, const Color& c2) { return c1.toKey() != c2.toKey(); }

// Key functions for Qel::Hash tables keyed by colour (found by argument-
// dependent lookup): the packed key, and the colour's text in messages.
inline uint32_t hashKey(const Color& c) { return c.toKey(); }
inline Qel::String keyToString(const Color& c) { return c.toString(); }
