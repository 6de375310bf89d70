// GraphWalking: nodes joined by arcs, walked through in one go. The first
// click picks any start; each further click must take an unvisited node
// joined to the walker's node. A node the walker leaves is removed and its
// arcs close. A dead end flashes the arcs and resets the drawing.
#pragma once

#include <qel2/hash.h>
#include <qel2/list.h>
#include <qel2/str.h>

#include "anim/animsprite.h"
#include "classic/puzzlemode.h"

struct PGWArc;

// One node of the drawing.
struct PGWNode {
  static constexpr int UNVISITED = 1;
  static constexpr int VISITED = 2;
  static constexpr int CURRENT = 3;

  Qel::String sName;
  Qel::List<PGWArc*> lArcs;
  int nState = UNVISITED;
  Qel::SmartPtr<Sprite> pSprite;
  Qel::SmartPtr<Sprite> pRemovedSprite;
  // Reachable, normal, removed.
  Qel::SmartPtr<Image> pImages[3];
};

struct PGWArc {
  PGWNode* pFrom = nullptr;
  PGWNode* pTo = nullptr;
  Qel::SmartPtr<Sprite> pSprite;
};

class PGWCtx : public PuzzleModeContext {};

class PuzzleGraphWalking : public PuzzleMode {
 public:
  static constexpr const char* TYPE_NAME = "GraphWalking";
  static constexpr int ARC_LAYER = 10;
  static constexpr int REMOVED_LAYER = 11;
  static constexpr int NODE_LAYER = 12;
  static constexpr int END_LAYER = 13;
  // Arc images.
  static constexpr int ARC_OPEN = 0;
  static constexpr int ARC_IDLE = 1;
  static constexpr int ARC_CLOSED = 2;
  static constexpr int ARC_WRONG = 3;

  explicit PuzzleGraphWalking(const Qel::List<Qel::String>& args);
  ~PuzzleGraphWalking() override;

  static SuspendableMode* create(const Qel::List<Qel::String>& args);

  virtual bool isWalkComplete();
  virtual void updateReachable(bool initial);

  void onBeginMode() override;
  bool onMouseMove(int x, int y) override;
  bool onMouseButtonDown(int button, int x, int y) override;
  // The keywords this kind reads besides the shared ones.
  static Qel::List<Qel::String> getKeywords();
  bool processLine(ScriptReaderContext* context, Qel::List<Qel::String>& tokens,
                   Qel::TokenFileReader* reader) override;

  const Qel::List<PGWNode*>& getNodes() const { return m_lNodes; }
  const Qel::List<PGWArc*>& getArcs() const { return m_lArcs; }
  const Qel::List<PGWNode*>& getReachableNodes() const { return m_lReachableNodes; }
  PGWNode* getCurrentNode() const { return m_pCurrentNode; }
  Qel::SmartPtr<Image> getArcImage(int i) const { return m_pArcImages[i]; }
  Qel::SmartPtr<Sprite> getEndSprite() const { return m_pEndSprite; }
  Qel::SmartPtr<AnimSprite> getEndAnimation() const { return m_pEndAnimation; }

 private:
  // The first reachable node whose canvas holds the point, else null.
  PGWNode* reachableAt(int x, int y);
  PGWNode* nodeNamed(const Qel::String& name, const char* role);
  void layOutArc(PGWArc* arc);
  static void centre(const Qel::SmartPtr<Image>& image);

  Qel::String m_sScriptName;
  Qel::List<PGWArc*> m_lArcs;
  Qel::Hash<Qel::String, PGWNode*> m_hNodes;
  Qel::List<PGWNode*> m_lNodes;
  Qel::List<PGWNode*> m_lReachableNodes;
  Qel::SmartPtr<Image> m_pNodeImages[3];
  Qel::SmartPtr<Image> m_pArcImages[4];
  Qel::SmartPtr<Sprite> m_pEndSprite;
  Qel::SmartPtr<AnimSprite> m_pEndAnimation;
  PGWNode* m_pCurrentNode = nullptr;
  PGWNode* m_pHoveredNode = nullptr;
  Point m_ptRemovedNodeOffset;
  Qel::SmartPtr<SoundSample> m_pSfxOverNode;
  Qel::SmartPtr<SoundSample> m_pSfxSelect;
  Qel::SmartPtr<SoundSample> m_pSfxWrong;
  Qel::SmartPtr<SoundSample> m_pSfxEnd;
};
