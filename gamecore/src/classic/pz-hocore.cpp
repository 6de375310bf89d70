/*
 * Runs one game mode out of two base classes by passing each event to the puzzle half, the scene
 * half or both. The script name is kept at construction and loaded when the mode begins, after
 * both halves have begun. On every update the scene is asked whether it has finished, and the
 * first time it has, the mode sends itself ID_SOLVED through its own onCallback.
 */
#include "classic/pz-hocore.h"

#include <qel2/error.h>
#include <qel2/trace.h>

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

PzHoCore::PzHoCore(const char* name, const List<String>& args) : HiddenObjectCore(), PuzzleMode(name) {
  QTRACE();
  m_sScriptFile = args.get(0);
  // Lines the scene does not know go on to the common keywords.
  setStrict(false);
}

PzHoCore::~PzHoCore() = default;

SuspendableMode* PzHoCore::create(const List<String>& args) { return new PzHoCore(TYPE_NAME, args); }

void PzHoCore::onBeginMode() {
  QTRACE();
  PuzzleMode::onBeginMode();
  HiddenObjectCore::onBeginMode();
  HiddenObjectCore::loadScene(m_sScriptFile.getChars());
  HiddenObjectCore::buildScene();
}

void PzHoCore::onEndMode() {
  QTRACE();
  PuzzleMode::onEndMode();
  HiddenObjectCore::onEndMode();
}

void PzHoCore::onBecomeTop() {
  QTRACE();
  PuzzleMode::onBecomeTop();
  HiddenObjectCore::onBecomeTop();
}

void PzHoCore::onLosingTop(GameMode* newTop) {
  QTRACE();
  // Only the scene half is told here; the puzzle half's handler is not called.
  HiddenObjectCore::onLosingTop(newTop);
}

void PzHoCore::onCallback(int id, intptr_t value) {
  QTRACE();
  PuzzleMode::onCallback(id, value);
  // Ids from END_NONE up to and including 508 stop at the puzzle half; 509, or an id below
  // END_NONE, reaches the scene as well.
  if (id < END_NONE || id > 508) HiddenObjectCore::onCallback(id, value);
}

bool PzHoCore::onKeyDown(int key, int modifiers) {
  QTRACE();
  // Each half runs before the results are joined, since a direct || would skip the scene whenever
  // the puzzle half returned true.
  const bool puzzle = PuzzleMode::onKeyDown(key, modifiers);
  const bool scene = HiddenObjectCore::onKeyDown(key, modifiers);
  return puzzle || scene;
}

bool PzHoCore::onKeyUp(int key, int modifiers) {
  QTRACE();
  return PuzzleMode::onKeyUp(key, modifiers);
}

bool PzHoCore::onMouseMove(int x, int y) {
  QTRACE();
  const bool puzzle = PuzzleMode::onMouseMove(x, y);
  const bool scene = HiddenObjectCore::onMouseMove(x, y);
  return puzzle || scene;
}

bool PzHoCore::onMouseButtonDown(int button, int x, int y) {
  QTRACE();
  return PuzzleMode::onMouseButtonDown(button, x, y);
}

bool PzHoCore::onMouseButtonUp(int button, int x, int y) {
  QTRACE();
  const bool puzzle = PuzzleMode::onMouseButtonUp(button, x, y);
  const bool scene = HiddenObjectCore::onMouseButtonUp(button, x, y);
  return puzzle || scene;
}

bool PzHoCore::isSceneDone() {
  QTRACE();
  // With no active group the count of items to find proves nothing, so that case is not a win.
  if (m_lActiveGroups.isEmpty() || countItemsToFind(SmartPtr<HOGroup>()) > 0) return false;
  return m_lQueue.isEmpty() && !m_pProcessingItem && !m_bProcessingCommand && !m_bInProcessCommands;
}

void PzHoCore::onUpdate(float dt) {
  QTRACE();
  PuzzleMode::onUpdate(dt);
  HiddenObjectCore::onUpdate(dt);
  // The scene gives no win of its own: all found and quiet counts as one.
  if (!m_bSolvedSent && !PuzzleMode::m_bEnded && m_nEndState == END_NONE && isSceneDone()) {
    // Set before the callback, so that no later update sends the win again.
    m_bSolvedSent = true;
    onCallback(ID_SOLVED, 0);
  }
}

ScriptReader* PzHoCore::getHandler() {
  QTRACE();
  return PuzzleMode::getHandler();
}

List<String> PzHoCore::getKeywords() { return HiddenObjectCore::getKeywords(); }

bool PzHoCore::processLine(ScriptReaderContext* context, List<String>& tokens, Qel::TokenFileReader* reader) {
  QTRACE();
  if (HiddenObjectCore::processLine(context, tokens, reader)) return true;
  return PuzzleMode::processLine(context, tokens, reader);
}
