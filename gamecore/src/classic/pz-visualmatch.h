// VisualMatch: keywords hidden on a few linked pages. A click finds every
// keyword whose picture lies under it and follows a link; the keyword's
// entry in the list pulses and fades. Solved when every keyword is found.
#pragma once

#include <qel2/list.h>
#include <qel2/str.h>

#include "classic/puzzlemode.h"

// One link of a page.
struct VWSLink {
  // Position of the opened page, in script order.
  int nTarget = 0;
  // Screen coordinates; the offset is not applied.
  Rect rcRect;
  // "" for a rectangle-only link.
  Qel::String sImage;
  // Drawn instead of sImage while the target is the page shown.
  Qel::String sCurrentImage;
};

// One page.
struct VisualMatch {
  ~VisualMatch();

  int nNumber = 0;
  Qel::List<Qel::SmartPtr<Sprite>> lNormalSprites;
  Qel::List<Qel::SmartPtr<Sprite>> lHighlightedSprites;
  Qel::List<bool> lFound;
  Qel::List<Qel::String> lKeywords;
  Qel::String sBackImage;
  Qel::String sFrontImage;
  bool bHasUrlImage = false;
  Qel::String sUrlImage;
  int nUrlX = 0;
  int nUrlY = 0;
  Qel::List<VWSLink*> lLinks;
};

class VisualMatchLoadCtx : public ScriptReaderContext {
 public:
  // The page of the latest visualwebsite line.
  VisualMatch* pVisualMatch = nullptr;
};

class PuzzleVisualMatch : public PuzzleMode {
 public:
  static constexpr const char* TYPE_NAME = "VisualMatch";
  static constexpr int ID_KEYWORD_FOUND = 510;
  static constexpr int BACK_LAYER = 10;
  static constexpr int FRONT_LAYER = 11;
  static constexpr int LIST_LAYER = 14;
  static constexpr int LINK_LAYER = 10071;
  static constexpr int KEYWORD_LAYER = 10072;
  static constexpr int FOUND_LIST_LAYER = 10172;

  PuzzleVisualMatch(const char* typeName, const Qel::List<Qel::String>& args);
  ~PuzzleVisualMatch() override;

  static SuspendableMode* create(const Qel::List<Qel::String>& args);

  virtual void createListSprites();
  void showPage();

  void onBeginMode() override;
  void onCallback(int id, intptr_t value) override;
  // Always handled; only the left button acts.
  bool onMouseButtonDown(int button, int x, int y) override;
  // The keywords this kind reads besides the shared ones.
  static Qel::List<Qel::String> getKeywords();
  bool processLine(ScriptReaderContext* context, Qel::List<Qel::String>& tokens,
                   Qel::TokenFileReader* reader) override;

  const Qel::List<VisualMatch*>& getPages() const { return m_lPages; }
  int getCurrentPage() const { return m_nCurrentPage; }
  int getRemaining() const { return m_nRemaining; }
  const Qel::List<Qel::SmartPtr<Sprite>>& getPageSprites() const { return m_lPageSprites; }
  const Qel::List<Qel::SmartPtr<Sprite>>& getListSprites() const { return m_lListSprites; }
  const Qel::String& getItemFoundSample() const { return m_sItemFoundSample; }

 private:
  Qel::String m_sScriptFile;
  Qel::String m_sItemFoundSample;
  Qel::List<VisualMatch*> m_lPages;
  int m_nCurrentPage = 0;
  Qel::List<Qel::SmartPtr<Sprite>> m_lPageSprites;
  int m_nRemaining = 0;
  Qel::List<Qel::SmartPtr<Sprite>> m_lListSprites;
};
