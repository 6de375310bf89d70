/*
 * Runs a search for keywords spread over linked pages. The script lines build the pages with their
 * keywords and links; then one list entry per keyword is made and the first page is shown. A click
 * marks keywords as found and may switch the page, which rebuilds the page's sprites from the
 * stored state, so finds survive a change of page. Each find is reported through the callback,
 * which animates the matching list entry, and the find that brings the remaining count to zero
 * reports the puzzle solved.
 */
#include "classic/pz-visualmatch.h"

#include <qel2/error.h>
#include <qel2/trace.h>

#include "anim/appearancecontrollers.h"
#include "anim/spritecontroller.h"
#include "core/gameapp.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

VisualMatch::~VisualMatch() {
  for (int i = 0; i < lLinks.size(); ++i) delete lLinks[i];
}

PuzzleVisualMatch::PuzzleVisualMatch(const char* typeName, const List<String>& args) : PuzzleMode(typeName) {
  QTRACE();
  m_sScriptFile = args.get(0).lower();
}

PuzzleVisualMatch::~PuzzleVisualMatch() {
  for (int i = 0; i < m_lPages.size(); ++i) delete m_lPages[i];
}

SuspendableMode* PuzzleVisualMatch::create(const List<String>& args) { return new PuzzleVisualMatch(TYPE_NAME, args); }

void PuzzleVisualMatch::onBeginMode() {
  QTRACE();
  PuzzleMode::onBeginMode();
  m_nCurrentPage = 0;
  // Reset before reading, because each keyword line counts it up.
  m_nRemaining = 0;
  VisualMatchLoadCtx context;
  readScript(m_sScriptFile.getChars(), &context);
  // A link opens a page by its place in the script.
  for (int p = 0; p < m_lPages.size(); ++p)
    for (int i = 0; i < m_lPages[p]->lLinks.size(); ++i) {
      // Checked once the whole script is read, since a link may point to a page defined further
      // down. Targets count from 0, so three pages allow 0 to 2; nNumber plays no part.
      const int target = m_lPages[p]->lLinks[i]->nTarget;
      if (target < 0 || target >= m_lPages.size())
        QTHROWF(Qel::FatalErrorException, "VisualMatch : a link of page %d opens page %d (have %d pages)", p, target,
                m_lPages.size());
    }
  createListSprites();
  showPage();
}

namespace {
// The keywords this kind reads besides the shared ones; every other line
// goes to the base.
const char* const kPuzzleVisualMatchKeywords[] = {"visualwebsite", "urlimage", "keyword", "link", "linkimage",
                                                  "itemfoundsample", nullptr};
}  // namespace

List<String> PuzzleVisualMatch::getKeywords() { return wordList(kPuzzleVisualMatchKeywords); }

