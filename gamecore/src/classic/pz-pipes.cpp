/*
 * Reads a board of draggable pieces from a script, then reacts to the mouse. Pressing on a piece
 * picks it up and frees its connectors. The drop comes back through onCallback, which first joins
 * the piece to what it faces, then recomputes the look of all pieces, then tests for the end.
 * These steps share the bConnected flags and pPartner links, which are set and cleared on both
 * ends together during play. The looks and the end test read those flags, so joining has to come
 * first.
 */
#include "classic/pz-pipes.h"

#include <qel2/error.h>
#include <qel2/trace.h>

#include "core/gameapp.h"
#include "graphics/image.h"
#include "puzzles/puzzlemodecustomizer.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

namespace {

const Color kWhite(255, 255, 255, 255);
const Color kWrong(255, 150, 150, 255);

int whole(float v) { return static_cast<int>(v); }

// Frees the connector and its partner.
void unjoin(ConnectionPoint* c) {
  c->bConnected = false;
  // The partner is reached through c, so its side is cleared before c drops its own link. A
  // connector without a partner just has its flag cleared.
  if (c->pPartner) {
    c->pPartner->bConnected = false;
    c->pPartner->pPartner = SmartPtr<ConnectionPoint>();
  }
  c->pPartner = SmartPtr<ConnectionPoint>();
}

}  // namespace

Pipe::Pipe(SmartPtr<Sprite> sprite, int dragLayer, bool flyBack) : Draggable(sprite, dragLayer, flyBack) {}

Pipe::~Pipe() {
  // Joins are mutual; break the rings so both ends can go.
  for (int i = 0; i < m_lConnectionPoints.size(); ++i) m_lConnectionPoints[i]->pPartner = SmartPtr<ConnectionPoint>();
}

PuzzlePipes::PuzzlePipes(const List<String>& args)
    : PuzzleMode(TYPE_NAME), m_pSfxSelect(emptySoundSample), m_pSfxSnap(emptySoundSample), m_pSfxWrong(emptySoundSample) {
  QTRACE();
  if (!args.isEmpty()) m_sScriptName = args.get(0);
}

PuzzlePipes::~PuzzlePipes() {
  // The fixed connectors and the pieces' connectors hold each other.
  if (m_pStartPoint) m_pStartPoint->pPartner = SmartPtr<ConnectionPoint>();
  // Clearing one side of each pair is not enough to rely on here, so the links of both fixed
  // connectors and of every piece are dropped before the lists go.
  if (m_pEndPoint) m_pEndPoint->pPartner = SmartPtr<ConnectionPoint>();
  for (int i = 0; i < m_lPipes.size(); ++i) {
    List<SmartPtr<ConnectionPoint>>& points = m_lPipes[i]->m_lConnectionPoints;
    for (int k = 0; k < points.size(); ++k) points[k]->pPartner = SmartPtr<ConnectionPoint>();
  }
}

SuspendableMode* PuzzlePipes::create(const List<String>& args) { return new PuzzlePipes(args); }

void PuzzlePipes::onBeginMode() {
  QTRACE();
  PuzzleMode::onBeginMode();
  // No context is passed, so the lines find their piece through m_lPipes instead. The checks below
  // have to wait until the whole script is read.
  readScript(m_sScriptName.getChars(), nullptr);
  if (!m_pStartPoint) QTHROW(Qel::FatalErrorException, "Pipes : no StartConnection line");
  if (!m_pEndPoint) QTHROW(Qel::FatalErrorException, "Pipes : no EndConnection line");
  if (m_lBackgrounds.isEmpty()) QTHROW(Qel::FatalErrorException, "Pipes : no Background line");
  // With several Background lines the last one sets the area pieces can be dragged in.
  m_pSpriteDragger->setDragArea(m_lBackgrounds.get(m_lBackgrounds.size() - 1)->getBounds());
  // Set after the script is read, because an SfxSelect line replaces the sample made in the
  // constructor.
  m_pSpriteDragger->setPickSample(m_pSfxSelect);
}

