/*
 * Runs a puzzle in which the player steps from node to node until each has been visited once. The
 * script fills the node and arc lists; updateReachable then works out from the current node and
 * the node states which nodes may be clicked next and which pictures to show. A click changes
 * those states first and calls updateReachable after, so m_lReachableNodes, which both mouse
 * handlers search, matches the current step. Having no current node means that no walk is under
 * way and each node may start one.
 */
#include "classic/pz-graphwalking.h"

#include <qel2/error.h>
#include <qel2/trace.h>

#include "anim/appearancecontrollers.h"
#include "anim/effectcontrollers.h"
#include "anim/spritecontroller.h"
#include "core/gameapp.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

// The four sounds start as emptySoundSample because the mouse handlers call play() on them without
// a null test, and a script need not name them.
PuzzleGraphWalking::PuzzleGraphWalking(const List<String>& args)
    : PuzzleMode(TYPE_NAME),
      m_hNodes(97),
      m_pSfxOverNode(emptySoundSample),
      m_pSfxSelect(emptySoundSample),
      m_pSfxWrong(emptySoundSample),
      m_pSfxEnd(emptySoundSample) {
  QTRACE();
  if (!args.isEmpty()) m_sScriptName = args.get(0);
}

PuzzleGraphWalking::~PuzzleGraphWalking() {
  for (int i = 0; i < m_lArcs.size(); ++i) delete m_lArcs[i];
  for (int i = 0; i < m_lNodes.size(); ++i) delete m_lNodes[i];
}

SuspendableMode* PuzzleGraphWalking::create(const List<String>& args) { return new PuzzleGraphWalking(args); }

// Puts the picture's insertion point in its middle, so a sprite's position is its centre.
// layOutArc counts on this when it sets an arc on the midpoint between two nodes.
void PuzzleGraphWalking::centre(const SmartPtr<Image>& image) {
  if (image) image->alignInsPoint(Image::ALIGN_HCENTER | Image::ALIGN_VCENTER);
}

void PuzzleGraphWalking::onBeginMode() {
  QTRACE();
  PuzzleMode::onBeginMode();
  PGWCtx context;
  readScript(m_sScriptName.getChars(), &context);
  for (int i = 0; i < m_lNodes.size(); ++i) {
    addSprite(m_lNodes[i]->pSprite);
    addSprite(m_lNodes[i]->pRemovedSprite);
  }
  for (int i = 0; i < m_lArcs.size(); ++i) addSprite(m_lArcs[i]->pSprite);
  updateReachable(true);
}

PGWNode* PuzzleGraphWalking::nodeNamed(const String& name, const char* role) {
  if (!m_hNodes.hasKey(name))
    QTHROWF(Qel::FatalErrorException, "GraphWalking : Arc %s node '%s' is not defined", role, name.getChars());
  return m_hNodes.get(name);
}

namespace {
// The keywords this kind reads besides the shared ones; every other line
// goes to the base.
const char* const kPuzzleGraphWalkingKeywords[] = {"node", "nodestates", "arcstates", "arc", "removednodeoffset",
                                                   "endsprite", "endanimation", "sfxend", "sfxselect", "sfxovernode",
                                                   "sfxwrong", nullptr};
}  // namespace

List<String> PuzzleGraphWalking::getKeywords() { return wordList(kPuzzleGraphWalkingKeywords); }

