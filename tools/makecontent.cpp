// Makes the game's sample case: draws every picture, writes the sounds and the
// logo movie, adds the text sources of the content folder and packs each
// pack folder into its resource pack.
// Usage: makecontent <content sources> <output folder> <font file> <bold font file>
//
// The pictures are drawn by place or kind in makecontent_<place>.cpp (see
// makecontent_painter.h), the sounds in makecontent_sounds.cpp, the packs in
// makecontent_packs.cpp and the movie in makemovie.cpp.
#include <SDL.h>
#include <SDL_ttf.h>

#include <iostream>
#include <stdexcept>
#include <string>

#include "makecontent.h"
#include "makecontent_painter.h"
#include "makemovie.h"
#include "qel2/error.h"

using namespace makecontent;

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: makecontent <content sources> <output folder> <font file> <bold font file>\n";
    return 2;
  }
  fs::path sources(argv[1]), out(argv[2]);
  fs::path stage = out / "content-stage";
  try {
    if (SDL_Init(0) != 0) throw std::runtime_error(std::string("SDL_Init: ") + SDL_GetError());
    if (TTF_Init() != 0) throw std::runtime_error(std::string("TTF_Init: ") + TTF_GetError());
    fs::remove_all(stage);
    {
      Fonts fonts(argv[3], argv[4]);
      Painter painter(stage, fonts);
      painter.logos();
      painter.interface();
      painter.mainMenu();
      painter.characters();
      painter.journal();
      painter.caseMap();
      painter.scenes();
      painter.puzzleRoom();
      painter.archives();
      painter.chapel();
      painter.cutscene();
      painter.puzzle();
      painter.jigsaw();
      painter.hudArt();
      painter.sampleInventory();
      painter.outline();
      painter.placingPuzzles();
      painter.gamePuzzles();
      painter.frameworkPuzzles();
      painter.frameworkPuzzleItems();
      painter.orderAndTilePuzzles();
      painter.roomDoor();
      painter.notesCloseUp();
      painter.clickPuzzles();
      painter.networkPuzzles();
      painter.controlPuzzles();
      painter.gamePuzzleTrees();
      std::cout << "makecontent: " << painter.count() << " pictures\n";
    }
    writeSounds(stage);
    fs::copy_file(argv[3], stage / "common" / "DejaVuSans.ttf", fs::copy_options::overwrite_existing);
    fs::copy_file(argv[4], stage / "common" / "DejaVuSans-Bold.ttf", fs::copy_options::overwrite_existing);
    makePacks(sources, stage, out);
    makeLogoMovie((out / "brightwell.ogv").string());
    fs::remove_all(stage);
    TTF_Quit();
    SDL_Quit();
  } catch (const Qel::Exception& e) {
    std::cerr << "makecontent: " << e.getMessage() << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "makecontent: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