bool PuzzleVisualMatch::processLine(ScriptReaderContext* context, List<String>& tokens,
                                    Qel::TokenFileReader* reader) {
  QTRACE();
  if (context && context->m_pSRTemplate) return ScriptReader::processLine(context, tokens, reader);
  m_iSRToken = 1;
  const String command = tokens.isEmpty() ? String() : tokens.get(0).lower();
  if (!isListed(kPuzzleVisualMatchKeywords, command)) return PuzzleMode::processLine(context, tokens, reader);
  VisualMatchLoadCtx* pCtx = dynamic_cast<VisualMatchLoadCtx*>(context);
  auto num = [&tokens](int i) { return intAt(tokens, i); };

  if (command == "visualwebsite") {
    requireTokens(tokens, 4);
    QASSERT(pCtx);
    const int number = num(1);
    VisualMatch* page = new VisualMatch();
    page->nNumber = number;
    page->sBackImage = tokens[2];
    page->sFrontImage = tokens[3];
    m_lPages.add(page);
    pCtx->pVisualMatch = page;
    return true;
  }
  if (command == "urlimage") {
    requireTokens(tokens, 4);
    QASSERT(pCtx);
    requireScope(pCtx->pVisualMatch, tokens, "after a 'VisualWebsite'");
    pCtx->pVisualMatch->bHasUrlImage = true;
    pCtx->pVisualMatch->sUrlImage = tokens[1];
    pCtx->pVisualMatch->nUrlX = num(2);
    pCtx->pVisualMatch->nUrlY = num(3);
    return true;
  }
  if (command == "keyword") {
    requireTokens(tokens, 3);
    QASSERT(pCtx);
    requireScope(pCtx->pVisualMatch, tokens, "after a 'VisualWebsite'");
    // The four keyword lists are parallel: index j is the same keyword in each, so they must grow
    // together. Token 1 names the keyword and its list picture. Token 2 is the stem of its page
    // pictures, so "cat" loads "cat_normal" and "cat_highlighted".
    VisualMatch* page = pCtx->pVisualMatch;
    page->lKeywords.add(tokens[1]);
    const String base = tokens[2];
    page->lNormalSprites.add(new Sprite((base + "_normal").getChars(), m_ptOffset, KEYWORD_LAYER));
    page->lHighlightedSprites.add(new Sprite((base + "_highlighted").getChars(), m_ptOffset, KEYWORD_LAYER));
    page->lFound.add(false);
    ++m_nRemaining;
    return true;
  }
  if (command == "link") {
    requireTokens(tokens, 6);
    QASSERT(pCtx);
    requireScope(pCtx->pVisualMatch, tokens, "after a 'VisualWebsite'");
    // Numbers first: a word where one belongs throws before anything is owned.
    const int target = num(1);
    const Rect rect(num(2), num(3), num(4), num(5), true);
    VWSLink* link = new VWSLink();
    link->nTarget = target;
    link->rcRect = rect;
    pCtx->pVisualMatch->lLinks.add(link);
    return true;
  }
  if (command == "linkimage") {
    requireTokens(tokens, 3);
    QASSERT(pCtx);
    requireScope(pCtx->pVisualMatch, tokens, "after a 'VisualWebsite'");
    const int target = num(1);
    VWSLink* link = new VWSLink();
    link->nTarget = target;
    link->sImage = tokens[2];
    // Only a line of exactly 4 tokens has a separate picture for the current page.
    link->sCurrentImage = tokens.size() == 4 ? tokens[3] : tokens[2];
    // The page owns the link before the picture is looked up, so a lookup that throws does not
    // leak it.
    pCtx->pVisualMatch->lLinks.add(link);
    link->rcRect = getImage(link->sImage.getChars())->getDataRect();
    return true;
  }
  if (command == "itemfoundsample") {
    requireTokens(tokens, 2);
    m_sItemFoundSample = tokens[1];
    return true;
  }
  return PuzzleMode::processLine(context, tokens, reader);
}

// The entries are kept out of m_lPageSprites, so changing the page does not remove them.
void PuzzleVisualMatch::createListSprites() {
  QTRACE();
  for (int p = 0; p < m_lPages.size(); ++p) {
    const VisualMatch* page = m_lPages[p];
    for (int j = 0; j < page->lKeywords.size(); ++j) {
      SmartPtr<Sprite> sprite(new Sprite(getImage(page->lKeywords[j].getChars()), m_ptOffset, LIST_LAYER));
      sprite->setVisible(true);
      addSprite(sprite);
      m_lListSprites.add(sprite);
    }
  }
}

void PuzzleVisualMatch::showPage() {
  QTRACE();
  // The list says which sprites to take out of the mode, so it is cleared only afterwards.
  removeSprites(m_lPageSprites);
  m_lPageSprites.clear();
  VisualMatch* page = m_lPages.get(m_nCurrentPage);
  auto put = [this](const String& image, const Point& at, int layer) {
    SmartPtr<Sprite> sprite(new Sprite(image.getChars(), at, layer));
    addSprite(sprite);
    m_lPageSprites.add(sprite);
  };
  put(page->sBackImage, m_ptOffset, BACK_LAYER);
  put(page->sFrontImage, m_ptOffset, FRONT_LAYER);
  if (page->bHasUrlImage)
    put(page->sUrlImage,
        Point(m_ptOffset.x + static_cast<float>(page->nUrlX), m_ptOffset.y + static_cast<float>(page->nUrlY)),
        FRONT_LAYER);
  for (int j = 0; j < page->lKeywords.size(); ++j) {
    // Keyword sprites are made once while loading and reused on each visit. An unfound keyword
    // puts both sprites into the mode with the highlighted one hidden, so a click only has to swap
    // their visibility.
    SmartPtr<Sprite> normal = page->lNormalSprites[j];
    SmartPtr<Sprite> highlighted = page->lHighlightedSprites[j];
    if (page->lFound[j]) {
      normal->setVisible(false);
      highlighted->setVisible(true);
    } else {
      normal->setVisible(true);
      addSprite(normal);
      m_lPageSprites.add(normal);
      highlighted->setVisible(false);
    }
    addSprite(highlighted);
    m_lPageSprites.add(highlighted);
  }
  for (int i = 0; i < page->lLinks.size(); ++i) {
    const VWSLink* link = page->lLinks[i];
    if (link->sImage.length() == 0) continue;
    put(link->nTarget == m_nCurrentPage ? link->sCurrentImage : link->sImage, m_ptOffset, LINK_LAYER);
  }
}

