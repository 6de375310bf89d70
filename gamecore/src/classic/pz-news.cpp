/*
 * Reads a network of nodes from a script and runs the puzzle played on it. processLine builds the
 * nodes, with the load context carrying the current node from one line to the next, and
 * onBeginMode checks the result once the whole script is in. A click then flips bSelected on a
 * node, spreadNews works out bReached and swaps the sprites to match, and isNewsComplete compares
 * both flags with bIncluded. That order matters, because each stage reads what the one before has
 * just set.
 */
#include "classic/pz-news.h"

#include <qel2/error.h>
#include <qel2/trace.h>

#include "graphics/font.h"
#include "ui/label.h"
#include "ui/theme.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

PuzzleNews::PuzzleNews(const List<String>& args) : PuzzleMode(TYPE_NAME), m_hNodes(97) {
  QTRACE();
  if (!args.isEmpty()) m_sScriptName = args.get(0).lower();
}

PuzzleNews::~PuzzleNews() {
  // The table m_hNodes holds the same pointers, so nodes are deleted through this list alone.
  for (int i = 0; i < m_lOwnedNodes.size(); ++i) delete m_lOwnedNodes[i];
}

SuspendableMode* PuzzleNews::create(const List<String>& args) { return new PuzzleNews(args); }

void PuzzleNews::onBeginMode() {
  QTRACE();
  PuzzleMode::onBeginMode();
  m_nSelectionTokenSpacing = 30;
  NewsLoadContext context;
  readScript(m_sScriptName.getChars(), &context);
  if (!m_bSelectionsGiven) QTHROW(Qel::FatalErrorException, "NewsPropagation : the script gives no Selections");
  // Links can be checked only now, because a Link line may name a node that comes later in the
  // script. spreadNews relies on this check: it uses the result of its table lookup without
  // testing it.
  const List<NewsNode*> nodes = getNodes();
  for (int i = 0; i < nodes.size(); ++i)
    for (int k = 0; k < nodes[i]->lLinks.size(); ++k)
      if (!m_hNodes.hasKey(nodes[i]->lLinks[k]))
        QTHROWF(Qel::FatalErrorException, "NewsPropagation : Link '%s' names no node", nodes[i]->lLinks[k].getChars());
  refreshSelectionTokens();
}

namespace {
// The keywords this kind reads besides the shared ones; every other line
// goes to the base.
const char* const kPuzzleNewsKeywords[] = {"node", "secondary", "exclude", "link", "position", "name", "tokens",
                                           "selections", "selectionstoken", nullptr};
}  // namespace

List<String> PuzzleNews::getKeywords() { return wordList(kPuzzleNewsKeywords); }