SmartPtr<ConnectionPoint> PuzzlePipes::parseConnectionPoint(const List<String>& tokens) {
  QTRACE();
  SmartPtr<ConnectionPoint> point(new ConnectionPoint());
  // The direction word comes before the position on the line, so it has to be read first. The
  // caller decides whether the position needs the puzzle's offset.
  const String word = getString(tokens, -1, true);
  if (word == "left")
    point->nDirection = ConnectionPoint::LEFT;
  else if (word == "right")
    point->nDirection = ConnectionPoint::RIGHT;
  else if (word == "up")
    point->nDirection = ConnectionPoint::UP;
  else if (word == "down")
    point->nDirection = ConnectionPoint::DOWN;
  else
    QTHROW(Qel::FatalErrorException, "Unknown direction.");
  point->ptPosition = getPoint(tokens);
  return point;
}

namespace {
// The keywords this kind reads besides the shared ones; every other line
// goes to the base.
const char* const kPuzzlePipesKeywords[] = {"pipe", "connection", "highlight", "startconnection", "endconnection",
                                            "nocollisionarea", "obstacle", "sfxselect", "sfxsnap", "sfxwrong", nullptr};
}  // namespace

List<String> PuzzlePipes::getKeywords() { return wordList(kPuzzlePipesKeywords); }

bool PuzzlePipes::processLine(ScriptReaderContext* context, List<String>& tokens, Qel::TokenFileReader* reader) {
  QTRACE();
  // Lines that belong to a template go straight to the script reader, before a keyword here could
  // act on them.
  if (context && context->m_pSRTemplate) return ScriptReader::processLine(context, tokens, reader);
  // Token 0 is the keyword, so reading the arguments starts at token 1.
  m_iSRToken = 1;
  const String command = tokens.isEmpty() ? String() : tokens.get(0).lower();
  if (!isListed(kPuzzlePipesKeywords, command)) return PuzzleMode::processLine(context, tokens, reader);
  // Lines that belong to the latest piece.
  auto lastPipe = [this, &command]() -> Pipe* {
    if (m_lPipes.isEmpty())
      QTHROWF(Qel::FatalErrorException, "Pipes : %s before the first Pipe", command.getChars());
    return m_lPipes.get(m_lPipes.size() - 1).get();
  };

  if (command == "pipe") {
    requireTokens(tokens, 4);
    SmartPtr<Image> image = getImage(tokens);
    const Point at = getPoint(tokens) + m_ptOffset;
    // Each piece gets a layer above the ones before it: the first 3, the second 4. The fiftieth
    // gets 52, the last layer below DRAG_LAYER, which is 53.
    SmartPtr<Sprite> sprite(new Sprite(image, at, PIPE_LAYER_BASE + m_lPipes.size()));
    addSprite(sprite);
    SmartPtr<Pipe> pipe(new Pipe(sprite, DRAG_LAYER, false));
    pipe->m_pImage = image;
    m_lPipes.add(pipe);
    // The dragger is given the same object that m_lPipes holds, which lets the mouse and drop code
    // cast its current draggable back to a Pipe.
    m_pSpriteDragger->addDraggable(SmartPtr<Draggable>(pipe.get()));
    return true;
  }
  if (command == "connection") {
    requireTokens(tokens, 4);
    Pipe* pipe = lastPipe();
    SmartPtr<ConnectionPoint> point = parseConnectionPoint(tokens);
    // A plain pointer, since the piece already holds the connector through a counted one. The
    // position stays without m_ptOffset because the sprite's own position includes it.
    point->pOwner = pipe;
    pipe->m_lConnectionPoints.add(point);
    return true;
  }
  if (command == "highlight") {
    requireTokens(tokens, 2);
    lastPipe()->m_pHighlightImage = getImage(tokens);
    return true;
  }
  if (command == "startconnection" || command == "endconnection") {
    requireTokens(tokens, 4);
    SmartPtr<ConnectionPoint> point = parseConnectionPoint(tokens);
    // Fixed connectors have no sprite to carry the offset, so it is added here. pOwner stays null,
    // and a repeated line replaces the earlier connector.
    point->ptPosition = point->ptPosition + m_ptOffset;
    (command == "startconnection" ? m_pStartPoint : m_pEndPoint) = point;
    return true;
  }
  if (command == "nocollisionarea" || command == "obstacle") {
    requireTokens(tokens, 5);
    Rect area = getRect(tokens);
    area.offset(m_ptOffset);
    // Obstacles add up over several lines, while a later NoCollisionArea replaces the one before.
    if (command == "obstacle")
      m_lObstacles.add(area);
    else
      m_rcNoCollisionArea = area;
    return true;
  }
  if (command == "sfxselect" || command == "sfxsnap" || command == "sfxwrong") {
    requireTokens(tokens, 2);
    SmartPtr<SoundSample> sample(new SoundSample(getString(tokens, 1, true).getChars()));
    (command == "sfxselect" ? m_pSfxSelect : command == "sfxsnap" ? m_pSfxSnap : m_pSfxWrong) = sample;
    return true;
  }
  return PuzzleMode::processLine(context, tokens, reader);
}

