/*
 * Shows layered pictures whose names depend on a set of variables, each moved by its own slider,
 * until every variable stands at its goal. The script defines picture name patterns, variables
 * with their values, and the sliders, which also draw the random starting positions. A slider's
 * callback stores the new value index and redraws; showPicture fills the patterns in, swaps the
 * sprites and ends by checking for the solution. The switch button shows the goal picture for a
 * moment, after which a callback brings the current one back.
 */
#include "classic/pz-slider.h"

#include <qel2/error.h>
#include <qel2/trace.h>

#include "anim/appearancecontrollers.h"
#include "anim/spritecontroller.h"
#include "core/gameapp.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

PuzzleSlider::PuzzleSlider(const List<String>& args) : PuzzleMode(TYPE_NAME) {
  QTRACE();
  if (!args.isEmpty()) m_sScriptFile = args.get(0);
}

// The variables are held by plain pointers and owned by this list. The script context only points
// at one of them.
PuzzleSlider::~PuzzleSlider() {
  for (int i = 0; i < m_lVars.size(); ++i) delete m_lVars[i];
}

SuspendableMode* PuzzleSlider::create(const List<String>& args) { return new PuzzleSlider(args); }

void PuzzleSlider::onBeginMode() {
  QTRACE();
  PuzzleMode::onBeginMode();
  // Set before the script is read, so that an SfxTick line can replace it.
  m_sTickSample = "sfx_item_snap";
  SliderCtx context;
  readScript(m_sScriptFile.getChars(), &context);
  // A variable without a slider could never be moved to its goal.
  for (int i = 0; i < m_lVars.size(); ++i)
    if (!m_lVars[i]->pControl)
      QTHROWF(Qel::FatalErrorException, "PuzzleSlider : Var %s has no Slider", m_lVars[i]->sName.getChars());
  showPicture(false);
}

void PuzzleSlider::onCallback(int id, intptr_t value) {
  QTRACE();
  if (id == ID_SHOW_CURRENT) {
    showPicture(false);
    return;
  }
  // A slider's id is ID_FIRST_SLIDER plus the index of its variable, not of its Slider line:
  // ID_FIRST_SLIDER + 2 belongs to m_lVars[2]. The order of m_lVars must therefore not change once
  // sliders exist.
  if (id >= ID_FIRST_SLIDER && id < ID_FIRST_SLIDER + m_lVars.size()) {
    SliderVar* var = m_lVars[id - ID_FIRST_SLIDER];
    if (var->pControl) var->nCurrent = var->pControl->getValue();
    GameApp* app = GameApp::getInstance();
    if (app->sampleExists(m_sTickSample.getChars())) app->playSample(app->getSample(m_sTickSample.getChars()), false, -1);
    showPicture(false);
    return;
  }
  if (id == ID_SHOW_GOAL) {
    showPicture(true);
    return;
  }
  PuzzleMode::onCallback(id, value);
}

namespace {
// The keywords this kind reads besides the shared ones; every other line
// goes to the base.
const char* const kPuzzleSliderKeywords[] = {"image", "var", "vargoal", "verticalsliders", "horizontalsliders",
                                             "slider", "switchbutton", "sfxtick", nullptr};
}  // namespace

List<String> PuzzleSlider::getKeywords() { return wordList(kPuzzleSliderKeywords); }

