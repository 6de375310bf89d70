/*
 * Builds puzzle pieces from script text and checks their states, actions, transitions and
 * dragging. start<StateStack>() turns the pieces' text, and optionally further puzzle keys, into a
 * running mode; clicks, changeState() and run() then drive it. The sfx commands serve as probes:
 * each one that plays leaves its name in a log, and take() returns that log and empties it, so
 * every check covers only what happened since the one before. The order of names in the log is the
 * order in which the actions ran.
 */
#include <gtest/gtest.h>

#include "anim/animsprite.h"
#include "handlertestkit.h"

namespace {

using namespace piecetest;

using Pieces = List<SmartPtr<PuzzlePiece>>;

// The cast is unchecked and relies on a state's sprites being held in a SpriteGroup. The returned
// pointer owns nothing; the group lives as long as the state keeps it.
SpriteGroup* spriteGroupOf(const SmartPtr<PuzzlePiece>& p) {
  return static_cast<SpriteGroup*>(p->getCurrentState()->getSprites().get());
}

TEST_F(PieceTest, PiecesStartInTheirStartStatesWithTheirPicturesInOrder) {
  addFile("door.png", imagetest::makePng(40, 40, 6, imagetest::solid(Color(1, 2, 3, 255))));
  // The picture and the animation share the name "door", so the last piece below shows which of
  // the two is taken.
  addFile("door.anim", "seq default fps 10\nload door0\nadd door0\nload door1\nadd door1\n");
  // The five pieces cover a plain start, an explicit start state, a missing id and a repeated id.
  // The list of pieces keeps all five in script order, whatever their ids.
  auto* m = start<StateStack>(
      "{ id = a, position = [0, 0], states = { default = { image = [red, blue] }, open = { image = green } } }\n"
      "{ id = b, position = [100, 0], startstate = open, states = { default = { image = red }, open = { image = green } } }\n"
      "{ position = [200, 0], states = { default = { image = red } } }\n"
      "{ id = b, position = [300, 0], states = { default = { image = red } } }\n"
      "{ id = door, position = [400, 0], states = { default = { image = door } } }\n");
  Pieces p = m->getPuzzlePieces();
  ASSERT_EQ(5, p.size());
  EXPECT_EQ(String("default"), p[0]->getCurrentState()->getId());
  EXPECT_EQ(String("open"), p[1]->getCurrentState()->getId());
  SpriteGroup* g = spriteGroupOf(p[0]);
  EXPECT_EQ(String("a::default"), g->getName());
  EXPECT_EQ(11, p[0]->getState("open")->getSprites()->getStartLayer());
  List<SmartPtr<Sprite>> s = g->getSprites();
  ASSERT_EQ(2, s.size());
  EXPECT_EQ(String("red"), s[0]->getImage()->getName());
  EXPECT_EQ(String("blue"), s[1]->getImage()->getName());
  // A later picture in the image list lies above an earlier one, so blue covers red.
  EXPECT_LT(s[0]->getLayer(), s[1]->getLayer());
  // The last of a repeated id wins; a piece without id is only registered.
  EXPECT_EQ(p[3], m->getPiece("b"));
  // The piece without an id reports an empty one, yet asking for the empty id finds nothing.
  EXPECT_FALSE(m->getPiece(""));
  EXPECT_EQ(String(""), p[2]->getId());
  for (int i = 0; i < p.size(); ++i) EXPECT_TRUE(shown(p[i])) << i;
  EXPECT_EQ(Point(100, 0), spriteGroupOf(p[1])->getPosition());
  // An animation of the name comes before the image.
  EXPECT_TRUE(dynamic_cast<AnimSprite*>(spriteGroupOf(p[4])->getSprites()[0].get()));
  // Every current group is an element of the dragger's group, in order.
  List<SmartPtr<ISpriteContainer>> dragged = m->getDragger()->getSpriteGroup()->getElements();
  ASSERT_EQ(5, dragged.size());
  // This is a check of identity: the dragger holds the very groups of the current states, which is
  // why a state change has to swap the element there too.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(p[i]->getCurrentState()->getSprites(), dragged[i]);
  EXPECT_EQ(10071, m->getDragger()->getDragLayer());
  EXPECT_EQ(SmartPtr<ISpriteContainer>(m->getDragger()->getSpriteGroup()),
            static_cast<SpriteGroup*>(puzzle->getRootGroup()->getElements()[2].get())->getElements()[0]);
  // Pictures are hit to the pixel and lead back to their piece.
  EXPECT_EQ(p[1], m->findPiece(Point(110, 10), Pieces()));
  // x = 90 is left of the picture that starts at 100 and beyond the one at 0, so the point falls
  // between two pieces.
  EXPECT_FALSE(m->findPiece(Point(90, 10), Pieces()));
}

TEST_F(PieceTest, AHiddenPieceIsShownByAnAddCommandAndClicksRunOnClick) {
  auto* m = start<StateStack>(
      "{ id = a, states = { default = { image = red, actions = {\n"
      "    onClick = { commands = [ { type = add, target = h }, { type = sfx, name = a } ] } } } } }\n"
      "{ id = h, starting = false, position = [100, 0], states = { default = { image = red, actions = {\n"
      "    onClick = { commands = [ { type = remove }, { type = sfx, name = b, action = loop } ] } } } } }\n");
  SmartPtr<PuzzlePiece> h = m->getPiece("h");
  EXPECT_FALSE(shown(h));
  // The hidden piece takes no clicks: its onClick would have logged "b loop". The call with 3 as
  // its last argument lands on a visible piece but does not run onClick either.
  click(110, 10);
  EXPECT_TRUE(take().empty());
  click(10, 10, 3);
  EXPECT_TRUE(take().empty());
  click(10, 10);
  EXPECT_EQ(Log{"a"}, take());
  EXPECT_TRUE(shown(h));
  // "remove" without target hides its own piece.
  click(110, 10);
  EXPECT_EQ(Log{"b loop"}, take());
  EXPECT_FALSE(shown(h));
}

// Adds two animations of different length. Both run at 10 frames per second, so a frame lasts 100
// ms: short has two frames and lasts about 200 ms, long has five and lasts about 500 ms. The run()
// times in the tests are chosen around these two ends.
class TransitionTest : public PieceTest {
 protected:
  void SetUp() override {
    PieceTest::SetUp();
    addFile("short.anim", "seq default fps 10\nload door0\nadd door0\nload door1\nadd door1\n");
    addFile("long.anim", "seq default fps 10\nload door0\nload door1\nadd door0\nadd door0\nadd door0\nadd door0\nadd door1\n");
  }
  SmartPtr<PuzzlePiece> piece;
};

TEST_F(TransitionTest, AnimEndRunsTheQualifiedActionThenTheBareOne) {
  auto* m = start<StateStack>(
      "{ id = d, states = {\n"
      "  default = { image = red, actions = { onClick = { commands = [ { type = stateChange, state = open } ] } } }\n"
      "  open = { image = short, actions = {\n"
      "    onAnimEnd!short.anim = { commands = [ { type = sfx, name = a } ] }\n"
      "    onAnimEnd = { commands = [ { type = sfx, name = b } ] } } } } }\n");
  piece = m->getPiece("d");
  click(10, 10);
  EXPECT_EQ(String("open"), piece->getCurrentState()->getId());
  EXPECT_TRUE(shown(piece));
  // No transition is declared for this change, so the old picture leaves the puzzle at once.
  EXPECT_FALSE(puzzle->hasSprite(piece->getState("default")->getSprites()->getSprites()[0]));
  // The new group took the old one's place among the dragger's elements.
  EXPECT_EQ(piece->getCurrentState()->getSprites(), m->getDragger()->getSpriteGroup()->getElements()[0]);
  EXPECT_TRUE(take().empty());
  // 400 ms is well past the 200 ms of the short animation. The action qualified with the
  // animation's name runs before the bare one, although both belong to the same end. The second
  // run proves that the end is reported once.
  run(400);
  EXPECT_EQ((Log{"a", "b"}), take());
  run(400);
  EXPECT_TRUE(take().empty());
}

TEST_F(TransitionTest, AChangeDuringARunningTransitionFinishesItFirst) {
  auto* m = start<StateStack>(
      "{ id = d, states = {\n"
      "  default = { image = red, actions = { onClick = { commands = [ { type = stateChange, state = open } ] } } }\n"
      "  open = { image = long, actions = {\n"
      "    onClick = { commands = [ { type = sfx, name = c }, { type = stateChange, state = default } ] }\n"
      "    onAnimEnd = { commands = [ { type = sfx, name = b } ] } } } } }\n");
  piece = m->getPiece("d");
  click(10, 10);
  // After 50 ms the long animation is still in its first frame, so the next click surely meets a
  // running transition.
  frame(50);
  click(10, 10);
  // The end actions ran for the state being left, before the change.
  EXPECT_EQ((Log{"c", "b"}), take());
  EXPECT_EQ(String("default"), piece->getCurrentState()->getId());
  // The animation would have ended by itself within this second; its end was already reported and
  // must not come again.
  run(1000);
  EXPECT_TRUE(take().empty());
  // Changing to the state that is already current is an assertion failure, not a silent no-op, so
  // callers have to check first.
  EXPECT_THROW(piece->changeState("default", true), Qel::AssertFailException);
}

TEST_F(TransitionTest, ATransitionWithASideEffectDoneKeepsPlayingAndReportsToTheStateThen) {
  auto* m = start<StateStack>(
      "{ id = d, transitions = [ { type = fadeIn, from = open, to = default, time = 2 } ], states = {\n"
      "  default = { image = red, actions = { onAnimEnd = { commands = [ { type = sfx, name = c } ] } } }\n"
      "  open = { image = [short, long], actions = {\n"
      "    onAnimEnd!short.anim = { commands = [ { type = sfx, name = a } ] } } } } }\n");
  piece = m->getPiece("d");
  piece->changeState("open", true);
  // At 300 ms short has ended and logged "a", while long has about 200 ms to go. This finished
  // part is what sets the case apart from the test above: the change that follows does not force
  // the rest to its end, and the log stays empty.
  run(300);
  EXPECT_EQ(Log{"a"}, take());
  piece->changeState("default", true);
  EXPECT_TRUE(take().empty());
  // The long animation, still shown by the fade, ends later and reports to
  // the state now current.
  run(600);
  EXPECT_EQ(Log{"c"}, take());
}

TEST_F(TransitionTest, AFadeInKeepsTheOldSpritesThenRemovesThemAndReportsOnce) {
  auto* m = start<StateStack>(
      "{ id = d, position = [50, 60], transitions = [ { type = fadeIn, from = default, to = open, time = 0.5 } ]\n"
      "  states = { default = { image = [red, blue] }\n"
      "  open = { image = green, actions = {\n"
      "    onFadeEnd!default = { commands = [ { type = sfx, name = a } ] }\n"
      "    onFadeEnd = { commands = [ { type = sfx, name = b } ] } } } } }\n");
  piece = m->getPiece("d");
  // The old sprites are kept here because after the change the piece leads only to the new state's
  // pictures.
  List<SmartPtr<Sprite>> old = piece->getCurrentState()->getSprites()->getSprites();
  piece->changeState("open", true);
  SmartPtr<Sprite> now = piece->getCurrentState()->getSprites()->getSprites()[0];
  EXPECT_EQ(Point(50, 60), piece->getCurrentState()->getSprites()->getPosition());
  // 400 ms of a 500 ms fade give the new picture an alpha of 0.8. The old pictures stay fully
  // opaque below it until the end, so the background does not shine through halfway.
  run(400);
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(puzzle->hasSprite(old[i]));
    EXPECT_FLOAT_EQ(1.0f, old[i]->getAlpha());
  }
  EXPECT_NEAR(0.8f, now->getAlpha(), 0.05f);
  EXPECT_TRUE(take().empty());
  // At 700 ms the fade is over and the old pictures are gone. The qualified action names the state
  // that was left, here default, and runs before the bare one. Two old pictures still make one
  // report.
  run(300);
  EXPECT_FALSE(puzzle->hasSprite(old[0]));
  EXPECT_FALSE(puzzle->hasSprite(old[1]));
  EXPECT_EQ((Log{"a", "b"}), take());
  run(500);
  EXPECT_TRUE(take().empty());
}

