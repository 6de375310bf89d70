// NewsPropagation: a network of nodes with one-way links. The player spends
// a number of selections on nodes, which become sources; the news goes from
// each source one step along its links. Solved when every node that must
// hear it is a source or reached and no node that must not hear it is.
#pragma once

#include <qel2/hash.h>
#include <qel2/list.h>
#include <qel2/str.h>

#include "classic/puzzlemode.h"

// One node of the network.
struct NewsNode {
  Qel::SmartPtr<Sprite> pSprite;
  Qel::SmartPtr<Sprite> pReachedSprite;
  Qel::SmartPtr<Sprite> pSelectedSprite;
  Point ptPosition;
  Qel::SmartPtr<Sprite> pSelectedToken;
  Qel::SmartPtr<Sprite> pReachedToken;
  Qel::String sName;
  Qel::List<Qel::String> lLinks;
  bool bPrimary = true;
  bool bSelected = false;
  bool bReached = false;
  bool bIncluded = true;
  // The label of the Name line, null without one.
  Qel::SmartPtr<Label> pLabel;
};

class NewsLoadContext : public ScriptReaderContext {
 public:
  // The node of the latest Node line.
  NewsNode* pNode = nullptr;
};

class PuzzleNews : public PuzzleMode {
 public:
  static constexpr const char* TYPE_NAME = "NewsPropagation";
  static constexpr int NODE_LAYER = 100;
  static constexpr int TOKEN_LAYER = 101;
  static constexpr int LABEL_LAYER = 102;
  static constexpr int PANEL_LAYER = 10070;
  static constexpr int SELECTION_TOKEN_LAYER = 10071;
  // The box the label's font is fitted to.
  static constexpr int LABEL_WIDTH = 140;
  static constexpr int LABEL_HEIGHT = 50;

  explicit PuzzleNews(const Qel::List<Qel::String>& args);
  ~PuzzleNews() override;

  static SuspendableMode* create(const Qel::List<Qel::String>& args);

  virtual void refreshSelectionTokens();

  void onBeginMode() override;
  // A click toggles the primary node under the pointer; always handled.
  bool onMouseButtonUp(int button, int x, int y) override;
  // The keywords this kind reads besides the shared ones.
  static Qel::List<Qel::String> getKeywords();
  bool processLine(ScriptReaderContext* context, Qel::List<Qel::String>& tokens,
                   Qel::TokenFileReader* reader) override;

  void spreadNews();
  bool isNewsComplete();

  // The nodes in table order.
  Qel::List<NewsNode*> getNodes() const { return m_hNodes.getValues(); }
  NewsNode* getNode(const char* name) { return m_hNodes.get(Qel::String(name)); }
  int getSelectionsLeft() const { return m_nSelectionsLeft; }
  int getSelectionTokenSpacing() const { return m_nSelectionTokenSpacing; }
  Qel::SmartPtr<Sprite> getSelectionsPanel() const { return m_pSelectionsPanel; }
  const Qel::List<Qel::SmartPtr<Sprite>>& getSelectionTokens() const { return m_lSelectionTokens; }

 private:
  void show(const Qel::SmartPtr<Sprite>& sprite, bool on);
  static void showToken(const Qel::SmartPtr<Sprite>& token, bool on);
  void makeLabel(NewsNode* node, const Qel::List<Qel::String>& tokens);

  Qel::String m_sScriptName;
  Qel::Hash<Qel::String, NewsNode*> m_hNodes;
  int m_nSelectionsLeft = 0;
  Qel::SmartPtr<Sprite> m_pSelectionsPanel;
  Qel::String m_sSelectionTokenImage;
  Point m_ptSelectionTokenOrigin;
  Qel::List<Qel::SmartPtr<Sprite>> m_lSelectionTokens;
  int m_nSelectionTokenSpacing = 30;
  // Every node, in script order, for the clean-up.
  Qel::List<NewsNode*> m_lOwnedNodes;
  bool m_bSelectionsGiven = false;
};
