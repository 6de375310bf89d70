// Modes that can leave the mode stack without ending and come back as they
// were, and the manager that makes them by type name and keeps the ones set
// aside.
#pragma once

#include <vector>

#include <qel2/hash.h>
#include <qel2/list.h>
#include <qel2/str.h>

#include "core/gamemode.h"

class SuspendableMode : public virtual GameMode {
 public:
  SuspendableMode() = default;
  ~SuspendableMode() override = default;

  // Called after activateSuspendableMode pushed the mode.
  virtual void onActivate() {}
  // Called by suspendMode before the mode leaves the stack.
  virtual void onSuspend() {}
  // Ends the mode; it must be the top mode.
  virtual void close();
  virtual void setName(const char* name);
  virtual Qel::String getName();

 private:
  Qel::String m_sName;
};

class SuspendableModeListener {
 public:
  explicit SuspendableModeListener(SuspendableMode* mode) : m_pMode(mode) {}
  virtual ~SuspendableModeListener() = default;
  virtual void onActivateEvent() {}
  virtual void onSuspendEvent() {}

 protected:
  SuspendableMode* m_pMode;
};

class SuspendableModeManager {
 public:
  using Factory = SuspendableMode* (*)(const Qel::List<Qel::String>& args);

  SuspendableModeManager();
  virtual ~SuspendableModeManager();

  // Resumes the mode set aside under the instance name, or makes a new one
  // of the type; pushes it and returns it.
  virtual SuspendableMode* activateSuspendableMode(const char* type, const char* instance,
                                                   const Qel::List<Qel::String>& args);
  // A new named mode not yet on the stack, or null for an unknown type.
  virtual SuspendableMode* createMode(const char* type, const char* instance,
                                      const Qel::List<Qel::String>& args);
  // Sets the top mode aside under its name and takes it off the stack.
  virtual void suspendMode(SuspendableMode* mode);

  // Type names are case-insensitive; a second factory for a name raises.
  static bool registerFactory(const char* type, Factory factory);
  static bool hasFactory(const char* type);

  // A classic puzzle kind the library carries: its type name, its factory
  // and the keywords its reader adds to the ones every kind shares.
  struct ClassicKind {
    const char* type;
    Factory factory;
    Qel::List<Qel::String> (*keywords)();
  };
  // In type-name order.
  static const std::vector<ClassicKind>& getClassicKinds();

  // The mode set aside under the name, or null.
  SuspendableMode* getSuspended(const char* instance);

 private:
  Qel::SmartPtr<Qel::Hash<Qel::String, SuspendableMode*>> m_hSuspended;
};