// A flash: the fade's end action changes straight back (the parameter is
// the way back). The old state's sprites, whose fade step is running, stay
// shown.
class FlashTest : public TransitionTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(FlashTest, AFadeWhoseEndChangesBackKeepsTheOldStateShown) {
  // The parameter fills the %s inside the transitions list, so an empty one simply declares no way
  // back. The formatted string is a temporary that lives until the end of this whole statement,
  // which keeps the pointer valid during start().
  auto* m = start<StateStack>(String::format(
      "{ id = d, transitions = [ { type = fadeIn, from = default, to = open, time = 0.5 } %s ]\n"
      "  states = { default = { image = [red, blue] }\n"
      "  open = { image = green, actions = {\n"
      "    onFadeEnd!default = { commands = [ { type = sfx, name = a },\n"
      "      { type = stateChange, state = default } ] } } } } }\n",
      GetParam()).getChars());
  piece = m->getPiece("d");
  piece->changeState("open", true);
  // 1500 ms leave room for the fade of 0.5 seconds and for the one back. A single "a" shows that
  // the way back does not set off the flash again.
  run(1500);
  EXPECT_EQ(Log{"a"}, take());
  EXPECT_EQ(String("default"), piece->getCurrentState()->getId());
  EXPECT_TRUE(shown(piece));
  List<SmartPtr<Sprite>> now = piece->getCurrentState()->getSprites()->getSprites();
  // Full alpha matters as much as being shown: a fade step left over from the first change could
  // otherwise leave the returned pictures half transparent.
  for (int i = 0; i < now.size(); ++i) EXPECT_FLOAT_EQ(1.0f, now[i]->getAlpha());
  EXPECT_FALSE(puzzle->hasSprite(piece->getState("open")->getSprites()->getSprites()[0]));
}

