/*
 * Shows the current case's journal over a dimmed screen, one unlocked page at a time. loadJournal
 * reads journal.txt through processLine into m_hPageDefs, which maps a lower-case page name to its
 * list of pictures, while the profile's current case says which pages are unlocked and in what
 * order. showPage joins the two by index, so the definitions must be loaded first. Button
 * callbacks turn the pages or end the mode, and saving and exiting also leaves a result code in
 * the profile.
 */
#include "journalmode.h"

#include <cstdio>
#include <utility>

#include "core/gameapp.h"
#include "graphics/image.h"
#include "hmapp.h"
#include "hmprofile.h"
#include "qel2/error.h"
#include "qel2/trace.h"
#include "ui/custombutton.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

JournalMode::JournalMode() : m_hPageDefs(97) {
  QTRACE();
  addFlags(FLAG_SEE_THROUGH);
  HMProfile* profile = getCurrentProfile();
  // Starts from no result, so a code left from earlier is not taken for this journal's.
  if (profile) profile->setSceneResultCode(SRC_NONE);
}

JournalMode::~JournalMode() { clearPageDefinitions(); }

void JournalMode::clearPageDefinitions() {
  // The table owns the page lists and this only points at one of them, so it is dropped before
  // they are deleted.
  m_pPageBeingRead = nullptr;
  m_hPageDefs.deleteAll();
  m_hPageDefs.clear();
}

List<String> JournalMode::unlockedPages() {
  HMProfile* profile = getCurrentProfile();
  // Without a profile or a case the list is empty, and showPage then refuses every index.
  if (!profile || !profile->getCurrentCase()) return List<String>();
  return profile->getCurrentCase()->getJournalPages();
}

void JournalMode::onBeginMode() {
  QTRACE();
  GameMode::onBeginMode();
  addScreenDimmer(0.75f);
  addSprite(new Sprite("journal_bg", 0, 0, 0));
  // The arrows and the page number stand in the right-hand page's bottom
  // margin, below anything written.
  const struct {
    const char* name;
    int id, x, y;
  } buttons[] = {{"journal_close", ID_CLOSE, CLOSE_X, CLOSE_Y},
                 {"journal_leftarrow", ID_PREVIOUS, CONTROLS_X - 104, CONTROLS_Y - 20},
                 {"journal_rightarrow", ID_NEXT, CONTROLS_X + 44, CONTROLS_Y - 20}};
  for (const auto& b : buttons) {
    SmartPtr<CustomButton> button(new CustomButton(b.id, b.name));
    button->setPositionInts(b.x, b.y);
    button->setLayer(11);
    addControl(button);
    if (b.id == ID_PREVIOUS) m_pPrevious = button;
    if (b.id == ID_NEXT) m_pNext = button;
  }
  SmartPtr<Image> circle = GameApp::getInstance()->getImage("journal_pagecircle");
  circle->alignInsPoint(36);
  addSprite(new Sprite(circle, CONTROLS_X, CONTROLS_Y, 12));
  // The text is a placeholder until showPage first writes a number.
  m_pPageNumber = new Label(String("XXX"), CONTROLS_X - 52, CONTROLS_Y - 13, 13, 100, 1);
  m_pPageNumber->setTextAlign(36);
  addSprite(m_pPageNumber);

  loadJournal();
  // Opens on the last unlocked page: with five pages that is index 4, shown as 5.
  showPage(unlockedPages().size() - 1);
  // With no pages the index above is -1 and showPage returns before it sets the arrows, so they
  // are set here as well.
  showArrows();
}

void JournalMode::showArrows() {
  const int count = unlockedPages().size();
  // Of three pages, index 0 shows only the next arrow, index 1 both and index 2 only the previous
  // one.
  const bool back = count > 0 && m_iCurrentPage > 0;
  const bool on = m_iCurrentPage + 1 < count;
  // An arrow with no page behind it is not shown.
  for (auto [arrow, shown] : {std::pair{m_pPrevious, back}, std::pair{m_pNext, on}}) {
    if (!arrow) continue;
    arrow->setEnabled(shown);
    arrow->setVisible(shown);
  }
}

void JournalMode::loadJournal() {
  QTRACE();
  clearPageDefinitions();
  readScript("journal.txt", nullptr);
}

