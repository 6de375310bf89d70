// KLLabelManager: a scene's task list. It owns the labels, lays them out in
// a grid inside a rectangle of the screen, shows those that fit, strikes
// them out, and saves and restores them with the scene state.
#pragma once

#include <cstdint>

#include "core/color.h"
#include "core/listeners.h"
#include "core/point.h"
#include "graphics/rect.h"
#include "hocore/hiddenobjectcore.h"
#include "platform/soundsample.h"
#include "qel2/hash.h"
#include "qel2/list.h"
#include "qel2/objectstreamer.h"
#include "qel2/str.h"
#include "scene/houilabel.h"

class KLLabelManager : public ICallbackTarget {
 public:
  // Callback ids of the labels' effects; the value is the label.
  static constexpr int CB_FINAL_ITEM_DONE = 0;
  static constexpr int CB_FOUND_EFFECT_DONE = 1;
  // Pixels between a bullet and its label's text.
  static constexpr float BULLET_GAP = 5.0f;

  KLLabelManager(HiddenObjectCore* owner, const char* style);
  ~KLLabelManager() override;
  KLLabelManager(const KLLabelManager&) = delete;
  KLLabelManager& operator=(const KLLabelManager&) = delete;

  void onCallback(int id, intptr_t value) override;
  virtual void setGroups(const Qel::List<Qel::SmartPtr<HOGroup>>& groups);
  virtual void createTaskline(const Qel::String& name, const Qel::String& text, const Qel::String& effect);
  virtual void createPluralTaskline(const Qel::String& name, const Qel::String& text,
                                    const Qel::String& pluralFormat, int count);
  virtual Qel::SmartPtr<KLHOUILabel> createLabel();
  virtual void setupLabel(Qel::SmartPtr<KLHOUILabel> label);
  virtual void createGroupLabels();
  // The other list's lines as it shows them, open or done, not shown yet.
  void copyLines(KLLabelManager& other);
  // One group's label, appended and not shown yet.
  Qel::SmartPtr<KLHOUILabel> createGroupLabel(Qel::SmartPtr<HOGroup> group);
  virtual void showLabels();
  virtual void removeLabel(Qel::SmartPtr<KLHOUILabel> label);
  virtual void setVisible(bool visible);
  // Takes the labels out of sight (while a close-up with a list of its own
  // is over the scene), or shows them again as they were.
  void setHidden(bool hidden);
  // Keeps each label whose text reaches below y (where the bag's bar is)
  // wholly out of sight, so that none is drawn cut; NO_FLOOR shows all.
  void setFloor(int y);
  static constexpr int NO_FLOOR = 1 << 30;
  virtual void refreshLabels(bool instant);
  virtual void layoutLabels(bool instant);
  virtual Qel::String getLabelText(Qel::SmartPtr<KLHOUILabel> label);
  virtual Qel::SmartPtr<HOGroup> findGroup(const Qel::String& name);
  virtual Qel::SmartPtr<KLHOUILabel> findLabel(const Qel::String& name);
  virtual Qel::List<Qel::SmartPtr<KLHOUILabel>> getLabels();
  virtual void scratchLabel(Qel::SmartPtr<KLHOUILabel> label);
  virtual void decrementTaskLabel(Qel::SmartPtr<KLHOUILabel> label);
  virtual bool isComplete();
  virtual void setColor(const Qel::String& name, Color color);
  virtual Color getColor(const Qel::String& name);
  virtual void setRect(const Rect& rect);
  virtual void setLayer(int layer);
  virtual void setGrid(int columns, int rows);
  virtual void setBulletOffset(const Point& offset);
  virtual void setBulletImage(const Qel::String& name);
  virtual void setStrikeImage(const Qel::String& name);
  virtual void persistTo(Qel::ObjectStreamer& streamer);
  virtual void persistFrom(Qel::ObjectStreamer& streamer);
  virtual bool fitsInRect(Qel::SmartPtr<KLHOUILabel> label);
  virtual void setLabelShown(Qel::SmartPtr<KLHOUILabel> label, bool shown, bool instant);
  virtual Point getLabelPosition(Qel::SmartPtr<KLHOUILabel> label);

  void insertTaskline(const Qel::String& name, const Qel::String& text, const Qel::String& effect);
  void insertPluralTaskline(const Qel::String& name, const Qel::String& text, const Qel::String& pluralFormat,
                            int count);
  void addLabel(Qel::SmartPtr<KLHOUILabel> label);
  void setKeepLabels(bool keep) { m_bKeepLabels = keep; }
  // A name no label has is a script error naming it.
  void scratchTask(const Qel::String& name);
  void decrementTask(const Qel::String& name);

  HiddenObjectCore* getOwner() const { return m_pOwner; }
  const Qel::List<Qel::SmartPtr<KLHOUILabel>>& getShownLabels() const { return m_lShownLabels; }
  const Rect& getRect() const { return m_rArea; }
  bool isVisible() const { return m_bVisible; }
  // Cell width and height of the grid.
  int cellWidth() const;
  int cellHeight() const;

 private:
  // The label of the list whose address is the callback value, else null.
  Qel::SmartPtr<KLHOUILabel> labelAt(intptr_t value);
  void checkGrid() const;
  // The strike line's height from the label's middle.
  int strikeOffset(Qel::SmartPtr<KLHOUILabel> label);
  // Where the bullet of the label at p goes: before its text, moved by the
  // bullet offset.
  Point bulletPoint(Qel::SmartPtr<KLHOUILabel> label, const Point& p);

  HiddenObjectCore* m_pOwner;  // not owned
  Qel::SmartPtr<SoundSample> m_pSound;
  Qel::List<Qel::SmartPtr<KLHOUILabel>> m_lLabels;
  Qel::List<Qel::SmartPtr<KLHOUILabel>> m_lShownLabels;
  Qel::List<Qel::SmartPtr<HOGroup>> m_lGroups;
  bool m_bVisible;
  bool m_bKeepLabels;
  Qel::Hash<Qel::String, Color> m_hColors;
  Qel::String m_sStyle;
  Qel::String m_sStrikeImage;
  Qel::String m_sBulletImage;
  Point m_ptBulletOffset;
  Rect m_rArea;
  Point m_ptGrid;
  int m_nLayer;
};