// The three ways back are a fade in, a fade out and no transition at all, where the change happens
// at once inside the fade's end action.
INSTANTIATE_TEST_SUITE_P(WaysBack, FlashTest,
                         ::testing::Values("{ type = fadeIn, from = open, to = default, time = 0.5 }",
                                           "{ type = fadeOut, from = open, to = default, time = 0.5 }", ""));

TEST_F(TransitionTest, KeepPositionMovesTheNewGroupToTheOldOnesPlace) {
  auto* m = start<StateStack>(
      "{ id = d, position = [50, 60], states = { default = { image = red }, open = { image = green } } }\n");
  piece = m->getPiece("d");
  piece->changeState("open", false);
  // The script's position went to the start state's group. With false the new group stays where it
  // was, at (0, 0), and not at (50, 60).
  EXPECT_EQ(Point(0, 0), piece->getCurrentState()->getSprites()->getPosition());
  // With true the group takes the place of the one it replaces. Default started at (50, 60), but
  // open stands at (0, 0), so default moves there and its former place is lost.
  piece->changeState("default", true);
  EXPECT_EQ(Point(0, 0), piece->getCurrentState()->getSprites()->getPosition());
  piece->getCurrentState()->getSprites()->setPosition(Point(7, 8));
  piece->changeState("open", true);
  EXPECT_EQ(Point(7, 8), piece->getCurrentState()->getSprites()->getPosition());
}

