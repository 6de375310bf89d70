/*
 * Saves and restores the changing state of a scene's records and brings named particle emitters to
 * life. Writing and reading are paired field by field, so the order in one must match the other;
 * items start with a version byte that lets older data load, while emitters and stored scene
 * states have none. Reading an item checks its saved values against the sprites it already holds,
 * so those must be set first. An emitter is plain data until it is started, which builds its timer
 * and particles from its fields.
 */
#include "hocore/hostructs.h"

#include <cmath>

#include "anim/animation.h"
#include "core/gameapp.h"
#include "core/gamemode.h"

using Qel::List;
using Qel::ObjectStreamer;
using Qel::SmartPtr;
using Qel::String;

QEL_DEFINE_STREAMED_CLASS(HOParticleEmitter)
QEL_DEFINE_STREAMED_CLASS(HOSaveData)

// --- HOItem ---

HOItem::HOItem() : hTags(97) {}

HOItem::~HOItem() = default;

// The sequence and frame come from the live pAnimSprite, not from sSavedSequence and nSavedFrame,
// which serve loading.
void HOItem::persistTo(ObjectStreamer& s) {
  QTRACE();
  // Must stay first: persistFrom decides by it which fields follow. A new field needs a higher
  // VERSION and a matching test there.
  s.writeUChar(VERSION);
  s.writeInt(nState);
  s.writeChar(0);
  hTags.persistTo(s);
  s.writeChar(0);
  lActionCommands.persistTo(s);
  s.writeChar(0);
  lPendingActions.persistTo(s);
  s.writeInt(nPendingResult);
  s.writeInt(nSuspendedState);
  s.writeInt(nSuspendedResult);
  s.writeChar(0);
  lSuspendedCommands.persistTo(s);
  s.writeChar(0);
  lSuspendedActions.persistTo(s);
  s.writeFloat(ptOffset.x);
  s.writeFloat(ptOffset.y);
  s.writeString(pAnimSprite ? pAnimSprite->getSequenceName() : String());
  s.writeInt(pAnimSprite ? pAnimSprite->getFrameIndex() : 0);
  s.writeBool(bMarked);
}

void HOItem::persistFrom(ObjectStreamer& s) {
  QTRACE();
  unsigned char nVersion = 0;
  s.readUChar(nVersion);
  QASSERT(nVersion >= 1);
  char marker = 0;
  s.readInt(nState);
  s.readChar(marker);
  hTags.persistFrom(s);
  s.readChar(marker);
  lActionCommands.persistFrom(s);
  s.readChar(marker);
  lPendingActions.persistFrom(s);
  s.readInt(nPendingResult);
  // Version 1 data has no suspended values, so they are set to 0 here; reading them anyway would
  // shift every later field.
  if (nVersion >= 2) {
    s.readInt(nSuspendedState);
    s.readInt(nSuspendedResult);
  } else {
    nSuspendedState = 0;
    nSuspendedResult = 0;
  }
  if (nVersion >= 3) {
    s.readChar(marker);
    lSuspendedCommands.persistFrom(s);
    s.readChar(marker);
    lSuspendedActions.persistFrom(s);
  }
  if (nVersion >= 4) {
    // Read into locals so that ptOffset changes only after the range test. The test is written as
    // "not within", which also refuses NaN.
    float x = 0.0f, y = 0.0f;
    s.readFloat(x);
    s.readFloat(y);
    // Beyond this the picture code's float-to-int conversions overflow.
    if (!(std::fabs(x) <= 1e6f) || !(std::fabs(y) <= 1e6f))
      QTHROWF(Qel::FatalErrorException, "Item '%s': saved offset out of range", sName.getChars());
    ptOffset = Point(x, y);
  }
  // Kept in the fields only; the sprite is not moved to this frame here.
  s.readString(sSavedSequence);
  s.readInt(nSavedFrame);
  // A frame outside its sequence would fail at every frame once shown.
  if (pAnimSprite && pAnimSprite->getAnimation()) {
    // A record without a sequence name is checked against "default". Frame 0 passes without a
    // lookup.
    String sequence = sSavedSequence.length() > 0 ? sSavedSequence : String("default");
    if (nSavedFrame != 0 && !pAnimSprite->getAnimation()->hasFrame(sequence.getChars(), nSavedFrame))
      QTHROWF(Qel::FatalErrorException, "Item '%s': saved frame %d outside its animation '%s'", sName.getChars(),
              nSavedFrame, sequence.getChars());
  }
  // A found item was already taken from the scene, so its picture must not reappear after loading.
  if (nState == HO_STATE_FOUND && pSprite) pSprite->setAlpha(0.0f);
  s.readBool(bMarked);
}