bool PuzzleNews::processLine(ScriptReaderContext* context, List<String>& tokens, Qel::TokenFileReader* reader) {
  QTRACE();
  // Lines that arrive while a template is set go to ScriptReader, so no keyword below acts on
  // them.
  if (context && context->m_pSRTemplate) return ScriptReader::processLine(context, tokens, reader);
  m_iSRToken = 1;
  const String command = tokens.isEmpty() ? String() : tokens.get(0).lower();
  if (!isListed(kPuzzleNewsKeywords, command)) return PuzzleMode::processLine(context, tokens, reader);
  NewsLoadContext* pCtx = dynamic_cast<NewsLoadContext*>(context);
  auto needNode = [&] {
    QASSERT(pCtx);
    requireScope(pCtx->pNode, tokens, "after a 'Node'");
  };

  if (command == "node") {
    requireTokens(tokens, 4);
    QASSERT(pCtx);
    NewsNode* node = new NewsNode();
    m_lOwnedNodes.add(node);
    node->ptPosition = m_ptOffset;
    node->pSprite = new Sprite(tokens[1].getChars(), node->ptPosition, NODE_LAYER);
    node->pSelectedSprite = new Sprite(tokens[2].getChars(), node->ptPosition, NODE_LAYER);
    node->pReachedSprite = new Sprite(tokens[3].getChars(), node->ptPosition, NODE_LAYER);
    // Only the plain look goes on the board at first; spreadNews swaps in the other two.
    addSprite(node->pSprite);
    // The name of the plain image doubles as the key by which Link lines find the node.
    m_hNodes.set(tokens[1], node);
    pCtx->pNode = node;
    return true;
  }
  if (command == "secondary") {
    needNode();
    pCtx->pNode->bPrimary = false;
    return true;
  }
  if (command == "exclude") {
    needNode();
    pCtx->pNode->bIncluded = false;
    return true;
  }
  if (command == "link") {
    requireTokens(tokens, 2);
    needNode();
    pCtx->pNode->lLinks.add(tokens[1]);
    return true;
  }
  if (command == "position") {
    requireTokens(tokens, 3);
    needNode();
    NewsNode* node = pCtx->pNode;
    // All three looks move together, so a swap in spreadNews keeps its place. A label or marker
    // already made does not move, since the Name and Tokens lines take the position as it is when
    // they are read; Position has to come before them.
    node->ptPosition = Point(static_cast<float>(intAt(tokens, 1)),
                             static_cast<float>(intAt(tokens, 2))) +
                       m_ptOffset;
    node->pSprite->setPosition(node->ptPosition);
    node->pReachedSprite->setPosition(node->ptPosition);
    node->pSelectedSprite->setPosition(node->ptPosition);
    return true;
  }
  if (command == "name") {
    requireTokens(tokens, 2);
    needNode();
    makeLabel(pCtx->pNode, tokens);
    return true;
  }
  if (command == "tokens") {
    requireTokens(tokens, 7);
    requireScope(pCtx && pCtx->pNode && pCtx->pNode->pSprite, tokens, "after a 'Node'");
    NewsNode* node = pCtx->pNode;
    const Point at = node->pSprite->getPosition();
    // Each marker takes three tokens: an image and its x and y distance from the node. "Tokens a 5
    // 10 b 20 0" puts a at (5, 10) and b at (20, 0) from the sprite, whose position already
    // includes m_ptOffset.
    auto marker = [&](int first) {
      const Point d(static_cast<float>(intAt(tokens, first + 1)),
                    static_cast<float>(intAt(tokens, first + 2)));
      SmartPtr<Sprite> s(new Sprite(tokens[first].getChars(), at + d, TOKEN_LAYER));
      addSprite(s);
      s->setVisible(false);
      return s;
    };
    node->pSelectedToken = marker(1);
    node->pReachedToken = marker(4);
    return true;
  }
  if (command == "selections") {
    requireTokens(tokens, 5);
    m_nSelectionsLeft = intAt(tokens, 1);
    // The flag, not the count, tells onBeginMode that the line was there, so a count of 0 is
    // accepted.
    m_bSelectionsGiven = true;
    const Point at(static_cast<float>(intAt(tokens, 3)),
                   static_cast<float>(intAt(tokens, 4)));
    m_pSelectionsPanel = new Sprite(tokens[2].getChars(), at + m_ptOffset, PANEL_LAYER);
    addSprite(m_pSelectionsPanel);
    return true;
  }
  if (command == "selectionstoken") {
    requireTokens(tokens, 4);
    m_sSelectionTokenImage = tokens[1];
    m_ptSelectionTokenOrigin = Point(static_cast<float>(intAt(tokens, 2)),
                                     static_cast<float>(intAt(tokens, 3))) +
                               m_ptOffset;
    // The spacing is optional; without it the 30 set in onBeginMode stays.
    if (tokens.size() > 4) m_nSelectionTokenSpacing = intAt(tokens, 4);
    return true;
  }
  return PuzzleMode::processLine(context, tokens, reader);
}

// Joins the words after the keyword with a space before each, so "Name Old Mill" gives " Old
// Mill".
void PuzzleNews::makeLabel(NewsNode* node, const List<String>& tokens) {
  QTRACE();
  node->sName = "";
  for (int i = 1; i < tokens.size(); ++i) {
    node->sName += " ";
    node->sName += tokens[i];
  }
  SmartPtr<Label> label(new Label(node->sName.getChars(), node->ptPosition, LABEL_LAYER));
  // Centred under the node by the width in the theme font.
  const int left = static_cast<int>(node->ptPosition.x + node->pSprite->getWidth() / 2) - label->getWidth() / 2;
  // With the node at x 200, a sprite 80 wide and a label 120 wide, left is 200 + 40 - 60 = 180.
  // The fitted font is set after this and has no part in the centring.
  label->setPosition(Point(static_cast<float>(left), label->getPosition().y));
  SmartPtr<Font> fitted =
      findFittingFont("Theme::Default", LABEL_WIDTH, LABEL_HEIGHT, node->sName.getChars(), nullptr, false);
  // The fitted font may be a shared one: the colour goes on a copy.
  if (fitted) {
    fitted = fitted->clone();
    fitted->setTextColor(Color(255, 255, 255, 255));
    fitted->setDrawShadow(true);
    label->setFont(fitted);
  }
  addSprite(label);
  node->pLabel = label;
}