namespace {
// The null ends the list. getKeywords and processLine both use it, so a new keyword needs an entry
// here as well as a branch there.
const char* const kJournalKeywords[] = {"page", "image", nullptr};
}  // namespace

List<String> JournalMode::getKeywords() { return wordList(kJournalKeywords); }

bool JournalMode::processLine(ScriptReaderContext* context, List<String>& lTokens, Qel::TokenFileReader* reader) {
  QTRACE();
  // While the context has a template set, its lines go to the base, even those that begin with a
  // journal keyword.
  if (context && notNULL(context->m_pSRTemplate)) return ScriptReader::processLine(context, lTokens, reader);
  const String keyword = lTokens[0].lower();
  if (!isListed(kJournalKeywords, keyword)) return ScriptReader::processLine(context, lTokens, reader);
  if (keyword == "page") {
    requireTokens(lTokens, 2);
    // Names are compared in lower case, so "Attic" and "attic" count as the same page.
    if (m_hPageDefs.hasKey(lTokens[1].lower()))
      QTHROWF(Qel::FatalErrorException, "page '%s' is given twice", lTokens[1].getChars());
    m_pPageBeingRead = new List<String>();
    // The list enters the table empty, and the image lines that follow fill it through the pointer
    // until the next page line.
    m_hPageDefs.set(lTokens[1].lower(), m_pPageBeingRead);
    return true;
  }
  if (keyword == "image") {
    requireTokens(lTokens, 2);
    if (!m_pPageBeingRead) QTHROW(Qel::FatalErrorException, "Image outside Page definition");
    // Checked while loading, so a wrong picture name stops the script here and not when the page
    // is opened.
    if (!GameApp::getInstance()->imageExists(lTokens[1].getChars()))
      QTHROWF(Qel::FatalErrorException, "'%s': no picture '%s'", lTokens[0].getChars(), lTokens[1].getChars());
    m_pPageBeingRead->add(lTokens[1]);
    return true;
  }
  return ScriptReader::processLine(context, lTokens, reader);
}

void JournalMode::showPage(int index) {
  QTRACE();
  List<String> pages = unlockedPages();
  // An index outside the unlocked pages leaves the present page standing.
  if (index < 0 || index >= pages.size()) return;
  if (m_pPageNumber) m_pPageNumber->setText(String::format("%d", index + 1).getChars());
  for (int i = 0; i < m_lPageSprites.size(); ++i) removeSprite(m_lPageSprites[i]);
  m_lPageSprites.clear();
  List<String>* images = m_hPageDefs.get(pages[index].lower());
  for (int i = 0; i < images->size(); ++i) {
    // Pictures stack in script order from layer 1, over the background on 0. The buttons are on
    // 11, so up to ten pictures stay beneath them.
    SmartPtr<Sprite> sprite(new Sprite((*images)[i].getChars(), 0, 0, i + 1));
    addSprite(sprite);
    m_lPageSprites.add(sprite);
  }
  // Set before showArrows, which works from it.
  m_iCurrentPage = index;
  showArrows();
}

void JournalMode::onCallback(int id, intptr_t) {
  QTRACE();
  std::printf("CALLBACK %d\n", id);
  std::fflush(stdout);
  switch (id) {
    case ID_CLOSE:
      endMode();
      break;
    case ID_PREVIOUS:
      showPage(m_iCurrentPage - 1);
      break;
    case ID_NEXT:
      showPage(m_iCurrentPage + 1);
      break;
    case ID_OPTIONS:
      openOptionsDialog();
      break;
    case ID_SAVE_AND_EXIT: {
      HMProfile* profile = getCurrentProfile();
      // Written before the mode ends, so the code is already in the profile when the modes below
      // carry on.
      if (profile) profile->setSceneResultCode(SRC_SAVE_AND_EXIT);
      // The menu may have been opened over a question standing on the
      // journal: that ends with it.
      endUpperModes();
      endMode();
      break;
    }
    default:
      break;
  }
}

void JournalMode::onAppDeactivate() {
  QTRACE();
  // With a pause already above the journal, no second menu is opened.
  if (isPausedAbove(this)) return;
  openInGameMenu(this);
}