TEST_F(PieceTest, MalformedScriptsRaiseClearErrors) {
  // The pieces' text and the further puzzle keys are given separately because one case fails on a
  // key of the puzzle itself, not of a piece.
  struct Case {
    std::string pieces, more, error;
  };
  const Case cases[] = {
      {"{ id = p, image = red }", "", "FatalErrorException: p.tree: Define a default state with an image"},
      {"{ id = p }", "", "FatalErrorException: p.tree: Piece 'p' has no states"},
      {"{ id = p, states = { closed = { image = red } } }", "", "FatalErrorException: p.tree: Piece 'p' has no start state 'default'"},
      {"{ id = p, startstate = x, states = { default = { image = red } } }", "",
       "FatalErrorException: p.tree: Piece 'p' has no start state 'x'"},
      {"{ id = p, states = { default = { tooltip = t } } }", "",
       "FatalErrorException: p.tree: Piece 'p': state 'default' has no image"},
      {"{ id = p, states = { default = { image = red, actions = { onClick = { commands = [ { type = jump } ] } } } } }",
       "", "FatalErrorException: p.tree: Command Type [jump] not found\n"},
      {"{ id = p, transitions = [ { type = spin } ], states = { default = { image = red } } }", "",
       "FatalErrorException: p.tree: Transition Type [spin] not found\n"},
      {"", "dragArea = Background", "FatalErrorException: p.tree: Unknown dragAreaType 'Background'"},
      {"{ id = p, states = { default = { image = red, drag = maybe } } }", "",
       "FatalErrorException: p.tree: Invalid boolean value 'maybe'"},
  };
  for (const Case& c : cases) {
    // Only the beginning of the message is compared, since some errors continue after the quoted
    // part. A script that raised nothing would give an empty string and fail the comparison.
    std::string got = failure([&] { start<StateStack>(c.pieces, c.more); });
    EXPECT_EQ(c.error, got.substr(0, c.error.size())) << c.pieces << c.more;
  }
}