bool PuzzleVisualMatch::onMouseButtonDown(int button, int x, int y) {
  QTRACE();
  if (button != 1) return true;
  // Both loops below keep to this page, even after a link has changed m_nCurrentPage.
  VisualMatch* page = m_lPages.get(m_nCurrentPage);
  const Point p(static_cast<float>(x), static_cast<float>(y));
  for (int j = 0; j < page->lKeywords.size(); ++j) {
    SmartPtr<Sprite> normal = page->lNormalSprites[j];
    // A found keyword has its normal sprite hidden, so it is skipped here and cannot be counted
    // twice.
    if (!normal->isVisible() || !normal->hitTestContent(p)) continue;
    if (m_sItemFoundSample.length() > 0) {
      GameApp::getInstance()->playSample(getSample(m_sItemFoundSample.getChars()), false, -1);
    }
    normal->setVisible(false);
    page->lHighlightedSprites[j]->setVisible(true);
    page->lFound[j] = true;
    // The value is the address of the page's own keyword string, which onCallback reads back as a
    // String.
    onCallback(ID_KEYWORD_FOUND, reinterpret_cast<intptr_t>(&page->lKeywords[j]));
    --m_nRemaining;
    if (m_nRemaining == 0) onCallback(ID_SOLVED, 0);
  }
  for (int i = 0; i < page->lLinks.size(); ++i) {
    const VWSLink* link = page->lLinks[i];
    // The loop goes on after a page change, so where links overlap the last one in the list
    // decides the page.
    if (!link->rcRect.contains(x, y) || link->nTarget == m_nCurrentPage) continue;
    m_nCurrentPage = link->nTarget;
    showPage();
  }
  return true;
}

void PuzzleVisualMatch::onCallback(int id, intptr_t value) {
  QTRACE();
  if (id != ID_KEYWORD_FOUND) {
    PuzzleMode::onCallback(id, value);
    return;
  }
  if (m_lListSprites.isEmpty()) return;
  const String name = reinterpret_cast<const String*>(value)->lower();
  // The last entry is taken when no name matches. The empty check above keeps this index from
  // being -1.
  int found = m_lListSprites.size() - 1;
  for (int i = 0; i < m_lListSprites.size(); ++i) {
    // Image names and keywords may differ in case.
    if (m_lListSprites[i]->getImage()->getName().lower() == name) {
      found = i;
      break;
    }
  }
  SmartPtr<Sprite> sprite = m_lListSprites[found];
  // The entry leaves the list but stays in the mode to play its animation. If two entries share a
  // name, the next find takes the other one.
  m_lListSprites.removeAt(found);
  // The sprite gets its own copy of the picture before its anchor moves to the centre, so that the
  // pulse grows from the middle.
  sprite->setImage(sprite->getImage()->clone(false));
  sprite->setAnchorPosition(sprite->getDrawnBounds().getCenter(), true);
  // The entry grows to 1.8, shrinks back to 1 and then fades out, on a layer raised above the
  // page.
  SCQueue* pulse = new SCQueue();
  pulse->add(new SCScale(1.0f, 1.8f, 0.15f));
  pulse->add(new SCScale(1.8f, 1.0f, 0.15f));
  pulse->add(new SCLinearFade(1.0f, 0.0f, 1.0f, true));
  sprite->addController(pulse);
  sprite->setLayer(FOUND_LIST_LAYER);
}