bool PuzzleGraphWalking::processLine(ScriptReaderContext* context, List<String>& tokens,
                                     Qel::TokenFileReader* reader) {
  QTRACE();
  if (context && context->m_pSRTemplate) return ScriptReader::processLine(context, tokens, reader);
  m_iSRToken = 1;
  const String command = tokens.isEmpty() ? String() : tokens.get(0).lower();
  if (!isListed(kPuzzleGraphWalkingKeywords, command)) return PuzzleMode::processLine(context, tokens, reader);

  if (command == "node") {
    requireTokens(tokens, 2);
    const String name = getString(tokens, 1, true);
    const Point at = getPoint(tokens) + m_ptOffset;
    PGWNode* node = new PGWNode();
    m_lNodes.add(node);
    node->sName = name;
    // Tokens from the fifth on replace the NodeStates pictures one by one. A line of 5 tokens
    // gives its own picture 0 and takes 1 and 2 from NodeStates, as 5 > 4 holds but 5 > 5 does
    // not.
    for (int i = 0; i < 3; ++i) {
      if (tokens.size() > 4 + i) {
        node->pImages[i] = getImage(tokens, 4 + i);
        centre(node->pImages[i]);
      } else {
        node->pImages[i] = m_pNodeImages[i];
      }
    }
    if (!node->pImages[1] || !node->pImages[2])
      QTHROWF(Qel::FatalErrorException, "GraphWalking : Node '%s' has no images (NodeStates must come first)",
              name.getChars());
    node->pSprite = new Sprite(node->pImages[1], at, NODE_LAYER);
    node->pSprite->setProperty("item", node);
    // The offset is applied here and not later, so RemovedNodeOffset acts only on the nodes that
    // follow it in the script.
    node->pRemovedSprite = new Sprite(node->pImages[2], at + m_ptRemovedNodeOffset, REMOVED_LAYER);
    m_hNodes.set(name, node);
    return true;
  }
  if (command == "nodestates") {
    requireTokens(tokens, 4);
    for (int i = 0; i < 3; ++i) {
      m_pNodeImages[i] = getImage(tokens, 1 + i);
      centre(m_pNodeImages[i]);
    }
    return true;
  }
  if (command == "arcstates") {
    requireTokens(tokens, 5);
    for (int i = 0; i < 4; ++i) {
      m_pArcImages[i] = getImage(tokens, 1 + i);
      centre(m_pArcImages[i]);
    }
    return true;
  }
  if (command == "arc") {
    requireTokens(tokens, 2);
    if (!m_pNodeImages[0] || !m_pArcImages[0])
      QTHROW(Qel::FatalErrorException, "GraphWalking : Arc before NodeStates and ArcStates");
    // Both ends are looked up before the arc is made: an unknown name throws.
    PGWNode* from = nodeNamed(getString(tokens, 1, true), "from");
    PGWNode* to = nodeNamed(getString(tokens, 2, true), "to");
    PGWArc* arc = new PGWArc();
    arc->pFrom = from;
    arc->pTo = to;
    arc->pFrom->lArcs.add(arc);
    arc->pTo->lArcs.add(arc);
    m_lArcs.add(arc);
    layOutArc(arc);
    return true;
  }
  if (command == "removednodeoffset") {
    requireTokens(tokens, 3);
    m_ptRemovedNodeOffset = getPoint(tokens, 1);
    return true;
  }
  if (command == "endsprite") {
    requireTokens(tokens, 2);
    m_pEndSprite = new Sprite(getString(tokens, 1, true).getChars(), m_ptOffset, END_LAYER);
    return true;
  }
  if (command == "endanimation") {
    requireTokens(tokens, 2);
    m_pEndAnimation = new AnimSprite(GameApp::getInstance()->getAnimation(getString(tokens, 1, true).getChars()),
                                     m_ptOffset, END_LAYER);
    return true;
  }
  if (command == "sfxend" || command == "sfxselect" || command == "sfxovernode" || command == "sfxwrong") {
    requireTokens(tokens, 2);
    SmartPtr<SoundSample>& field = command == "sfxend"      ? m_pSfxEnd
                                   : command == "sfxselect" ? m_pSfxSelect
                                   : command == "sfxovernode" ? m_pSfxOverNode
                                                              : m_pSfxWrong;
    field = new SoundSample(getString(tokens, 1, true).getChars());
    return true;
  }
  return PuzzleMode::processLine(context, tokens, reader);
}

