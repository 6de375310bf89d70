#include "hmpuzzles/puzzlebar.h"

#include <qel2/trace.h>

#include "core/gameapp.h"
#include "core/gamemode.h"

using Qel::SmartPtr;
using Qel::String;

namespace puzzlebar {

String keyFor(const String& script) {
  GameApp* app = GameApp::getInstance();
  for (const char* suffix : {"_hint0", "_title"}) {
    String key = script + suffix;
    if (app->hasString(key.getChars())) return key;
  }
  return String();
}

SmartPtr<TextArea> show(GameMode* mode, const String& script) {
  QTRACE();
  const String key = keyFor(script);
  if (key.length() == 0) return SmartPtr<TextArea>();
  SmartPtr<TextArea> line(new TextArea("HM::PuzzleHint", GameApp::getInstance()->getString(key.getChars()), WIDTH,
                                       HEIGHT));
  line->setLayer(LAYER);
  line->setPositionInts(X, Y);
  mode->addSprite(SmartPtr<Sprite>(line));
  return line;
}

}  // namespace puzzlebar
