// JournalMode: the case journal. Shows the unlocked pages of the current
// case one at a time, each page a stack of pictures named in "journal.txt"
// ("page name" starts a page, "image name" adds a picture to it). Opens on
// the last unlocked page; an arrow shows only where there is a page to turn to.
#pragma once

#include <cstdint>

#include "core/gamemode.h"
#include "core/scriptreader.h"
#include "qel2/hash.h"
#include "qel2/list.h"
#include "qel2/str.h"
#include "ui/custombutton.h"
#include "ui/label.h"

class JournalMode : public GameMode, public ScriptReader {
 public:
  static constexpr int ID_CLOSE = 0;
  static constexpr int ID_PREVIOUS = 1;
  static constexpr int ID_NEXT = 2;
  static constexpr int ID_OPTIONS = 50000;
  static constexpr int ID_SAVE_AND_EXIT = 50003;
  // The middle of the row of the arrows and the page number: the right-hand
  // page's foot, clear of the spine.
  static constexpr int CONTROLS_X = 727;
  static constexpr int CONTROLS_Y = 630;
  // The close button's top left: on the book's top right corner, clear of
  // the right-hand page.
  static constexpr int CLOSE_X = 940;
  static constexpr int CLOSE_Y = 18;

  // Sets the current profile's scene result code to 0.
  JournalMode();
  ~JournalMode() override;

  void onCallback(int id, intptr_t value) override;
  void onBeginMode() override;
  // The journal script's keywords (lower case).
  static Qel::List<Qel::String> getKeywords();
  bool processLine(ScriptReaderContext* context, Qel::List<Qel::String>& lTokens,
                   Qel::TokenFileReader* reader) override;
  // Losing the focus pauses the game over the journal.
  void onAppDeactivate() override;

  // Reads "journal.txt" afresh.
  void loadJournal();
  // Out of range: nothing happens.
  void showPage(int index);

  int getCurrentPage() const { return m_iCurrentPage; }
  Qel::SmartPtr<CustomButton> getPreviousArrow() const { return m_pPrevious; }
  Qel::SmartPtr<CustomButton> getNextArrow() const { return m_pNext; }
  Qel::SmartPtr<Label> getPageNumber() const { return m_pPageNumber; }
  const Qel::List<Qel::SmartPtr<Sprite>>& getPageSprites() const { return m_lPageSprites; }
  const Qel::Hash<Qel::String, Qel::List<Qel::String>*>& getPageDefinitions() const { return m_hPageDefs; }

 private:
  void clearPageDefinitions();
  // Each arrow is shown and enabled only where it has a page to turn to.
  void showArrows();
  // The current case's unlocked page names; empty without a case.
  Qel::List<Qel::String> unlockedPages();

  int m_iCurrentPage = 0;
  Qel::Hash<Qel::String, Qel::List<Qel::String>*> m_hPageDefs;
  Qel::List<Qel::String>* m_pPageBeingRead = nullptr;  // owned by m_hPageDefs
  Qel::SmartPtr<Label> m_pPageNumber;
  Qel::SmartPtr<CustomButton> m_pPrevious;
  Qel::SmartPtr<CustomButton> m_pNext;
  Qel::List<Qel::SmartPtr<Sprite>> m_lPageSprites;
};