void PuzzleGraphWalking::layOutArc(PGWArc* arc) {
  QTRACE();
  arc->pSprite = new Sprite(m_pArcImages[ARC_OPEN], Point(0.0f, 0.0f), ARC_LAYER);
  const Point p = arc->pFrom->pSprite->getPosition();
  const Point q = arc->pTo->pSprite->getPosition();
  const Point d = p - q;
  const int halfNode = m_pNodeImages[0]->getWidth() / 2;
  const int arcHeight = m_pArcImages[ARC_OPEN]->getHeight();
  // The arc is half a node's width shorter than the distance between centres. With nodes 300 apart
  // and 80 wide and a picture 130 high, the scale is (300 - 40) / 130 = 2, leaving 20 free at each
  // end. The width comes from NodeStates, even for nodes with pictures of their own.
  const float scale = arcHeight > 0 ? (d.length() - static_cast<float>(halfNode)) / static_cast<float>(arcHeight) : 1.0f;
  arc->pSprite->setScaleXY(1.0f, scale);
  arc->pSprite->setPosition(Point((p.x + q.x) * 0.5f, (p.y + q.y) * 0.5f));
  // The picture stands upright at rotation 0, hence the 90 degrees: when d has angle 0, it turns
  // by -90 and lies flat.
  arc->pSprite->setRotation(d.angle() - 90.0f);
}

// Without a current node it resets every node and arc; with one it finds the nodes open to the
// next click from that node's arcs. The caller must have set the node states and the current node
// before.
void PuzzleGraphWalking::updateReachable(bool initial) {
  QTRACE();
  if (!m_pCurrentNode) {
    m_lReachableNodes = m_lNodes;
    for (int i = 0; i < m_lNodes.size(); ++i) {
      PGWNode* node = m_lNodes[i];
      // Stepped nodes may still be fading, so the controllers go first; otherwise a fade could
      // change the alpha set below.
      node->pSprite->clearControllers();
      node->pSprite->setImage(node->pImages[1]);
      node->pSprite->setAlpha(1.0f);
      node->nState = PGWNode::UNVISITED;
    }
    for (int i = 0; i < m_lArcs.size(); ++i) {
      SmartPtr<Sprite> s = m_lArcs[i]->pSprite;
      if (initial) {
        s->setImage(m_pArcImages[ARC_IDLE]);
      } else {
        // A queue from an earlier dead end is dropped, or its picture change could cut the new
        // 0.25 second flash short.
        s->clearControllers();
        s->setImage(m_pArcImages[ARC_WRONG]);
        SCQueue* q = new SCQueue();
        q->add(new SCDelay(0.25f));
        q->add(new SCReplaceImage(m_pArcImages[ARC_IDLE]));
        s->addController(q);
      }
    }
    return;
  }
  List<PGWNode*> reachable;
  const List<PGWArc*>& arcs = m_pCurrentNode->lArcs;
  for (int i = 0; i < arcs.size(); ++i) {
    PGWArc* arc = arcs[i];
    PGWNode* other = arc->pFrom == m_pCurrentNode ? arc->pTo : arc->pFrom;
    if (other->nState == PGWNode::UNVISITED) {
      arc->pSprite->setImage(m_pArcImages[ARC_OPEN]);
      // Two arcs may join the same pair of nodes; the node is listed once, while each arc gets its
      // picture.
      if (reachable.indexOf(other) < 0) {
        other->pSprite->setImage(other->pImages[0]);
        reachable.add(other);
      }
    } else {
      arc->pSprite->setImage(m_pArcImages[ARC_CLOSED]);
    }
  }
  // Kept in script order, so overlapping nodes are searched as written.
  m_lReachableNodes.clear();
  for (int i = 0; i < m_lNodes.size(); ++i) {
    if (reachable.indexOf(m_lNodes[i]) >= 0)
      m_lReachableNodes.add(m_lNodes[i]);
    else if (m_lNodes[i]->nState == PGWNode::UNVISITED)
      m_lNodes[i]->pSprite->setImage(m_lNodes[i]->pImages[1]);
  }
}

PGWNode* PuzzleGraphWalking::reachableAt(int x, int y) {
  for (int i = 0; i < m_lReachableNodes.size(); ++i)
    if (m_lReachableNodes[i]->pSprite->hitTestBoundsXY(x, y)) return m_lReachableNodes[i];
  return nullptr;
}

