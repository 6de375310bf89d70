// Matchsticks started by its type name: sticks dragged onto places within
// the chances, the judgement with its right and wrong pictures, the failure
// sequence and reset, the snap rules and script errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classic/pz-matchstick.h"
#include "classicbench.h"

namespace {

using classicbench::ClassicBench;
using Qel::SmartPtr;

// Places 0 to 2 form a row at y 100; place 3 lies apart, place 4 is a
// figure of its own.
const char* kMatchBoard =
    "SfxPickUp ok\nSfxSnap endsfx\nSfxFail no\nCorrect _R\nIncorrect _w\n"
    "Place p 100 100\nPlace p 200 100\nPlace p 300 100\nPlace q 400 300\nPlace r 500 300\n"
    "Figure row 0 1 2\nFigure solo 4\nSolution AllDifferent 3 a b c\n";

class MatchstickTest : public ClassicBench {
 protected:
  void SetUp() override {
    ClassicBench::SetUp();
    const char* names[] = {"st", "st_r", "st_w", "sth", "sth_r", "sth_w"};
    for (int i = 0; i < 6; ++i) solid(names[i], 10, 40, Color(40 * i, 100, 0, 255), true);
    solid("cf", 20, 20, Color(0, 200, 0, 255));
    solid("cu", 20, 20, Color(200, 0, 0, 255));
  }
  PuzzleMatchstick* run(const std::string& script, bool fast = true) {
    pm = start<PuzzleMatchstick>("Matchsticks", script, fast);
    return pm;
  }
  PuzzleStick* stick(int i) { return pm->getSticks()[i]; }
  PuzzlePlace* place(int i) { return pm->getPlaces()[i]; }
  SmartPtr<Sprite> sprite(int i) { return stick(i)->getSprite(); }
  Point at(int i) { return sprite(i)->getPosition(); }
  // Drags stick i by its centre so that the centre ends at (x, y).
  void dragStick(int i, int x, int y) {
    const Point p = at(i);
    drag(static_cast<int>(p.x), static_cast<int>(p.y), x, y);
  }
  // The stick shows (a clone of) the named picture: each has its colour.
  bool shows(int i, const char* image) {
    return sprite(i)->getImage()->getCanvasPixel(5, 20) == app->getImage(image)->getCanvasPixel(5, 20);
  }
  int usedChances() {
    int n = 0;
    for (int i = 0; i < pm->getChances().size(); ++i) n += pm->getChances()[i]->bUsed ? 1 : 0;
    return n;
  }
  PuzzleMatchstick* pm = nullptr;
};

TEST_F(MatchstickTest, TheScriptBuildsPlacesSticksFiguresAndChances) {
  run(std::string("Offset 5 7\n") + kMatchBoard + "PlaceImage Q H\nStick a 0 ST\nStick c 3 st\nChance cf cu\nChance cf cu\n");
  ASSERT_EQ(pm->getPlaces().size(), 5);
  EXPECT_EQ(place(1)->sName, Qel::String("p"));
  EXPECT_EQ(place(1)->ptPosition, Point(205, 107));
  EXPECT_EQ(place(3)->sImageSuffix, Qel::String("h"));
  ASSERT_EQ(pm->getFigures().size(), 2);
  EXPECT_EQ(pm->getFigures()[0]->lPlaces.size(), 3);
  EXPECT_EQ(pm->getSolution()->eType, PuzzleMatchstickSolution::PS_ALL_DIFFERENT);
  EXPECT_EQ(pm->getSolution()->nCount, 3);
  EXPECT_EQ(pm->getSolution()->lNames.size(), 3);
  ASSERT_EQ(pm->getSticks().size(), 2);
  EXPECT_EQ(stick(0)->m_sImageBase, Qel::String("st"));
  EXPECT_EQ(place(0)->pOccupant, stick(0));
  EXPECT_EQ(place(3)->pOccupant, stick(1));
  EXPECT_EQ(at(0), Point(105, 107));
  EXPECT_TRUE(shows(1, "sth"));
  // Centred pictures, on layer 10, dragged on 12.
  EXPECT_EQ(sprite(0)->getBounds(), Rect(100, 87, 110, 127));
  EXPECT_EQ(sprite(0)->getLayer(), 10);
  EXPECT_EQ(stick(0)->getDragLayer(), 12);
  EXPECT_FALSE(stick(0)->getFlyBack());
  ASSERT_EQ(pm->getChances().size(), 2);
  EXPECT_EQ(pm->getChances()[0]->pSprite->getLayer(), 11);
  EXPECT_EQ(pm->getChances()[0]->pSprite->getPosition(), Point(5, 7));
  EXPECT_TRUE(onScreen(pm->getChances()[1]->pSprite));
  EXPECT_TRUE(pm->isInputEnabled());
}

TEST_F(MatchstickTest, TheLastChanceJudgesARightLayoutAndSolves) {
  run(std::string(kMatchBoard) + "Stick a 0 st\nStick b 1 st\nStick c 3 st\nStick d 4 st\nChance cf cu\nChance cf cu\n" +
      "Chance cf cu\n", false);
  heard();
  dragStick(2, 310, 120);  // near place 2
  EXPECT_EQ(place(2)->pOccupant, stick(2));
  EXPECT_EQ(place(3)->pOccupant, nullptr);
  EXPECT_EQ(at(2), Point(300, 100));
  EXPECT_EQ(usedChances(), 1);
  EXPECT_EQ(pm->getChances()[0]->pSprite->getImage(), app->getImage("cu"));
  EXPECT_EQ(pm->getChances()[1]->pSprite->getImage(), app->getImage("cf"));
  EXPECT_EQ(pm->getChances()[2]->pSprite->getImage(), app->getImage("cf"));
  EXPECT_EQ(heard(), (std::vector<std::string>{"ok", "ok", "endsfx"}));
  EXPECT_TRUE(target.calls.empty());
  // Out and back: two more moves, the second uses the last chance.
  dragStick(3, 400, 300);
  EXPECT_TRUE(target.calls.empty());
  dragStick(3, 500, 300);
  EXPECT_EQ(pm->getEndState(), 501);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(stick(i)->m_nState, 1) << i;
    EXPECT_TRUE(shows(i, "st_r")) << i;
  }
  wait(3100);
  EXPECT_EQ(reported(), std::vector<int>{501});
}

