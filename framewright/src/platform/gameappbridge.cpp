/*
 * Forwards calls to one GameApp, mostly with arguments and results unchanged; log writes through
 * logPrintf instead. The pointer is set in the constructor, used without a null check and not
 * deleted here, so the GameApp must exist for as long as calls arrive. The argument lookup, the
 * sprite listing and the cursor hiding add steps of their own.
 */
#include "platform/gameappbridge.h"

#include "core/applog.h"
#include "core/gameapp.h"
#include "core/gamemode.h"
#include "qel2/trace.h"

GameAppBridge::GameAppBridge(GameApp* app) : m_pApp(app) {}

GameAppBridge::~GameAppBridge() {}

int GameAppBridge::getFrameCounter() {
  QTRACE();
  return m_pApp->getFrameCounter();
}

bool GameAppBridge::hasArgument(const char* argument) {
  QTRACE();
  return m_pApp->getArgs().indexOf(Qel::String(argument)) >= 0;
}

bool GameAppBridge::getArgumentAfter(const char* argument, int offset, std::string& value) {
  QTRACE();
  const Qel::List<Qel::String> args = m_pApp->getArgs();
  const int at = args.indexOf(Qel::String(argument));
  // Offset 0 gives the argument itself. With "--pw" at index 3 of 5 entries, offset 1 reads entry
  // 4, while offset 2 makes 5 >= 5 and fails, leaving value untouched.
  if (at < 0 || offset < 0 || at + offset >= args.size()) return false;
  value = args[at + offset].getChars();
  return true;
}

void GameAppBridge::getMousePosition(int* x, int* y) {
  QTRACE();
  m_pApp->getMousePosition(x, y);
}

void GameAppBridge::log(const char* text) {
  QTRACE();
  // The fixed format keeps percent signs in text from being read as conversions.
  logPrintf("%s", text);
}

int GameAppBridge::getModeCount() {
  QTRACE();
  return m_pApp->getModeCount();
}

int GameAppBridge::getLowestDrawnMode() {
  QTRACE();
  return m_pApp->getLowestDrawnModeIndex();
}

int GameAppBridge::getModeFlags(int index) {
  QTRACE();
  return m_pApp->getMode(index)->getFlags();
}

// Appends to sprites without clearing it, layer by layer in list order. The pointers are borrowed
// from the layers' own holders, so the caller must not delete them.
void GameAppBridge::getModeSprites(int index, std::vector<Sprite*>& sprites) {
  QTRACE();
  Qel::List<SpriteList*>& layers = m_pApp->getMode(index)->getSpriteLayers();
  for (int l = 0; l < layers.size(); ++l) {
    SpriteList* layer = layers[l];
    for (int i = 0; i < layer->size(); ++i) sprites.push_back((*layer)[i].get());
  }
}

void GameAppBridge::requestQuit() {
  QTRACE();
  m_pApp->requestQuit();
}

bool GameAppBridge::dispatchKeyDown(int key, int modifiers) {
  QTRACE();
  return m_pApp->dispatchKeyDown(key, modifiers);
}

void GameAppBridge::dispatchKeyUp(int key, int modifiers) {
  QTRACE();
  m_pApp->dispatchKeyUp(key, modifiers);
}

void GameAppBridge::dispatchChar(int character) {
  QTRACE();
  m_pApp->dispatchChar(character);
}

void GameAppBridge::dispatchMouseMove(int x, int y, bool fromPump) {
  QTRACE();
  m_pApp->dispatchMouseMove(x, y, fromPump);
}

void GameAppBridge::dispatchMouseButtonDown(int button, int x, int y) {
  QTRACE();
  m_pApp->dispatchMouseButtonDown(button, x, y);
}

void GameAppBridge::dispatchMouseButtonUp(int button, int x, int y) {
  QTRACE();
  m_pApp->dispatchMouseButtonUp(button, x, y);
}

void GameAppBridge::onAppActivate() {
  QTRACE();
  m_pApp->onAppActivate();
}

void GameAppBridge::onAppDeactivate() {
  QTRACE();
  m_pApp->onAppDeactivate();
}

void GameAppBridge::restoreCustomCursor() {
  QTRACE();
  m_pApp->restoreCustomCursor();
}

void GameAppBridge::hideCustomCursor() {
  QTRACE();
  m_pApp->hideCustomCursor();
  // Hiding also tells the application that the pointer left; restoreCustomCursor has no matching
  // call.
  m_pApp->onPointerLeftWindow();
}

IAudioDriver* GameAppBridge::getAudioDriver() {
  QTRACE();
  return m_pApp->getAudioDriver();
}