// An animated sprite goes before the still one when an item has both.
Point HOItem::getScreenPosition() {
  QTRACE();
  Sprite* shown = pAnimSprite ? static_cast<Sprite*>(pAnimSprite.get()) : pSprite.get();
  if (shown) return shown->getDrawnBounds().getCenter();
  GameApp* app = GameApp::getInstance();
  return Point(static_cast<float>(app->getScreenWidth() / 2), static_cast<float>(app->getScreenHeight() / 2));
}

// --- HOGroup ---

HOGroup::HOGroup() = default;

HOGroup::~HOGroup() = default;

void HOGroup::persistTo(ObjectStreamer&) {}

void HOGroup::persistFrom(ObjectStreamer&) {}

// --- HOAction ---

HOAction::HOAction() = default;

// The conditions are raw pointers owned by the action, which is why copying an action is disabled:
// two copies would delete them twice.
HOAction::~HOAction() { lConditions.deleteAll(); }

// --- HOLoadCtx ---

HOLoadCtx::HOLoadCtx() : pParser(new Qel::ExpressionParser()), hTags(97) {}

HOLoadCtx::~HOLoadCtx() { delete pParser; }

// --- HOParticleEmitter ---

HOParticleEmitter::HOParticleEmitter() = default;

HOParticleEmitter::~HOParticleEmitter() = default;

// Without a timer no time counts as passed and the full nDelay is returned. With a delay of 5 and
// 2.7 seconds elapsed the result is 5 - 2 = 3.
int HOParticleEmitter::getRemainingDelay() const {
  float e = pTimer ? pTimer->getElapsed() : 0.0f;
  if (e > 0.0f && e < 1.0f) return 1;
  // Whole seconds passed, counted toward zero; a huge or broken time gives 0.
  double left = static_cast<double>(nDelay) - std::trunc(static_cast<double>(e));
  // A delay of 3 with 7.2 seconds elapsed would give -4; it ends at 0, as does NaN, before the
  // cast to int.
  if (!(left > 0.0)) return 0;
  return static_cast<int>(left);
}

// Stores the delay still to wait, which persistFrom puts into nDelay, so a restarted emitter does
// not wait the whole time again. The visibility is not stored.
void HOParticleEmitter::persistTo(ObjectStreamer& s) {
  QTRACE();
  s.writeString(sFile);
  s.writeInt(nX);
  s.writeInt(nY);
  s.writeInt(nLayer);
  s.writeInt(getRemainingDelay());
}

void HOParticleEmitter::persistFrom(ObjectStreamer& s) {
  QTRACE();
  s.readString(sFile);
  s.readInt(nX);
  s.readInt(nY);
  s.readInt(nLayer);
  s.readInt(nDelay);
}

void HOParticleEmitter::reset() {
  sFile = "";
  nX = nY = nLayer = nDelay = 0;
  pEmitter = SmartPtr<ParticleEmitter>();
  pTimer = SmartPtr<Timer>();
  bVisible = true;
}

// Needs the file, position, layer and delay set beforehand. Calling it again replaces the timer
// and the emitter.
void HOParticleEmitter::start(GameMode* owner) {
  QTRACE();
  pTimer = SmartPtr<Timer>(new Timer(0.0f, 0));
  pTimer->setDuration(static_cast<float>(nDelay), true);
  pEmitter = SmartPtr<ParticleEmitter>(new ParticleEmitter(owner));
  pEmitter->loadEmitter(sFile.getChars());
  pEmitter->setLayer(nLayer + 11022);
  pEmitter->setPositionXY(nX, nY);
  // One that waits for nothing holds its least population from the start.
  if (nDelay <= 0) pEmitter->emit(pEmitter->getMinParticles());
  // Hands on a visibility that was set before the emitter existed.
  setVisible(bVisible);
}

void HOParticleEmitter::setVisible(bool visible) {
  bVisible = visible;
  if (pEmitter) pEmitter->setVisible(visible);
}

// --- HOSaveData ---

HOSaveData::HOSaveData() = default;

HOSaveData::~HOSaveData() = default;

// The text is written even when bStored is false, so readers must go by the flag.
void HOSaveData::persistTo(ObjectStreamer& s) {
  QTRACE();
  s.writeBool(bStored);
  s.writeString(sState);
}

void HOSaveData::persistFrom(ObjectStreamer& s) {
  QTRACE();
  s.readBool(bStored);
  s.readString(sState);
}

void HOSaveData::reset() { bStored = false; }