TEST_F(PieceTest, TheDragAreaComesFromTheBackgroundOrAnArrayAndTheSoundsAreSet) {
  // The four numbers of an array are used as they stand. The word background takes the area from
  // the mode's background instead, moved by the mode's offset, hence the corner at (5, 6). The
  // word must be in lower case: "Background" is one of the errors tested above.
  auto* m = start<StateStack>("", "dragArea = [10, 20, 500, 400]");
  EXPECT_EQ(Rect(10, 20, 500, 400), m->getDragger()->getDragArea());
  m = start<StateStack>("", "mode = { offset = [5, 6], backgrounds = [wide] }\n dragArea = background");
  EXPECT_EQ(Rect(5, 6, 105, 106), m->getDragger()->getDragArea());
  // An object or a short array is ignored.
  SmartPtr<PuzzlePieceDragger> fresh(new PuzzlePieceDragger());
  // An untouched dragger supplies the default area to compare with, so the test does not depend on
  // its value.
  for (const char* area : {"dragArea = [1, 2]", "dragArea = { a = 1 }"}) {
    m = start<StateStack>("", area);
    EXPECT_EQ(fresh->getDragArea(), m->getDragger()->getDragArea()) << area;
  }
}

TEST_F(PieceTest, TheStartDelayHoldsAnimationsAfterActivationAndResume) {
  addFile("loop.anim", "seq default fps 10 loop\nload door0\nload door1\nadd door0\nadd door1\nadd door0\nadd door1\n");
  // The delay is given in seconds while run() takes milliseconds, so the animation may start only
  // after 1500 ms.
  auto* m = start<StateStack>("{ id = d, states = { default = { image = loop } } }", "mode = { animStartDelay = 1.5 }");
  EXPECT_FLOAT_EQ(1.5f, m->getAnimStartDelay());
  AnimSprite* s = dynamic_cast<AnimSprite*>(spriteGroupOf(m->getPiece("d"))->getSprites()[0].get());
  ASSERT_TRUE(s);
  // Nothing updates the animation until its delay has passed.
  puzzle->onActivate();
  EXPECT_EQ(1, s->getControllerCount());
  // 1400 ms are still within the delay and the first frame stays. With 250 more the clock is at
  // 1650, 150 ms into the play, and at 100 ms per frame that is frame 1.
  run(1400);
  EXPECT_EQ(0, s->getFrameIndex());
  run(250);
  EXPECT_EQ(1, s->getFrameIndex());
  run(100);
  int at = s->getFrameIndex();
  // A resume takes the running play off and starts it again after the delay.
  puzzle->onSuspend();
  puzzle->onActivate();
  // Still one controller: if the resume added a play without removing the old one, there would be
  // two, and the old one would move the frames during the delay.
  EXPECT_EQ(1, s->getControllerCount());
  run(1400);
  EXPECT_EQ(at, s->getFrameIndex());
  // Again this reaches about 150 ms into the play. The loop of four frames takes 400 ms, so it
  // cannot have come back round to the saved frame.
  run(250);
  EXPECT_NE(at, s->getFrameIndex());
}

}  // namespace