// Rebuilds the whole row from m_nSelectionsLeft, so the count must be changed first. With 3 left
// and a spacing of 30 the tokens stand 0, 30 and 60 from the origin, on layers 10071 to 10073; a
// count of 0 leaves the row empty.
void PuzzleNews::refreshSelectionTokens() {
  QTRACE();
  for (int i = 0; i < m_lSelectionTokens.size(); ++i) removeSprite(m_lSelectionTokens[i]);
  m_lSelectionTokens.clear();
  for (int i = 0; i < m_nSelectionsLeft; ++i) {
    const Point at = m_ptSelectionTokenOrigin + Point(static_cast<float>(i * m_nSelectionTokenSpacing), 0.0f);
    SmartPtr<Sprite> token(new Sprite(m_sSelectionTokenImage.getChars(), at, SELECTION_TOKEN_LAYER + i));
    addSprite(token);
    m_lSelectionTokens.add(token);
  }
}

bool PuzzleNews::onMouseButtonUp(int button, int x, int y) {
  QTRACE();
  if (passEndDisplayClick(button, x, y)) return true;
  if (m_bEnded) return true;
  const Point p(static_cast<float>(x), static_cast<float>(y));
  const List<NewsNode*> nodes = getNodes();
  NewsNode* hit = nullptr;
  // The test uses pSprite even while another look is shown, so the clickable shape stays that of
  // the plain image. If nodes overlap, the first in table order wins.
  for (int i = 0; i < nodes.size() && !hit; ++i)
    if (nodes[i]->bPrimary && nodes[i]->pSprite->hitTestPixels(p, 0)) hit = nodes[i];
  if (!hit) return true;
  if (hit->bSelected) {
    // Taking a selection back returns it to the player, so it works with none left.
    ++m_nSelectionsLeft;
  } else {
    if (m_nSelectionsLeft < 1) return true;
    --m_nSelectionsLeft;
  }
  refreshSelectionTokens();
  hit->bSelected = !hit->bSelected;
  spreadNews();
  // Only the state of the nodes counts here; unspent selections do not hold up the win.
  if (isNewsComplete()) onCallback(ID_SOLVED, 0);
  return true;
}

// The hasSprite tests make repeated calls harmless: spreadNews asks for the full set of looks
// after each toggle, though most nodes may not have changed.
void PuzzleNews::show(const SmartPtr<Sprite>& sprite, bool on) {
  if (!sprite) return;
  if (on && !hasSprite(sprite)) addSprite(sprite);
  if (!on && hasSprite(sprite)) removeSprite(sprite);
}

// Markers stay in the mode and change only their visibility. They are null for a node without a
// Tokens line.
void PuzzleNews::showToken(const SmartPtr<Sprite>& token, bool on) {
  if (token) token->setVisible(on);
}

void PuzzleNews::spreadNews() {
  QTRACE();
  const List<NewsNode*> nodes = getNodes();
  List<NewsNode*> reached;
  for (int i = 0; i < nodes.size(); ++i) {
    NewsNode* source = nodes[i];
    // Reached nodes are skipped as sources, which keeps the news to one step. With A linked to B
    // and B to C, selecting A reaches B but not C; selecting B as well reaches C.
    if (!source->bSelected) continue;
    if (reached.indexOf(source) < 0) reached.add(source);
    for (int k = 0; k < source->lLinks.size(); ++k) {
      NewsNode* to = m_hNodes.get(source->lLinks[k]);
      if (reached.indexOf(to) < 0) {
        reached.add(to);
        to->bReached = true;
      }
    }
  }
  // After this pass a node is in the list exactly when it is selected or has bReached set, which
  // is what isNewsComplete builds on. bReached is cleared only for nodes outside the list.
  for (int i = 0; i < nodes.size(); ++i) {
    NewsNode* n = nodes[i];
    const bool in = reached.indexOf(n) >= 0;
    if (!in) {
      show(n->pSelectedSprite, false);
      show(n->pReachedSprite, false);
      show(n->pSprite, true);
      n->bReached = false;
      showToken(n->pSelectedToken, false);
      showToken(n->pReachedToken, false);
    } else if (n->bSelected) {
      show(n->pSprite, false);
      show(n->pSelectedSprite, true);
      show(n->pReachedSprite, false);
      showToken(n->pSelectedToken, true);
      showToken(n->pReachedToken, false);
    } else {
      show(n->pSprite, false);
      show(n->pSelectedSprite, false);
      show(n->pReachedSprite, true);
      showToken(n->pSelectedToken, false);
      showToken(n->pReachedToken, true);
    }
  }
}

bool PuzzleNews::isNewsComplete() {
  QTRACE();
  const List<NewsNode*> nodes = getNodes();
  for (int i = 0; i < nodes.size(); ++i) {
    const NewsNode* n = nodes[i];
    const bool heard = n->bReached || n->bSelected;
    // Secondary nodes count too: an included one must be heard through a link, since it cannot be
    // clicked. One excluded node that hears the news is enough to fail.
    if (heard != n->bIncluded) return false;
  }
  return true;
}