bool PuzzlePipes::onMouseButtonDown(int button, int x, int y) {
  QTRACE();
  // A second press while a piece is held is swallowed, so the held piece can't be exchanged for
  // another.
  if (button != 1 || m_pSpriteDragger->getDraggable() || m_bEnded) return true;
  m_pSpriteDragger->onMouseButtonDown(button, x, y);
  // Null when the press hit no piece. Otherwise all its joins are undone, so the neighbours'
  // connectors are free again when it is dropped, even at the same place.
  Pipe* picked = dynamic_cast<Pipe*>(m_pSpriteDragger->getDraggable().get());
  if (picked)
    for (int i = 0; i < picked->m_lConnectionPoints.size(); ++i) unjoin(picked->m_lConnectionPoints[i].get());
  return true;
}

bool PuzzlePipes::onMouseMove(int x, int y) {
  QTRACE();
  if (m_bEnded || !m_pSpriteDragger->isDragging()) return false;
  m_pSpriteDragger->onMouseMove(x, y);
  return true;
}

bool PuzzlePipes::onMouseButtonUp(int button, int x, int y) {
  QTRACE();
  if (passEndDisplayClick(button, x, y)) return true;
  if (m_bEnded) return false;
  if (m_pSpriteDragger->isDragging()) m_pSpriteDragger->onMouseButtonUp(button, x, y);
  return true;
}

void PuzzlePipes::onCallback(int id, intptr_t value) {
  QTRACE();
  if (id != SpriteDragger::CB_SD_DROP) {
    PuzzleMode::onCallback(id, 0);
    return;
  }
  (void)value;
  // The order matters: joining may move the piece and sets the flags that the looks depend on, and
  // isSolved tests the image that updatePipeLooks has chosen.
  connectDroppedPipe();
  updatePipeLooks();
  if (isSolved()) onCallback(ID_SOLVED, 0);
}

bool PuzzlePipes::facing(int a, int b) {
  return (a == ConnectionPoint::LEFT && b == ConnectionPoint::RIGHT) ||
         (a == ConnectionPoint::RIGHT && b == ConnectionPoint::LEFT) ||
         (a == ConnectionPoint::UP && b == ConnectionPoint::DOWN) ||
         (a == ConnectionPoint::DOWN && b == ConnectionPoint::UP);
}

Point PuzzlePipes::connectionPointPosition(Pipe* pipe, ConnectionPoint* point) {
  const Point at = pipe->getSprite()->getPosition();
  return Point(static_cast<float>(whole(at.x)) + point->ptPosition.x,
               static_cast<float>(whole(at.y)) + point->ptPosition.y);
}