TEST_F(MatchstickTest, AWrongLayoutFailsFadesResetsAndPlaysAgain) {
  // a and A are one name: the row is wrong, the solo figure right.
  run(std::string(kMatchBoard) + "Stick a 0 st\nStick A 1 st\nStick c 3 st\nStick d 4 st\nChance cf cu\nChance cf cu\n");
  dragStick(1, 400, 310);  // the second a leaves its start place for place 3? no: 3 is taken
  EXPECT_EQ(place(1)->pOccupant, stick(1));
  EXPECT_EQ(usedChances(), 0);
  dragStick(2, 300, 100);  // c to place 2
  dragStick(1, 400, 300);  // A into place 3, freed by c: the last chance
  EXPECT_TRUE(target.calls.empty());
  EXPECT_FALSE(pm->isInputEnabled());
  EXPECT_EQ(stick(3)->m_nState, 1);
  EXPECT_TRUE(shows(3, "st_r"));
  for (int i : {0, 1, 2}) {
    EXPECT_EQ(stick(i)->m_nState, 2) << i;
    EXPECT_TRUE(shows(i, "st_w")) << i;
  }
  EXPECT_EQ(heard().back(), "no");
  // The fade starts at 2.0: the sticks stay opaque for half a second, then
  // fade; the alpha never leaves 0..1.
  wait(300);
  EXPECT_FLOAT_EQ(sprite(0)->getAlpha(), 1.0f);
  wait(400);
  EXPECT_NEAR(sprite(0)->getAlpha(), 0.6f, 0.06f);
  // Clicks while the sequence runs start nothing.
  press(static_cast<int>(at(3).x), static_cast<int>(at(3).y));
  EXPECT_FALSE(pm->getSpriteDragger()->isDragging());
  release(static_cast<int>(at(3).x), static_cast<int>(at(3).y));
  wait(400);
  // Back at the start, every chance free, plain pictures, fading in.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(stick(i)->m_nState, 0) << i;
    EXPECT_EQ(stick(i)->m_nCurrentPlace, stick(i)->m_nStartPlace) << i;
    EXPECT_EQ(place(stick(i)->m_nStartPlace)->pOccupant, stick(i)) << i;
    EXPECT_TRUE(shows(i, "st")) << i;
    EXPECT_LT(sprite(i)->getAlpha(), 0.5f) << i;
  }
  EXPECT_EQ(place(2)->pOccupant, nullptr);
  EXPECT_EQ(usedChances(), 0);
  EXPECT_EQ(pm->getChances()[0]->pSprite->getImage(), app->getImage("cf"));
  EXPECT_FALSE(pm->isInputEnabled());
  wait(1100);
  EXPECT_TRUE(pm->isInputEnabled());
  EXPECT_FLOAT_EQ(sprite(0)->getAlpha(), 1.0f);
  // And it can be solved now.
  dragStick(1, 300, 100);
  EXPECT_EQ(usedChances(), 1);
  EXPECT_TRUE(target.calls.empty());
}

