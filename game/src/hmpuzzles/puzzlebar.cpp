/*
 * Finds the string-table line that belongs to a puzzle script and puts it as a text box into a
 * mode's instruction bar. show takes the key from keyFor and the area from lineBox, and leaves the
 * mode untouched when the script has no line.
 */
#include "hmpuzzles/puzzlebar.h"

#include <qel2/trace.h>

#include "core/gameapp.h"
#include "core/gamemode.h"

using Qel::SmartPtr;
using Qel::String;

namespace puzzlebar {

String keyFor(const String& script) {
  GameApp* app = GameApp::getInstance();
  // The order decides: a script with both strings shows its "_hint0" line.
  for (const char* suffix : {"_hint0", "_title"}) {
    String key = script + suffix;
    if (app->hasString(key.getChars())) return key;
  }
  return String();
}

Rect lineBox(bool underHeading) {
  return underHeading ? Rect(X, Y + hudpanel::ROW, X + WIDTH, Y + HEIGHT) : Rect(X, Y, X + WIDTH, Y + HEIGHT);
}

Rect headingBox() { return Rect(X, Y, X + WIDTH, Y + hudpanel::ROW); }

SmartPtr<TextArea> show(GameMode* mode, const String& script, bool underHeading) {
  QTRACE();
  const String key = keyFor(script);
  if (key.length() == 0) return SmartPtr<TextArea>();
  const Rect box = lineBox(underHeading);
  SmartPtr<TextArea> line(new TextArea("HM::PuzzleHint", GameApp::getInstance()->getString(key.getChars()),
                                       box.getWidth(), box.getHeight()));
  line->setLayer(LAYER);
  line->setPositionInts(box.left, box.top);
  mode->addSprite(SmartPtr<Sprite>(line));
  return line;
}

}  // namespace puzzlebar