bool PuzzlePipes::tryConnect(Pipe* pipe, int j, Pipe* owner, SmartPtr<ConnectionPoint> other) {
  SmartPtr<ConnectionPoint> c = pipe->m_lConnectionPoints[j];
  // Opposite directions are required: a connector pointing right joins one pointing left. A
  // connector that is already joined is refused below.
  if (!other || !facing(other->nDirection, c->nDirection)) return false;
  if (other->bConnected) return false;
  const Point target = owner ? connectionPointPosition(owner, other.get()) : other->ptPosition;
  const Point here = connectionPointPosition(pipe, c.get());
  const float dx = target.x - here.x, dy = target.y - here.y;
  // The limit itself does not join: a gap of 6 by 8 gives 36 + 64 = 100 and fails, while 6 by 7
  // gives 85 and joins.
  if (!(dx * dx + dy * dy < SNAP_DISTANCE_SQUARED)) return false;
  // Another piece must already have a join of its own, so two loose pieces never join each other.
  // Any join counts, even one that no longer leads to a fixed connector. Fixed connectors skip
  // this test.
  if (owner) {
    bool anyJoined = false;
    for (int i = 0; i < owner->m_lConnectionPoints.size(); ++i)
      if (owner->m_lConnectionPoints[i]->bConnected) anyJoined = true;
    if (!anyJoined) return false;
  }
  c->bConnected = true;
  other->bConnected = true;
  // Puts the connector exactly on its target: for a target at (300, 200) and an offset of (40, 0)
  // the sprite goes to (260, 200). Later connectors of the piece are measured from this new place.
  pipe->getSprite()->setPosition(target - c->ptPosition);
  c->pPartner = other;
  other->pPartner = c;
  return true;
}

void PuzzlePipes::connectDroppedPipe() {
  QTRACE();
  Pipe* dropped = dynamic_cast<Pipe*>(m_pSpriteDragger->getDraggable().get());
  // Nothing to join when the dragger holds no Pipe.
  if (!dropped) return;
  bool joined = false;
  const int count = dropped->m_lConnectionPoints.size();
  // Goes through all pairs without stopping at the first join, because one piece can close a gap
  // between two neighbours. Pieces are tried before the fixed connectors.
  for (int p = 0; p < m_lPipes.size(); ++p) {
    Pipe* other = m_lPipes[p].get();
    if (other == dropped) continue;
    for (int k = 0; k < other->m_lConnectionPoints.size(); ++k)
      for (int j = 0; j < count; ++j)
        if (tryConnect(dropped, j, other, other->m_lConnectionPoints[k])) joined = true;
  }
  for (int j = 0; j < count; ++j) {
    if (tryConnect(dropped, j, nullptr, m_pStartPoint)) joined = true;
    if (tryConnect(dropped, j, nullptr, m_pEndPoint)) joined = true;
  }
  // One sound for the drop, however many connectors joined.
  if (joined) m_pSfxSnap->play();
}

// Both edges of the overlap are included, so columns 0 to 19 and rows 0 to 9 make exactly 200
// pixels. A smaller overlap can never reach COVER_PIXELS. Counting stops as soon as the limit is
// met.
bool PuzzlePipes::coversObstacle(const SmartPtr<Sprite>& sprite, const Rect& overlap) {
  SmartPtr<Image> image = sprite->getImage();
  int opaque = 0;
  for (int y = overlap.top; y <= overlap.bottom; ++y)
    for (int x = overlap.left; x <= overlap.right; ++x) {
      const Point local = sprite->screenToLocal(Point(static_cast<float>(x), static_cast<float>(y)));
      if (!image->isTransparentAt(local, 0) && ++opaque >= COVER_PIXELS) return true;
    }
  return false;
}

