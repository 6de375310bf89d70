/*
 * Keeps a table of mode factories by lower-case type name, and a manager that starts, sets aside
 * and resumes modes by instance name. The first manager built fills the table with the built-in
 * puzzle factories; the table is shared by all managers, while each manager holds its own
 * set-aside modes. Activating looks first for a mode set aside under the instance name and only
 * then makes a new one through its factory. Suspending takes a mode off the stack again, and the
 * manager owns it until it is resumed, replaced or the manager itself is destroyed.
 */
#include "puzzles/suspendablemode.h"

#include <qel2/error.h>
#include <qel2/trace.h>

#include "classic/pz-classification.h"
#include "classic/pz-differences.h"
#include "classic/pz-gear.h"
#include "classic/pz-graphwalking.h"
#include "classic/pz-gridrotate.h"
#include "classic/pz-hocore.h"
#include "classic/pz-itemplacing.h"
#include "classic/pz-jigsaw.h"
#include "classic/pz-klotski.h"
#include "classic/pz-lock.h"
#include "classic/pz-matchstick.h"
#include "classic/pz-memory.h"
#include "classic/pz-news.h"
#include "classic/pz-oddoneout.h"
#include "classic/pz-outline.h"
#include "classic/pz-piclogic.h"
#include "classic/pz-pipes.h"
#include "classic/pz-removeinorder.h"
#include "classic/pz-removepairs.h"
#include "classic/pz-schedule.h"
#include "classic/pz-simon.h"
#include "classic/pz-slider.h"
#include "classic/pz-swapsort.h"
#include "classic/pz-tv.h"
#include "classic/pz-visualmatch.h"
#include "core/gameapp.h"
#include "puzzles/puzzle.h"

namespace {

using Registry = Qel::Hash<Qel::String, SuspendableModeManager::Factory>;

// A function-local static, so a registration made during another file's static initialization
// finds the pointer ready. It stays null until registerFactory makes the table, which is why
// hasFactory tests it first.
Registry*& registry() {
  static Registry* r = nullptr;
  return r;
}

// Shared by all managers and never cleared: registering a built-in a second time would raise in
// registerFactory.
bool builtInsRegistered = false;

SuspendableMode* makePuzzle(const Qel::List<Qel::String>& args) {
  // No script name: the list's range error, before anything is made.
  return new Puzzle(args.get(0).getChars());
}

// The factories of the puzzles the library itself carries: the classic
// puzzles in type-name order, then the tree-script puzzle.
void registerBuiltInFactories() {
  // getClassicKinds is the one source here, so a kind added to that list gets its factory without
  // an edit in this function.
  for (const SuspendableModeManager::ClassicKind& kind : SuspendableModeManager::getClassicKinds())
    SuspendableModeManager::registerFactory(kind.type, kind.factory);
  SuspendableModeManager::registerFactory("Puzzle", makePuzzle);
}

}  // namespace

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// Two rows whose type names differ only in case would make registerFactory raise while the first
// manager is constructed.
const std::vector<SuspendableModeManager::ClassicKind>& SuspendableModeManager::getClassicKinds() {
  static const std::vector<ClassicKind> kinds = {
      {PuzzleClassification::TYPE_NAME, PuzzleClassification::create, PuzzleClassification::getKeywords},
      {PuzzleDifferences::TYPE_NAME, PuzzleDifferences::create, PuzzleDifferences::getKeywords},
      {PuzzleGear::TYPE_NAME, PuzzleGear::create, PuzzleGear::getKeywords},
      {PuzzleGraphWalking::TYPE_NAME, PuzzleGraphWalking::create, PuzzleGraphWalking::getKeywords},
      {PuzzleGridRotate::TYPE_NAME, PuzzleGridRotate::create, PuzzleGridRotate::getKeywords},
      {PzHoCore::TYPE_NAME, PzHoCore::create, PzHoCore::getKeywords},
      {PuzzleItemPlacing::TYPE_NAME, PuzzleItemPlacing::create, PuzzleItemPlacing::getKeywords},
      {PuzzleJigsaw::TYPE_NAME, PuzzleJigsaw::create, PuzzleJigsaw::getKeywords},
      {PuzzleKlotski::TYPE_NAME, PuzzleKlotski::create, PuzzleKlotski::getKeywords},
      {PzLock::TYPE_NAME, PzLock::create, PzLock::getKeywords},
      {PuzzleMatchstick::TYPE_NAME, PuzzleMatchstick::create, PuzzleMatchstick::getKeywords},
      {PuzzleMemory::TYPE_NAME, PuzzleMemory::create, PuzzleMemory::getKeywords},
      {PuzzleNews::TYPE_NAME, PuzzleNews::create, PuzzleNews::getKeywords},
      {PuzzleOddOneOut::TYPE_NAME, PuzzleOddOneOut::create, PuzzleOddOneOut::getKeywords},
      {PuzzleOutline::TYPE_NAME, PuzzleOutline::create, PuzzleOutline::getKeywords},
      {PuzzlePictureLogic::TYPE_NAME, PuzzlePictureLogic::create, PuzzlePictureLogic::getKeywords},
      {PuzzlePipes::TYPE_NAME, PuzzlePipes::create, PuzzlePipes::getKeywords},
      {PuzzleRemoveInOrder::TYPE_NAME, PuzzleRemoveInOrder::create, PuzzleRemoveInOrder::getKeywords},
      {PuzzleRemovePairs::TYPE_NAME, PuzzleRemovePairs::create, PuzzleRemovePairs::getKeywords},
      {PuzzleSchedule::TYPE_NAME, PuzzleSchedule::create, PuzzleSchedule::getKeywords},
      {PuzzleSimon::TYPE_NAME, PuzzleSimon::create, PuzzleSimon::getKeywords},
      {PuzzleSlider::TYPE_NAME, PuzzleSlider::create, PuzzleSlider::getKeywords},
      {PuzzleSwapSort::TYPE_NAME, PuzzleSwapSort::create, PuzzleSwapSort::getKeywords},
      {PuzzleTV::TYPE_NAME, PuzzleTV::create, PuzzleTV::getKeywords},
      {PuzzleVisualMatch::TYPE_NAME, PuzzleVisualMatch::create, PuzzleVisualMatch::getKeywords},
  };
  return kinds;
}

