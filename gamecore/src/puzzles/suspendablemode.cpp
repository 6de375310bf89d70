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

Registry*& registry() {
  static Registry* r = nullptr;
  return r;
}

bool builtInsRegistered = false;

SuspendableMode* makePuzzle(const Qel::List<Qel::String>& args) {
  // No script name: the list's range error, before anything is made.
  return new Puzzle(args.get(0).getChars());
}

// The factories of the puzzles the library itself carries: the classic
// puzzles in type-name order, then the tree-script puzzle.
void registerBuiltInFactories() {
  SuspendableModeManager::registerFactory(PuzzleClassification::TYPE_NAME, PuzzleClassification::create);
  SuspendableModeManager::registerFactory(PuzzleDifferences::TYPE_NAME, PuzzleDifferences::create);
  SuspendableModeManager::registerFactory(PuzzleGear::TYPE_NAME, PuzzleGear::create);
  SuspendableModeManager::registerFactory(PuzzleGraphWalking::TYPE_NAME, PuzzleGraphWalking::create);
  SuspendableModeManager::registerFactory(PuzzleGridRotate::TYPE_NAME, PuzzleGridRotate::create);
  SuspendableModeManager::registerFactory(PzHoCore::TYPE_NAME, PzHoCore::create);
  SuspendableModeManager::registerFactory(PuzzleItemPlacing::TYPE_NAME, PuzzleItemPlacing::create);
  SuspendableModeManager::registerFactory(PuzzleJigsaw::TYPE_NAME, PuzzleJigsaw::create);
  SuspendableModeManager::registerFactory(PuzzleKlotski::TYPE_NAME, PuzzleKlotski::create);
  SuspendableModeManager::registerFactory(PzLock::TYPE_NAME, PzLock::create);
  SuspendableModeManager::registerFactory(PuzzleMatchstick::TYPE_NAME, PuzzleMatchstick::create);
  SuspendableModeManager::registerFactory(PuzzleMemory::TYPE_NAME, PuzzleMemory::create);
  SuspendableModeManager::registerFactory(PuzzleNews::TYPE_NAME, PuzzleNews::create);
  SuspendableModeManager::registerFactory(PuzzleOddOneOut::TYPE_NAME, PuzzleOddOneOut::create);
  SuspendableModeManager::registerFactory(PuzzleOutline::TYPE_NAME, PuzzleOutline::create);
  SuspendableModeManager::registerFactory(PuzzlePictureLogic::TYPE_NAME, PuzzlePictureLogic::create);
  SuspendableModeManager::registerFactory(PuzzlePipes::TYPE_NAME, PuzzlePipes::create);
  SuspendableModeManager::registerFactory(PuzzleRemoveInOrder::TYPE_NAME, PuzzleRemoveInOrder::create);
  SuspendableModeManager::registerFactory(PuzzleRemovePairs::TYPE_NAME, PuzzleRemovePairs::create);
  SuspendableModeManager::registerFactory(PuzzleSchedule::TYPE_NAME, PuzzleSchedule::create);
  SuspendableModeManager::registerFactory(PuzzleSimon::TYPE_NAME, PuzzleSimon::create);
  SuspendableModeManager::registerFactory(PuzzleSlider::TYPE_NAME, PuzzleSlider::create);
  SuspendableModeManager::registerFactory(PuzzleSwapSort::TYPE_NAME, PuzzleSwapSort::create);
  SuspendableModeManager::registerFactory(PuzzleTV::TYPE_NAME, PuzzleTV::create);
  SuspendableModeManager::registerFactory(PuzzleVisualMatch::TYPE_NAME, PuzzleVisualMatch::create);
  SuspendableModeManager::registerFactory("Puzzle", makePuzzle);
}

}  // namespace

void SuspendableMode::close() {
  QTRACE();
  endMode();
}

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
    builtInsRegistered = true;
    registerBuiltInFactories();
  }
}

SuspendableModeManager::~SuspendableModeManager() {
  QTRACE();
  // Nothing else owns a mode that is off the stack.
  Qel::List<SuspendableMode*> modes = m_hSuspended->getValues();
  m_hSuspended->clear();
  for (int i = 0; i < modes.size(); ++i) delete modes[i];
}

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
  if (mode) mode->setName(instance);
  return mode;
}

SuspendableMode* SuspendableModeManager::activateSuspendableMode(const char* type, const char* instance,
                                                                 const Qel::List<Qel::String>& args) {
  QTRACE();
  Qel::String name(instance ? instance : "");
  SuspendableMode* pMode = nullptr;
  if (m_hSuspended->hasKey(name))
    pMode = m_hSuspended->remove(name);
  else
    pMode = createMode(type, instance, args);
  QASSERT(pMode);
  GameApp::getInstance()->pushMode(pMode);
  pMode->onActivate();
  return pMode;
}

void SuspendableModeManager::suspendMode(SuspendableMode* mode) {
  QTRACE();
  Qel::String name = mode->getName();
  SuspendableMode* earlier = m_hSuspended->hasKey(name) ? m_hSuspended->get(name) : nullptr;
  m_hSuspended->set(name, mode);
  try {
    mode->onSuspend();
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

SuspendableMode* SuspendableModeManager::getSuspended(const char* instance) {
  QTRACE();
  Qel::String name(instance ? instance : "");
  return m_hSuspended->hasKey(name) ? m_hSuspended->get(name) : nullptr;
}
