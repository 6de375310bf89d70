// The title screen over the built packs once the case is solved: the box
// that says so reads as the screen's message, clear of what the title
// shows.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "hmtipmode.h"
#include "ui/label.h"
#include "realgamekit.h"

namespace {

using TitleAfterPlayTest = realgame::RealGameTest;

// The case-solved box (told on Play as on the way back from the case's end)
// stands inside the screen with a margin and covers none of the title's
// buttons, its name nor its figures (the ghosts, the hooded figure with its
// lantern); the greeting shows nowhere under it, and again once it is read.
TEST_F(TitleAfterPlayTest, TheCaseSolvedBoxCoversNoButtonTitleOrFigure) {
  start();
  getCurrentProfile()->getCases()[1]->setState(Case::COMPLETED);
  auto* menu = dynamic_cast<MainMenu*>(app->getTopMode());
  ASSERT_NE(menu, nullptr);
  menu->onCallback(MainMenu::ID_PLAY, 0);
  auto* told = dynamic_cast<HMTipMode*>(app->getTopMode());
  ASSERT_NE(told, nullptr) << modes();
  const Rect box = told->getBox()->getDrawnBounds();
  constexpr int kMargin = 24;
  EXPECT_GE(box.left, kMargin);
  EXPECT_GE(box.top, kMargin);
  EXPECT_LE(box.right, 1024 - kMargin);
  EXPECT_LE(box.bottom, 768 - kMargin);
  std::vector<std::pair<std::string, Rect>> clear;
  const Qel::List<SmartPtr<Sprite>> buttons = menu->getControls();
  ASSERT_EQ(buttons.size(), 4);
  for (int i = 0; i < buttons.size(); ++i)
    clear.push_back({"button " + std::to_string(i), buttons[i]->getDrawnBounds()});
  for (const char* picture : {"mm_layer_a_logo_02", "mm_layer_b_seer", "mm_layer_e_ghost_01", "mm_layer_h_ghost_02",
                              "mm_layer_j_ghost_03"}) {
    Sprite drawn(picture, 0, 0, 0);
    clear.push_back({picture, drawn.getDrawnBounds()});
  }
  for (const auto& [name, rect] : clear)
    EXPECT_FALSE(box.intersects(rect)) << name << " " << rect.toString().getChars() << " under the box "
                                       << box.toString().getChars();
  const SmartPtr<Label> greeting = menu->getWelcomeLabel();
  EXPECT_FALSE(greeting->isVisible() && box.intersects(greeting->getDrawnBounds()));
  told->onCallback(0, 0);
  ASSERT_EQ(app->getTopMode(), static_cast<GameMode*>(menu));
  EXPECT_TRUE(greeting->isVisible());
}

}  // namespace
