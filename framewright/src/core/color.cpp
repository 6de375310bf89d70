/*
 * Defines the shared named colours and a colour's text form.
 */
#include "core/color.h"

// Constant initialisation has these ready before any constructor of a static object runs, whatever
// the file.
constinit const Color Color::Black(0, 0, 0, 255);
constinit const Color Color::White(255, 255, 255, 255);
constinit const Color Color::Red(255, 0, 0, 255);
constinit const Color Color::Green(0, 255, 0, 255);
constinit const Color Color::Blue(0, 0, 255, 255);
constinit const Color Color::Orange(255, 128, 0, 255);
constinit const Color Color::Yellow(255, 255, 0, 255);
constinit const Color Color::Azure(0, 128, 255, 255);
constinit const Color Color::Grey(128, 128, 128, 255);
constinit const Color Color::LightGrey(192, 192, 192, 255);
constinit const Color Color::DarkGrey(64, 64, 64, 255);

Color::~Color() {}

Qel::String Color::toString() const {
  QTRACE();
  // The 8-bit channels are promoted to int, as %d needs.
  return Qel::String::format("(%d, %d, %d, %d)", r, g, b, a);
}