bool PuzzleSlider::processLine(ScriptReaderContext* context, List<String>& tokens, Qel::TokenFileReader* reader) {
  QTRACE();
  if (context && context->m_pSRTemplate) return ScriptReader::processLine(context, tokens, reader);
  m_iSRToken = 1;
  const String command = tokens.isEmpty() ? String() : tokens.get(0).lower();
  if (!isListed(kPuzzleSliderKeywords, command)) return PuzzleMode::processLine(context, tokens, reader);
  SliderCtx* pCtx = dynamic_cast<SliderCtx*>(context);

  if (command == "image") {
    requireTokens(tokens, 2);
    m_lImagePatterns.add(tokens[1]);
    // Keeps the two lists the same length; the empty entry tells showPicture that there is no
    // earlier sprite to fade out.
    m_lImageSprites.add(SmartPtr<Sprite>());
    return true;
  }
  if (command == "var") {
    requireTokens(tokens, 3);
    QASSERT(pCtx);
    // One value leaves no start away from the goal.
    if (tokens.size() < 4)
      QTHROWF(Qel::FatalErrorException, "PuzzleSlider : Var %s needs at least two values", tokens[1].getChars());
    SliderVar* var = new SliderVar();
    var->sName = tokens[1];
    for (int i = 2; i < tokens.size(); ++i) var->lValues.add(tokens[i]);
    m_lVars.add(var);
    // The VarGoal and Slider lines that follow apply to this variable, until the next Var line.
    pCtx->pCurrentVar = var;
    return true;
  }
  if (command == "vargoal") {
    requireTokens(tokens, 2);
    QASSERT(pCtx);
    if (!pCtx->pCurrentVar) QTHROWF(Qel::FatalErrorException, "PuzzleSlider : VarGoal before any Var");
    SliderVar* var = pCtx->pCurrentVar;
    // A value not in the list leaves the goal at -1, and the Slider line then draws a random one.
    // VarGoal has to stand before Slider, because the start is drawn there to differ from the
    // goal; a goal set later could match it.
    var->nGoal = -1;
    for (int i = 0; i < var->lValues.size(); ++i)
      if (var->lValues[i] == tokens[1]) {
        var->nGoal = i;
        break;
      }
    return true;
  }
  if (command == "verticalsliders" || command == "horizontalsliders") {
    // Affects only the Slider lines below it; sliders already built keep their direction.
    m_bVertical = command == "verticalsliders";
    return true;
  }
  if (command == "slider") {
    requireTokens(tokens, 8);
    QASSERT(pCtx);
    if (!pCtx->pCurrentVar) QTHROWF(Qel::FatalErrorException, "PuzzleSlider : Slider before any Var");
    SliderVar* var = pCtx->pCurrentVar;
    const int last = var->lValues.size() - 1;
    // Start and goal are drawn again until they differ, so no variable begins solved. The loops
    // can end only because Var insists on at least two values. With a goal from VarGoal only the
    // start is random.
    if (var->nGoal == -1) {
      var->nCurrent = m_random.getInt(0, last);
      do var->nGoal = m_random.getInt(0, last);
      while (var->nGoal == var->nCurrent);
    } else {
      do var->nCurrent = m_random.getInt(0, last);
      while (var->nCurrent == var->nGoal);
    }
    const int x = intAt(tokens, 1);
    const int y = intAt(tokens, 2);
    const int start = intAt(tokens, 3);
    const int end = intAt(tokens, 4);
    int index = 0;
    while (m_lVars[index] != var) ++index;
    SmartPtr<Image> track = getImage(tokens[5].getChars());
    SmartPtr<Image> full = getImage(tokens[6].getChars());
    SmartPtr<Image> thumb = getImage(tokens[7].getChars());
    SmartPtr<SliderBase> control;
    if (m_bVertical)
      control = new VSlider(track, full, thumb, ID_FIRST_SLIDER + index, 0, last, var->nCurrent);
    else
      control = new HSlider(track, full, thumb, ID_FIRST_SLIDER + index, 0, last, var->nCurrent);
    control->setPosition(Point(static_cast<float>(x), static_cast<float>(y)) + m_ptOffset);
    control->setRange(start, end);
    control->setLayer(PICTURE_LAYER);
    var->pControl = control;
    addControl(control);
    return true;
  }
  if (command == "switchbutton") {
    requireTokens(tokens, 5);
    const int x = intAt(tokens, 1);
    const int y = intAt(tokens, 2);
    m_pSwitchButton = new Button(tokens[4].getChars(), ID_SHOW_GOAL);
    m_pSwitchButton->setStyle(tokens[3].getChars());
    m_pSwitchButton->setPosition(Point(static_cast<float>(x), static_cast<float>(y)) + m_ptOffset);
    m_pSwitchButton->setLayer(PICTURE_LAYER);
    addControl(m_pSwitchButton);
    return true;
  }
  if (command == "sfxtick") {
    requireTokens(tokens, 2);
    m_sTickSample = tokens[1];
    return true;
  }
  return PuzzleMode::processLine(context, tokens, reader);
}

// Replaces each variable's name in the pattern by its value. With TIME holding day and night at
// index 1, and SKY holding clear and rain at index 0, "bg_TIME_SKY" becomes "bg_night_clear".
// Variables are applied in script order, each to the result of the one before, so a name that also
// occurs inside another name or value would be replaced there too.
String PuzzleSlider::substitute(const String& pattern, bool showGoal) const {
  String name = pattern;
  for (int k = 0; k < m_lVars.size(); ++k) {
    const SliderVar* var = m_lVars[k];
    const int index = showGoal ? var->nGoal : var->nCurrent;
    // A goal never set has no value to show; the name is left alone.
    if (index < 0 || index >= var->lValues.size()) continue;
    name = name.replace(var->sName.getChars(), var->lValues[index].getChars());
  }
  return name;
}

void PuzzleSlider::showPicture(bool showGoal) {
  QTRACE();
  for (int i = 0; i < m_lImagePatterns.size(); ++i) {
    const String name = substitute(m_lImagePatterns[i], showGoal);
    SmartPtr<Sprite> old = m_lImageSprites[i];
    if (old) {
      // The old sprite fades and removes itself through its own queue, while the list entry passes
      // to the new sprite at once. A further redraw during the fade therefore acts on the new
      // sprite.
      SCQueue* out = new SCQueue();
      out->add(new SCLinearFade(0.75f, 0.25f, 0.5f, true));
      out->add(new SCRemove());
      old->addController(out);
    }
    SmartPtr<Sprite> sprite(new Sprite(name.getChars(), m_ptOffset, PICTURE_LAYER + i));
    addSprite(sprite);
    m_lImageSprites[i] = sprite;
    SCQueue* in = new SCQueue();
    if (showGoal) {
      in->add(new SCDelay(1.0f));
      // Only the first picture carries the callback, so a goal view of several layers asks for the
      // way back once, not once per layer.
      if (i == 0) in->add(new SCCallback(this, ID_SHOW_CURRENT, 0));
    } else {
      in->add(new SCLinearFade(0.25f, 1.0f, 0.5f, true));
    }
    sprite->addController(in);
  }
  checkSolved();
}

// Compares the stored indices, not what is on the screen, so looking at the goal picture does not
// solve the puzzle.
void PuzzleSlider::checkSolved() {
  QTRACE();
  // A goal picture's callback may redraw after the solution: report once.
  if (m_nEndState != END_NONE) return;
  for (int k = 0; k < m_lVars.size(); ++k)
    if (m_lVars[k]->nCurrent != m_lVars[k]->nGoal) return;
  // The sliders and the switch button go before the solution is reported, so the player can no
  // longer move a variable off its goal.
  for (int k = 0; k < m_lVars.size(); ++k)
    if (m_lVars[k]->pControl) removeControl(m_lVars[k]->pControl);
  if (m_pSwitchButton) removeControl(m_pSwitchButton);
  onCallback(ID_SOLVED, 0);
}
