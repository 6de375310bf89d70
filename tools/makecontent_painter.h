// The painter of the sample case's pictures: the shared helpers (saving,
// buttons, pop-ups, trees, ghosts, faces) and one method per place or kind
// of picture, each defined in its own makecontent_<place>.cpp.
#pragma once

#include <filesystem>
#include <string>

#include "makecontent_draw.h"

namespace makecontent {

// Where a painted canvas lies in the picture's canvas: a canvas of width x
// height (the painted canvas's own size when width is -1) with the painted
// one's top-left corner at (x, y).
struct Placement {
  int width = -1, height = -1, x = 0, y = 0;
};

// A close-up's picture fills the close-up frame's opening on the screen
// (its edges run a little under the frame's border).
struct CloseUpArea {
  static constexpr int kX = 24, kY = 16, kW = 976, kH = 664;
};

// The jigsaws' pictures, one of its own for each (300 x 300): the easel's
// rotatable jigsaw (a house on a hill), the frame's jigsaw with a strip (the
// bell tower at night) and the box's framework jigsaw (a red mill at dawn).
enum class JigsawPicture { Easel, Frame, Box };
void drawJigsawPicture(Canvas& picture, JigsawPicture which);
// Blends `from` shrunk to w x h at (x, y) of `to` (nearest pixel).
void drawShrunk(Canvas& to, Canvas& from, int x, int y, int w, int h);

class Painter {
 public:
  Painter(const fs::path& stage, Fonts& fonts) : m_stage(stage), m_fonts(fonts) {}

  int count() const { return m_count; }

  // makecontent_ui.cpp
  void logos();
  void interface();
  void mainMenu();
  // makecontent_characters.cpp
  void characters();
  void cutscene();
  // makecontent_journal.cpp
  void journal();
  // makecontent_map.cpp
  void caseMap();
  // makecontent_hud.cpp
  void hudArt();
  // makecontent_bridge_mill.cpp
  void scenes();
  void sampleInventory();
  // makecontent_archives.cpp
  void archives();
  // makecontent_chapel.cpp
  void chapel();
  // makecontent_backroom.cpp
  void puzzleRoom();
  void frameworkPuzzleItems();
  void roomDoor();
  void notesCloseUp();
  // makecontent_puzzles.cpp
  void gamePuzzles();
  void puzzle();
  void outline();
  void jigsaw();
  // makecontent_puzzles_placing.cpp
  void placingPuzzles();
  void frameworkPuzzles();
  // makecontent_puzzles_order.cpp
  void orderAndTilePuzzles();
  // makecontent_puzzles_click.cpp
  void clickPuzzles();
  // makecontent_puzzles_network.cpp
  void networkPuzzles();
  // makecontent_puzzles_control.cpp
  void controlPuzzles();
  // makecontent_puzzles_game.cpp
  void gamePuzzleTrees();

 private:
  // Every picture stores only its painted box; a ".spec" side file puts
  // the box back in its place on the canvas, so the game draws and hit-tests
  // it where it was painted.
  void save(Canvas& c, const std::string& pack, const std::string& name, Placement place = {});
  void saveTrimmed(Canvas& c, const std::string& pack, const std::string& name) { save(c, pack, name); }

  // A state picture set: the face differs per state (lighter when
  // highlighted, darker and shifted when pressed, grey when disabled).
  enum State { NORMAL, PUSHED, HIGHLIGHT, DISABLED };
  void drawButton(Canvas& c, int x, int y, int w, int h, const std::string& label, State s, Rgba face,
                  int fontSize = 22);
  // "base_normal", "base_pushed", "base_highlight" (and "base_disabled")
  // pictures of a w x h button.
  void buttonSet(const std::string& pack, const std::string& base, int w, int h, const std::string& label,
                 Rgba face, bool disabled = false, int fontSize = 22);

  // A puzzle's title centred on (cx, cy) in the bold face, as large as 28
  // points while it keeps kTitleMargin clear of the canvas' sides (inside
  // the puzzle frame's border), smaller when it must.
  static constexpr int kTitleMargin = 50;
  void puzzleTitle(Canvas& c, const std::string& title, int cx, int cy);
  void jigsawBackdrop(Canvas& c, Canvas& picture);

  // A dialog's picture: a framed box with its title and question, and an
  // empty text field (its top-left corner and width) where the dialog puts
  // its edit box when fieldX is not -1.
  void drawPopup(Canvas& c, const std::string& title, const std::string& question = "", int fieldX = -1,
                 int fieldY = 0, int fieldW = 0);
  void popup(const std::string& pack, const std::string& name, int w, int h, const std::string& title,
             const std::string& question = "", int fieldX = -1, int fieldY = 0, int fieldW = 0);
  // makecontent_ui.cpp
  void optionsPopup();
  void cursor(const std::string& name, int kind);

  void tree(Canvas& c, double x, double base, double height, Rgba colour, Random& r);
  void ghost(Canvas& c, double cx, double cy, double s, Rgba colour);
  void face(Canvas& c, double cx, double cy, double s, Rgba hair, Rgba coat, int mood);

  fs::path m_stage;
  Fonts& m_fonts;
  int m_count = 0;
};

}  // namespace makecontent