TEST_F(MatchstickTest, DropsSnapToTheNearestFreePlaceWithinFortyPixels) {
  // Places 5 and 6 lie 60 apart: a drop half-way is a tie.
  run(std::string(kMatchBoard) + "Place t 100 400\nPlace t 160 400\nStick a 0 st\nStick b 1 st\n" +
      "Chance cf cu\nChance cf cu\nChance cf cu\n");
  const struct {
    int x, y;
    int place;  // where stick 0 ends
    int used;   // chances used so far
  } cases[] = {
      {100, 141, 0, 0},  // 41 px from its own place: back
      {145, 125, 0, 0},  // nearest is its own place
      {190, 110, 0, 0},  // nearest is place 1, taken
      {130, 400, 6, 1},  // tie between 5 and 6: the later
      {130, 400, 6, 1},  // dropped on its own place again
      {75, 100, 0, 2},   // 25 px from place 0
  };
  for (const auto& c : cases) {
    dragStick(0, c.x, c.y);
    EXPECT_EQ(stick(0)->m_nCurrentPlace, c.place) << c.x << "," << c.y;
    EXPECT_EQ(place(c.place)->pOccupant, stick(0)) << c.x << "," << c.y;
    EXPECT_EQ(usedChances(), c.used) << c.x << "," << c.y;
  }
  EXPECT_EQ(place(5)->pOccupant, nullptr);
  EXPECT_EQ(place(6)->pOccupant, nullptr);
}

TEST_F(MatchstickTest, PlacesOffsetMovesThePicturesButNotThePlaces) {
  run(std::string(kMatchBoard) + "PlacesOffset 30 0\nStick a 0 st\nStick b 1 st\nChance cf cu\nChance cf cu\n");
  EXPECT_EQ(at(0), Point(130, 100));
  dragStick(0, 330, 100);  // place 2 as drawn
  EXPECT_EQ(stick(0)->m_nCurrentPlace, 2);
  EXPECT_EQ(at(0), Point(330, 100));
}

TEST_F(MatchstickTest, WithoutChancesEveryDropJudges) {
  run(std::string(kMatchBoard) + "Stick a 0 st\nStick b 1 st\nStick c 2 st\nStick d 3 st\n");
  // A drop that returns the stick still judges: d lies in no figure.
  dragStick(0, 100, 160);
  EXPECT_EQ(stick(0)->m_nCurrentPlace, 0);
  EXPECT_FALSE(pm->isInputEnabled());
  EXPECT_EQ(stick(3)->m_nState, 2);
  EXPECT_EQ(stick(0)->m_nState, 1);
  wait(2200);
  ASSERT_TRUE(pm->isInputEnabled());
  dragStick(3, 500, 300);
  EXPECT_EQ(reported(), std::vector<int>{501});
}