void SuspendableMode::close() {
  QTRACE();
  endMode();
}

// Null is stored as the empty name, the same key activateSuspendableMode and getSuspended use for
// a null instance, so unnamed modes share one place among those set aside.
void SuspendableMode::setName(const char* name) {
  QTRACE();
  m_sName = name ? name : "";
}

Qel::String SuspendableMode::getName() {
  QTRACE();
  return m_sName;
}

SuspendableModeManager::SuspendableModeManager()
    : m_hSuspended(new Qel::Hash<Qel::String, SuspendableMode*>(97)) {
  QTRACE();
  if (!builtInsRegistered) {
    // Set before the factories go in: if one of them raises, a later manager does not start over
    // and trip on the names already registered.
    builtInsRegistered = true;
    registerBuiltInFactories();
  }
}

SuspendableModeManager::~SuspendableModeManager() {
  QTRACE();
  // Nothing else owns a mode that is off the stack.
  Qel::List<SuspendableMode*> modes = m_hSuspended->getValues();
  // Emptied before the deletes, so the table holds no pointer to a destroyed mode while the others
  // are still going.
  m_hSuspended->clear();
  for (int i = 0; i < modes.size(); ++i) delete modes[i];
}

// Makes the table on first use, so it may run before a manager exists. The key is lower-cased:
// after "Puzzle", registering "PUZZLE" raises. A null type is filed under the empty name.
bool SuspendableModeManager::registerFactory(const char* type, Factory factory) {
  QTRACE();
  if (!registry()) registry() = new Registry(97);
  Qel::String key = Qel::String(type ? type : "").lower();
  if (registry()->hasKey(key))
    QTHROWF(Qel::FatalErrorException, "Factory for '%s' already registered", key.getChars());
  registry()->set(key, factory);
  return true;
}

bool SuspendableModeManager::hasFactory(const char* type) {
  QTRACE();
  return registry() && registry()->hasKey(Qel::String(type ? type : "").lower());
}

SuspendableMode* SuspendableModeManager::createMode(const char* type, const char* instance,
                                                    const Qel::List<Qel::String>& args) {
  QTRACE();
  if (!hasFactory(type)) return nullptr;
  SuspendableMode* mode = registry()->get(Qel::String(type).lower())(args);
  // suspendMode later files the mode under this name, so it must be set before the mode is handed
  // out. A factory may return null, which is passed on to the caller.
  if (mode) mode->setName(instance);
  return mode;
}

// The instance name decides: if a mode is set aside under it, type and args are ignored.
// Activating type A as "x" after a mode of type B was suspended as "x" brings back the B mode.
SuspendableMode* SuspendableModeManager::activateSuspendableMode(const char* type, const char* instance,
                                                                 const Qel::List<Qel::String>& args) {
  QTRACE();
  Qel::String name(instance ? instance : "");
  SuspendableMode* pMode = nullptr;
  if (m_hSuspended->hasKey(name))
    pMode = m_hSuspended->remove(name);
  else
    pMode = createMode(type, instance, args);
  // Null comes from an unknown type or a factory that made nothing; it must not reach the mode
  // stack.
  QASSERT(pMode);
  GameApp::getInstance()->pushMode(pMode);
  pMode->onActivate();
  return pMode;
}

void SuspendableModeManager::suspendMode(SuspendableMode* mode) {
  QTRACE();
  // Read once, so the rollback below uses the same key even if onSuspend renames the mode.
  Qel::String name = mode->getName();
  SuspendableMode* earlier = m_hSuspended->hasKey(name) ? m_hSuspended->get(name) : nullptr;
  m_hSuspended->set(name, mode);
  try {
    mode->onSuspend();
    // The qualified call runs GameMode's own version and bypasses an override in the mode's class.
    mode->GameMode::suspendMode();
  } catch (...) {
    // A mode that stays on the stack is not set aside.
    if (earlier)
      m_hSuspended->set(name, earlier);
    else
      m_hSuspended->remove(name);
    throw;
  }
  // The mode set aside earlier under the name can't be reached any more.
  if (earlier && earlier != mode) delete earlier;
}

// Only looks: the mode stays in the table and owned by the manager, whereas
// activateSuspendableMode takes it out.
SuspendableMode* SuspendableModeManager::getSuspended(const char* instance) {
  QTRACE();
  Qel::String name(instance ? instance : "");
  return m_hSuspended->hasKey(name) ? m_hSuspended->get(name) : nullptr;
}
