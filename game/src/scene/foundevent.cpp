/*
 * Turns the words of one line into a ready follow-up: id and item in lower case, the kind, and the
 * text, looked up once here.
 */
#include "scene/foundevent.h"

#include "core/gameapp.h"

using Qel::List;
using Qel::String;

HMOnFoundEvent::HMOnFoundEvent(int position, int kindToken, const List<String>& tokens)
    : nKind(KIND_DIALOG), nPosition(position) {
  sId = tokens[0].lower();
  sItem = tokens[1].lower();
  if (kindToken == TOKEN_DIALOG)
    nKind = KIND_DIALOG;
  else if (kindToken == TOKEN_POPUP)
    nKind = KIND_POPUP;
  else
    nKind = KIND_CUTSCENE;
  if (nKind == KIND_CUTSCENE) {
    sText = sId;
    return;
  }
  GameApp* app = GameApp::getInstance();
  // Without a string for the id, the line's own words from the third on serve as text.
  if (!app || !app->hasString(sId.getChars())) {
    sText = tokens.size() > 2 ? tokens.joinRange(" ", 2, -1) : String();
  } else if (nKind == KIND_POPUP) {
    sText = tokens[2] + " " + app->getString(sId.getChars());
  } else {
    sText = app->getString(sId.getChars());
  }
}

HMOnFoundEvent::~HMOnFoundEvent() {}