// Recomputes every piece, not just the dropped one, since moving one piece can free or disturb
// others.
void PuzzlePipes::updatePipeLooks() {
  QTRACE();
  bool wrongDue = false;
  for (int p = 0; p < m_lPipes.size(); ++p) {
    Pipe* pipe = m_lPipes[p].get();
    SmartPtr<Sprite> s = pipe->getSprite();
    const Rect bounds = s->getBounds();
    // The whole bounding box has to lie inside the area. This excuses the piece from collisions
    // with other pieces, but not from obstacles.
    const bool sheltered = m_rcNoCollisionArea.contains(bounds.left, bounds.top) &&
                           m_rcNoCollisionArea.contains(bounds.right, bounds.bottom);
    bool ok = true;
    bool anyJoined = false;
    for (int i = 0; i < pipe->m_lConnectionPoints.size(); ++i)
      if (pipe->m_lConnectionPoints[i]->bConnected) anyJoined = true;
    for (int q = 0; q < m_lPipes.size() && ok; ++q) {
      Pipe* other = m_lPipes[q].get();
      if (other == pipe) continue;
      bool joinedTo = false;
      for (int i = 0; i < pipe->m_lConnectionPoints.size(); ++i) {
        ConnectionPoint* c = pipe->m_lConnectionPoints[i].get();
        // Joined pieces touch by design, so their overlap is not held against them. A fixed
        // connector has a null owner and never matches here.
        if (c->bConnected && c->pPartner && c->pPartner->pOwner == other) joinedTo = true;
      }
      if (joinedTo) continue;
      if (s->collidesWith(other->getSprite(), COLLISION_ALPHA, COLLISION_CELL) && !sheltered) ok = false;
    }
    for (int o = 0; o < m_lObstacles.size() && ok; ++o) {
      const Rect overlap = m_lObstacles[o].intersect(bounds);
      if (!(overlap == Rect()) && coversObstacle(s, overlap)) ok = false;
    }
    SmartPtr<Image> look = pipe->m_pImage;
    // The highlight needs both a join and a clear place; otherwise the normal image comes back.
    if (ok && anyJoined && pipe->m_pHighlightImage) look = pipe->m_pHighlightImage;
    if (s->getImage().get() != look.get()) {
      // Running effects are brought to their end and dropped before the image changes, so none
      // carries over to the new look.
      s->finishControllers();
      s->clearControllers();
      s->setTint(kWhite);
      s->setImage(look);
    }
    if (ok) {
      if (s->getControllerCount() == 1) s->removeController(s->getController(0));
      s->setTint(kWhite);
    } else if (s->getControllerCount() == 0 && !(s->getTint() == kWrong)) {
      // Only a piece not yet tinted gets here, so one that stays wrong over several drops does not
      // sound again.
      s->setTint(kWrong);
      wrongDue = true;
    }
  }
  if (wrongDue) m_pSfxWrong->play();
}

// Every connector of every piece must be joined, so a piece left unused on the board also keeps
// the puzzle open.
bool PuzzlePipes::isSolved() {
  QTRACE();
  for (int p = 0; p < m_lPipes.size(); ++p)
    for (int i = 0; i < m_lPipes[p]->m_lConnectionPoints.size(); ++i)
      if (!m_lPipes[p]->m_lConnectionPoints[i]->bConnected) return false;
  for (int p = 0; p < m_lPipes.size(); ++p) {
    SmartPtr<Sprite> s = m_lPipes[p]->getSprite();
    SmartPtr<Image> image = s->getImage();
    for (int o = 0; o < m_lObstacles.size(); ++o) {
      const Rect r = m_lObstacles[o].intersect(s->getBounds());
      // No overlap: nothing to test (its corners would be taken as points).
      if (r == Rect()) continue;
      // Only the four corners of the overlap are sampled here, without the pixel count of
      // coversObstacle. One corner on an opaque pixel is enough to refuse.
      const Point corners[] = {Point(static_cast<float>(r.left), static_cast<float>(r.top)),
                               Point(static_cast<float>(r.right), static_cast<float>(r.top)),
                               Point(static_cast<float>(r.left), static_cast<float>(r.bottom)),
                               Point(static_cast<float>(r.right), static_cast<float>(r.bottom))};
      for (const Point& corner : corners)
        if (!image->isTransparentAt(s->screenToLocal(corner), 0)) return false;
    }
  }
  return m_pStartPoint && m_pEndPoint && m_pStartPoint->bConnected && m_pEndPoint->bConnected;
}
