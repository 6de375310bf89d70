/*
 * Chooses the mouse cursor each frame from named contexts that other code switches on and off. The
 * manager owns the contexts, finds them by name in a table and keeps the same pointers in a list
 * sorted by priority. onUpdate applies the contexts that are on at the lowest priority number in
 * use, then shows or hides the cursor. One shared reference holds the manager, and clearing it
 * leaves getCursorManager returning null.
 */
#include "hmcursormanager.h"

#include "core/gameapp.h"
#include "graphics/sprite.h"
#include "platform/ivideodriver.h"
#include "qel2/trace.h"
#include "ui/theme.h"

using Qel::SmartPtr;
using Qel::String;

namespace {

// Holds the manager's reference: clearing it deletes the manager.
SmartPtr<HMCursorManager> s_pCursorManager;

// Ascending order: the smaller number comes first and wins.
bool byPriority(CursorContext* const& a, CursorContext* const& b, intptr_t) {
  return a->getPriority() < b->getPriority();
}

}  // namespace

HMCursorManager* getCursorManager() { return s_pCursorManager.get(); }
void setCursorManager(HMCursorManager* manager) { s_pCursorManager = manager; }

// ---------------------------------------------------------------------------
// Contexts

CursorContext::CursorContext(int priority) : m_iPriority(priority) {}

CursorContext::~CursorContext() {}

void CursorContext::apply() {}

bool CursorContext::showsCursor() { return true; }

DefaultCursor::DefaultCursor(int priority) : CursorContext(priority) {}

void DefaultCursor::apply() {
  QTRACE();
  GameApp* app = GameApp::getInstance();
  if (!app || !app->getTheme() || !app->getVideoDriver()) return;
  app->setCursorImage(app->getTheme()->getDefaultCursor());
}

ThemeCursorContext::ThemeCursorContext(int priority, const char* cursorName)
    : CursorContext(priority), m_sCursorName(cursorName) {}

void ThemeCursorContext::apply() {
  QTRACE();
  GameApp* app = GameApp::getInstance();
  if (!app || !app->getTheme() || !app->getVideoDriver()) return;
  SmartPtr<Image> image = app->getTheme()->getCursor(m_sCursorName.getChars());
  SmartPtr<Sprite> sprite = app->getVideoDriver()->getCursorSprite();
  // A driver that has no cursor sprite yet makes one from the image.
  if (sprite)
    sprite->setImage(image);
  else
    app->setCursorImage(image);
}

HideCursorContext::HideCursorContext(int priority) : CursorContext(priority) {}

// Nothing to set: the hiding comes from showsCursor, which onUpdate reads after apply.
void HideCursorContext::apply() {}

bool HideCursorContext::showsCursor() { return false; }

// ---------------------------------------------------------------------------
// HMCursorManager

HMCursorManager::HMCursorManager() : m_hByName(97) {
  QTRACE();
  // The default context is switched on from the start, so there is a cursor to fall back on while
  // no other context is on.
  addContext(DEFAULT_CONTEXT, new DefaultCursor(DEFAULT_PRIORITY));
  setContext(DEFAULT_CONTEXT, true);
}

HMCursorManager::~HMCursorManager() {
  QTRACE();
  // The priority list holds the same pointers, so they are deleted through the table alone. A
  // context must therefore be registered under one name only.
  Qel::List<CursorContext*> contexts = m_hByName.getValues();
  for (int i = 0; i < contexts.size(); ++i) delete contexts[i];
}

// Takes ownership of the context. Reusing a name deletes the context that held it, so pointers
// from an earlier getContext call become invalid.
void HMCursorManager::addContext(const char* name, CursorContext* context) {
  QTRACE();
  String key(name);
  if (m_hByName.hasKey(key)) {
    CursorContext* old = m_hByName.get(key);
    // Adding the same object again must not delete it; the indexOf test below likewise keeps it
    // from being listed twice.
    if (old != context) {
      m_lByPriority.remove(old);
      delete old;
    }
  }
  m_hByName.set(key, context);
  if (m_lByPriority.indexOf(context) < 0) m_lByPriority.add(context);
  m_lByPriority.sort(byPriority, 0);
}

bool HMCursorManager::hasContext(const char* name) {
  QTRACE();
  return m_hByName.hasKey(String(name));
}

bool HMCursorManager::getContextOn(const char* name) {
  QTRACE();
  String key(name);
  return m_hByName.hasKey(key) && m_hByName.get(key)->isOn();
}

CursorContext* HMCursorManager::getContext(const char* name) {
  QTRACE();
  return m_hByName.get(String(name));
}

void HMCursorManager::setContext(const char* name, bool on) {
  QTRACE();
  // The result is used without a check, so the name must have been added before; hasContext tells.
  m_hByName.get(String(name))->setOn(on);
}

void HMCursorManager::removeContext(const char* name) {
  QTRACE();
  String key(name);
  if (!m_hByName.hasKey(key)) return;
  CursorContext* context = m_hByName.remove(key);
  m_lByPriority.remove(context);
  delete context;
}

void HMCursorManager::onUpdate(float dt) {
  QTRACE();
  (void)dt;
  // Stays false when no context is on, which hides the cursor.
  bool visible = false;
  int n = m_lByPriority.size();
  int first = 0;
  while (first < n && !m_lByPriority[first]->isOn()) ++first;
  if (first < n) {
    int winning = m_lByPriority[first]->getPriority();
    // Contexts that share the winning priority all get their turn. With "cursor-left" and
    // "HMSpriteHole" both on at 10 and nothing lower on, the cursor shows, as one showing context
    // is enough. If several set a picture, the last in the list leaves its own.
    for (int i = first; i < n && m_lByPriority[i]->getPriority() == winning; ++i) {
      CursorContext* context = m_lByPriority[i];
      if (!context->isOn()) continue;
      context->apply();
      visible = visible || context->showsCursor();
    }
  }
  GameApp* app = GameApp::getInstance();
  if (app && app->getVideoDriver()) app->showCursor(visible);
}

void addGameCursorContexts(HMCursorManager* manager) {
  QTRACE();
  // The numbers rank the contexts: "HMMenu" at 0 beats the hourglass at 5, and "HMTool" at 8 hides
  // the cursor even while a hover cursor at 10 is on.
  manager->addContext("HMMenu", new DefaultCursor(0));
  manager->addContext("HMHourglass", new ThemeCursorContext(5, "cursor_hourglass"));
  manager->addContext("HMTool", new HideCursorContext(8));
  manager->addContext("HMHud", new DefaultCursor(9));
  static const char* const kHoverCursors[] = {"cursor-examine", "cursor-gears", "cursor-zoomin", "cursor-left",
                                              "cursor-right",   "cursor-up",    "cursor-down"};
  // The context's name is also the theme's cursor name, so the two must stay equal.
  for (const char* name : kHoverCursors) manager->addContext(name, new ThemeCursorContext(10, name));
  manager->addContext("HMSpriteHole", new HideCursorContext(10));
}