TEST_F(MatchstickTest, PlaceImageAfterAStickShowsFromItsNextPlacement) {
  run(std::string(kMatchBoard) + "Stick a 0 st\nPlaceImage p h\nChance cf cu\nChance cf cu\n");
  EXPECT_TRUE(shows(0, "st"));
  dragStick(0, 200, 100);
  EXPECT_TRUE(shows(0, "sth"));
}

TEST_F(MatchstickTest, TheEndDisplayWaitingForAClickGetsTheRelease) {
  run(std::string("EndForegroundWaitClick true\nEndForeground cf\n") + kMatchBoard +
      "Stick a 0 st\nStick b 1 st\nStick c 3 st\nStick d 4 st\nChance cf cu\n");
  dragStick(2, 300, 100);
  EXPECT_EQ(pm->getEndState(), 501);
  EXPECT_TRUE(target.calls.empty());
  click(700, 500);
  EXPECT_EQ(reported(), std::vector<int>{501});
}

TEST_F(MatchstickTest, ScriptErrors) {
  const struct {
    const char* script;
    const char* error;
  } cases[] = {
      {"Place p 1\n", "FatalErrorException: bench.txt:2: 'Place' needs 3 arguments, has 2"},
      {"Solution AllDifferent 1\n", "FatalErrorException: bench.txt:2: 'Solution' needs 3 arguments, has 2"},
      {"Solution Some 1 a\n", "FatalErrorException: bench.txt:2: 'Solution': 'Some' is not a kind of solution (AllDifferent)"},
      {"Chance cf\n", "FatalErrorException: bench.txt:2: 'Chance' needs 2 arguments, has 1"},
      {"Figure f\n", "FatalErrorException: bench.txt:2: 'Figure' needs 2 arguments, has 1"},
      {"Stick a 0\n", "FatalErrorException: bench.txt:2: 'Stick' needs 3 arguments, has 2"},
      {"PlaceImage p\n", "FatalErrorException: bench.txt:2: 'PlaceImage' needs 2 arguments, has 1"},
      {"PlacesOffset 1\n", "FatalErrorException: bench.txt:2: 'PlacesOffset' needs 2 arguments, has 1"},
      {"Correct\n", "FatalErrorException: bench.txt:2: 'Correct' needs 1 argument, has 0"},
      {"Incorrect\n", "FatalErrorException: bench.txt:2: 'Incorrect' needs 1 argument, has 0"},
      {"SfxPickUp\n", "FatalErrorException: bench.txt:2: 'SfxPickUp' needs 1 argument, has 0"},
      {"SfxSnap\n", "FatalErrorException: bench.txt:2: 'SfxSnap' needs 1 argument, has 0"},
      {"SfxFail\n", "FatalErrorException: bench.txt:2: 'SfxFail' needs 1 argument, has 0"},
      {"Place p 0 0\nStick a 1 st\n", "FatalErrorException: bench.txt:3: List index out of range : 1 (have 1)"},
      {"Place p 0 0\nStick a 0 st\n", "FatalErrorException: Matchsticks : the script gives no Solution"},
      {"Place p 0 0\nFigure f 0 1\nSolution AllDifferent 1 a\n",
       "FatalErrorException: Matchsticks : figure 'f' names place 1 of 1"},
      {"Place p 0 0\nStick a 0 nosuch\nSolution AllDifferent 1 a\n", ""},
  };
  for (const auto& c : cases) {
    std::string got = uitest::failure([&] { run(c.script); });
    if (*c.error)
      EXPECT_EQ(got, c.error) << c.script;
    else
      EXPECT_NE(got, "") << c.script;
  }
}

TEST_F(MatchstickTest, TheRegistryKnowsTheType) {
  PuzzleMatchstick* p = start<PuzzleMatchstick>("matchsticks", "Solution AllDifferent 1 a\n");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->getModeName(), Qel::String("Matchsticks"));
}

}  // namespace
