// The game's mouse cursor by named contexts: any mode switches contexts on
// and off, and every frame the most urgent priority among the contexts that
// are on decides the cursor image and whether a cursor shows.
#pragma once

#include "core/listeners.h"
#include "qel2/hash.h"
#include "qel2/list.h"
#include "qel2/refcount.h"
#include "qel2/str.h"

class CursorContext {
 public:
  // A smaller priority is more urgent.
  explicit CursorContext(int priority);
  virtual ~CursorContext();

  // Sets the cursor image; nothing in the base.
  virtual void apply();
  virtual bool showsCursor();

  bool isOn() const { return m_bOn; }
  void setOn(bool on) { m_bOn = on; }
  int getPriority() const { return m_iPriority; }

 private:
  bool m_bOn = false;
  int m_iPriority;
};

// The current theme's default cursor.
class DefaultCursor : public CursorContext {
 public:
  explicit DefaultCursor(int priority);
  void apply() override;
};

// The theme's cursor of a name, set on the video driver's cursor sprite.
class ThemeCursorContext : public CursorContext {
 public:
  ThemeCursorContext(int priority, const char* cursorName);
  void apply() override;
  const Qel::String& getCursorName() const { return m_sCursorName; }

 private:
  Qel::String m_sCursorName;
};

// No cursor at all.
class HideCursorContext : public CursorContext {
 public:
  explicit HideCursorContext(int priority);
  void apply() override;
  bool showsCursor() override;
};

class HMCursorManager : public IUpdateTarget {
 public:
  static constexpr const char* DEFAULT_CONTEXT = "DEFAULT_CURSOR";
  static constexpr int DEFAULT_PRIORITY = 0x7FFFFFFF;

  // Holds "DEFAULT_CURSOR", switched on.
  HMCursorManager();
  ~HMCursorManager() override;

  // Takes ownership; a context of the same name is replaced and deleted.
  void addContext(const char* name, CursorContext* context);
  bool hasContext(const char* name);
  // False for an unregistered name.
  bool getContextOn(const char* name);
  // An unregistered name raises "Hash key not found : <name>".
  void setContext(const char* name, bool on);
  void removeContext(const char* name);
  // Applies the contexts that are on at the most urgent priority.
  void onUpdate(float dt) override;

  // The contexts by ascending priority (for tests and diagnostics).
  const Qel::List<CursorContext*>& getPriorityList() const { return m_lByPriority; }
  CursorContext* getContext(const char* name);

 private:
  Qel::Hash<Qel::String, CursorContext*> m_hByName;
  Qel::List<CursorContext*> m_lByPriority;
};

// Registers the game's cursor contexts, in their order.
void addGameCursorContexts(HMCursorManager* manager);

// The process-wide cursor manager; null until the application makes it.
// The pointer holds a reference: setting another (or null) releases the old.
HMCursorManager* getCursorManager();
void setCursorManager(HMCursorManager* manager);
