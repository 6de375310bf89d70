// Test set-up shared by the text widgets: a font of known metrics made by a
// factory (so the theme can refit it) that records what it draws and paints
// each drawn piece as a block of its text colour.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "graphics/font.h"
#include "qel2/list.h"
#include "uitestkit.h"

namespace widgettest {

struct Drawn {
  int x;
  int y;
  std::string text;
  bool operator==(const Drawn& o) const { return x == o.x && y == o.y && text == o.text; }
};
inline std::ostream& operator<<(std::ostream& os, const Drawn& d) {
  return os << "(" << d.x << ", " << d.y << ", \"" << d.text << "\")";
}
using DrawLog = std::vector<Drawn>;

// Lines are `size` pixels high; every UTF-8 character is size / 2 wide.
class BlockFont : public Font {
 public:
  BlockFont(int size, std::shared_ptr<DrawLog> log) : m_size(size), m_log(std::move(log)) {}
  Qel::SmartPtr<Font> clone() override {
    Qel::SmartPtr<BlockFont> copy(new BlockFont(m_size, m_log));
    copy->copySettings(this);
    copy->setSpec(getFactory(), getSpec());
    return copy;
  }
  void draw(Qel::SmartPtr<Image> target, int x, int y, const char* text) override {
    m_log->push_back({x, y, text});
    int w = getTextWidth(text);
    target->lock();
    for (int py = y; py < y + m_size; ++py)
      for (int px = x; px < x + w; ++px)
        if (px >= 0 && py >= 0 && px < target->getWidth() && py < target->getHeight())
          target->setCanvasPixel(px, py, getTextColor());
    target->unlock();
  }
  bool hasGlyph(char) override { return true; }
  int getTextWidth(const char* text) override {
    int widest = 0, n = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); p && *p; ++p) {
      if (*p == '\n') {
        widest = std::max(widest, n);
        n = 0;
      } else if ((*p & 0xC0) != 0x80) {
        ++n;
      }
    }
    return std::max(widest, n) * (m_size / 2);
  }
  int getLineHeight() override { return m_size; }
  int getSize() override { return m_size; }
  Qel::String getName() override { return "block"; }

 private:
  int m_size;
  std::shared_ptr<DrawLog> m_log;
};

class BlockFactory : public FontFactory {
 public:
  explicit BlockFactory(std::shared_ptr<DrawLog> log) : m_log(std::move(log)) {}
  Qel::SmartPtr<Font> create(const Qel::List<Qel::String>& spec) override {
    Qel::SmartPtr<BlockFont> font(new BlockFont(Qel::stringToInt(spec.get(1).getChars()), m_log));
    font->setSpec(this, spec);
    return font;
  }
  bool setParameter(Qel::List<Qel::String>& spec, int which, int value) override {
    if (which != 0) return false;
    spec.set(1, Qel::String::format("%d", value));
    return true;
  }
  int getParameter(const Qel::List<Qel::String>& spec, int which) override {
    return which == 0 ? Qel::stringToInt(spec.get(1).getChars()) : -1;
  }

 private:
  std::shared_ptr<DrawLog> m_log;
};

class WidgetTest : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    factory = new BlockFactory(drawn);
  }
  // Puts a block font of that size into the current theme under the name.
  Qel::SmartPtr<Font> addFont(const char* name, int size) {
    Qel::List<Qel::String> spec;
    spec.add("block");
    spec.add(Qel::String::format("%d", size));
    Qel::SmartPtr<Font> font = factory->create(spec);
    font->setDrawShadow(false);
    app->getTheme()->addFont(name, font);
    return font;
  }
  std::shared_ptr<DrawLog> drawn = std::make_shared<DrawLog>();
  Qel::SmartPtr<BlockFactory> factory;
};

}  // namespace widgettest