// The hover picture is the opposite of the resting one. Before a walk, nodes rest on picture 1 and
// show 0 under the pointer; during a walk, the reachable ones rest on 0 and show 1.
bool PuzzleGraphWalking::onMouseMove(int x, int y) {
  QTRACE();
  PGWNode* hit = reachableAt(x, y);
  if (m_pHoveredNode && m_pHoveredNode != hit && m_pHoveredNode->nState == PGWNode::UNVISITED)
    m_pHoveredNode->pSprite->setImage(m_pHoveredNode->pImages[m_pCurrentNode ? 0 : 1]);
  if (hit) {
    m_pHoveredNode = hit;
    SmartPtr<Image> hover = hit->pImages[m_pCurrentNode ? 1 : 0];
    // The picture tells whether the node was already hovered, so the sound plays on entering and
    // not with each movement over it.
    if (hit->pSprite->getImage() != hover && hit->nState != PGWNode::CURRENT) {
      m_pSfxOverNode->play();
      hit->pSprite->setImage(hover);
    }
  }
  return true;
}

bool PuzzleGraphWalking::onMouseButtonDown(int button, int x, int y) {
  QTRACE();
  if (PuzzleMode::onMouseButtonDown(button, x, y)) return true;
  if (m_bEnded) return true;
  PGWNode* node = reachableAt(x, y);
  if (!node) return true;
  // updateReachable touches only the arcs of the new node, so those of the node being left are
  // closed here; otherwise its arcs to nodes not taken would stay open.
  if (m_pCurrentNode) {
    m_pCurrentNode->nState = PGWNode::VISITED;
    for (int i = 0; i < m_pCurrentNode->lArcs.size(); ++i)
      m_pCurrentNode->lArcs[i]->pSprite->setImage(m_pArcImages[ARC_CLOSED]);
  }
  m_pSfxSelect->play();
  m_pCurrentNode = node;
  node->nState = PGWNode::CURRENT;
  // A stepped stone shows it, its stepped picture coming up, until the walk
  // starts again.
  node->pSprite->clearControllers();
  node->pSprite->setImage(node->pImages[2]);
  node->pSprite->addController(new SCLinearFade(0.25f, 1.0f, 0.3f, true));
  updateReachable(false);
  // Tested before the dead end, since a finished walk leaves no reachable node either. With that
  // list empty, clicks during the end display find no node.
  if (isWalkComplete()) {
    m_pSfxEnd->play();
    if (m_pEndAnimation) {
      addSprite(m_pEndAnimation);
      SCQueue* q = new SCQueue();
      q->add(new SCPlayAnimation(false, false));
      q->add(new SCCallback(this, ID_SOLVED, 0));
      m_pEndAnimation->addController(q);
    } else if (m_pEndSprite) {
      addSprite(m_pEndSprite);
      SCQueue* q = new SCQueue();
      q->add(new SCLinearFade(0.25f, 1.0f, 0.75f, true));
      q->add(new SCCallback(this, ID_SOLVED, 0));
      m_pEndSprite->addController(q);
    } else {
      onCallback(ID_SOLVED, 0);
    }
  } else if (m_lReachableNodes.isEmpty()) {
    // Clearing the current node makes updateReachable reset the whole walk, the node just clicked
    // included.
    m_pCurrentNode = nullptr;
    m_pSfxWrong->play();
    updateReachable(false);
  }
  return true;
}

// Complete when all nodes but one are VISITED: 4 of 5, for example. The one left is the node just
// clicked, which is CURRENT and would turn VISITED only at the next step. A single node is
// therefore complete at the first click.
bool PuzzleGraphWalking::isWalkComplete() {
  QTRACE();
  int visited = 0;
  PGWNode* last = nullptr;
  for (int i = 0; i < m_lNodes.size(); ++i) {
    if (m_lNodes[i]->nState == PGWNode::VISITED)
      ++visited;
    else
      last = m_lNodes[i];
  }
  if (visited + 1 != m_lNodes.size()) return false;
  if (last) last->pSprite->setImage(last->pImages[2]);
  return true;
}