namespace {

using namespace piecetest;

TEST_F(PieceTest, CommandsNamingNothingDoNothing) {
  auto* m = start<StateStack>(
      "{ id = a, states = { default = { image = red, actions = { onClick = { commands = [\n"
      "  { type = add, target = ghost }, { type = remove, target = ghost }, { type = stateChange, target = ghost },\n"
      "  { type = sfx, name = nosuch }, { type = sfx, name = a, action = stop } ] } } } } }\n");
  // failure() gives an empty string when nothing is thrown. The one log entry comes from the last
  // command, so the four before it, which name a missing piece or sound, neither stop the list nor
  // leave a trace.
  EXPECT_EQ("", failure([&] { click(10, 10); }));
  EXPECT_EQ(Log{"a stop"}, take());
  EXPECT_TRUE(shown(m->getPiece("a")));
  // An action with no commands does nothing.
  SmartPtr<PuzzlePieceAction> empty(new PuzzlePieceAction(m->getPiece("a")->getCurrentState()));
  empty->apply();
  EXPECT_EQ(0, empty->getCommands().size());
}

}  // namespace

namespace {

using namespace piecetest;

TEST_F(PieceTest, StateKeysSetTooltipsDragDataAndInsertionPoints) {
  // The table holds the key in upper case and the script names it in lower case; the text is found
  // all the same.
  app->getStringTable().set("LAMP", "A lamp");
  auto* m = start<StateStack>(
      "{ id = a, states = { default = { image = red, drag = true, dragImage = blue, inspoint = contents_middle_offset }\n"
      "  lit = { image = green, tooltip = lamp } } }\n");
  SmartPtr<PuzzlePiece> a = m->getPiece("a");
  SmartPtr<PuzzlePieceState> s = a->getCurrentState();
  EXPECT_TRUE(s->canDrag());
  EXPECT_TRUE(a->isDraggable(0));
  a->setInputEnabled(false);
  // Dragging needs both: a state that allows it and a piece whose input is enabled. The state's
  // own canDrag() does not look at the input.
  EXPECT_FALSE(a->isDraggable(0));
  SpriteGroup* g = static_cast<SpriteGroup*>(s->getSprites().get());
  SmartPtr<Sprite> sprite = g->getSprites()[0];
  EXPECT_TRUE(sprite->hasProperty("canDrag"));
  EXPECT_EQ(app->getImage("blue").get(), sprite->getProperty("dragAlternative"));
  EXPECT_EQ(a.get(), sprite->getProperty("piece"));
  // The picture turns about its middle and stays where it was drawn.
  EXPECT_EQ(Point(20, 20), sprite->getImage()->getInsPoint());
  // The insertion point moved the picture by (-20, -20), so its element is placed at (20, 20) to
  // make up for it: 20 - 20 = 0 puts the corner back on the group's origin.
  EXPECT_EQ(Point(20, 20), g->getElements()[0]->getPosition());
  SmartPtr<PuzzlePieceState> lit = a->getState("lit");
  EXPECT_EQ(String("A lamp"), lit->getTooltip());
  EXPECT_FALSE(lit->canDrag());
  a->changeState("lit", true);
  // The tooltip belongs to the state but is carried by its sprite, so it is checked there once the
  // state is current.
  EXPECT_TRUE(lit->getSprites()->getSprites()[0]->getTooltip());
}

// The reverse of the fade in: the new picture is fully opaque from the start and the old one loses
// alpha. The script gives no time, so the default applies; an alpha near 0.5 after 250 ms means
// about half a second, and the 650 ms in total are past its end. The bare onFadeEnd runs for this
// kind of fade as well, after the old picture is gone.
TEST_F(PieceTest, AFadeOutShowsTheNewStateAtOnceAndFadesTheOld) {
  auto* m = start<StateStack>(
      "{ id = d, transitions = [ { type = fadeOut, from = default, to = open } ]\n"
      "  states = { default = { image = red }, open = { image = green, actions = {\n"
      "    onFadeEnd = { commands = [ { type = sfx, name = a } ] } } } } }\n");
  SmartPtr<PuzzlePiece> d = m->getPiece("d");
  SmartPtr<Sprite> old = d->getCurrentState()->getSprites()->getSprites()[0];
  d->changeState("open", true);
  SmartPtr<Sprite> now = d->getCurrentState()->getSprites()->getSprites()[0];
  EXPECT_TRUE(puzzle->hasSprite(now));
  EXPECT_FLOAT_EQ(1.0f, now->getAlpha());
  run(250);
  EXPECT_NEAR(0.5f, old->getAlpha(), 0.1f);
  EXPECT_TRUE(take().empty());
  run(400);
  EXPECT_FALSE(puzzle->hasSprite(old));
  EXPECT_EQ(Log{"a"}, take());
}

}  // namespace
