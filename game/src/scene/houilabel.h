// KLHOUILabel: one entry of a scene's task list. A text area with a bullet
// beside it and a strike line over it; it knows its name, text, optional
// plural format and count, and its state (0 open, 1 being struck, 2 done).
#pragma once

#include "anim/particle.h"
#include "core/color.h"
#include "core/point.h"
#include "graphics/sprite.h"
#include "qel2/list.h"
#include "qel2/objectstreamer.h"
#include "qel2/refcount.h"
#include "qel2/str.h"
#include "ui/textarea.h"

class KLLabelManager;

class KLHOUILabel : public Qel::RefCountedObject {
 public:
  static constexpr int STATE_OPEN = 0;
  static constexpr int STATE_FOUND = 1;
  static constexpr int STATE_DONE = 2;

  KLHOUILabel();
  ~KLHOUILabel() override;

  virtual void create(int width, int height);
  virtual void createStrikeSprites();
  virtual void setColor(Color color, bool instant);
  virtual void setPulse(int mode);
  virtual void refreshText();
  virtual void setManager(KLLabelManager* manager);
  virtual KLLabelManager* getManager();
  virtual void setFound();
  virtual void playFoundEffect();
  virtual void strikeOut();
  virtual void centerText();
  virtual void persistTo(Qel::ObjectStreamer& streamer);
  virtual void persistFrom(Qel::ObjectStreamer& streamer);

  Qel::SmartPtr<ParticleEmitter> setupEmitter();
  void decrementLabel();
  void scratch();

  const Qel::String& getName() const { return m_sName; }
  void setName(const Qel::String& name) { m_sName = name; }
  int getState() const { return m_nState; }
  void setState(int state) { m_nState = state; }
  const Qel::String& getText() const { return m_sText; }
  void setText(const Qel::String& text) { m_sText = text; }
  const Qel::String& getEffect() const { return m_sEffect; }
  void setEffect(const Qel::String& effect) { m_sEffect = effect; }
  const Qel::String& getPluralFormat() const { return m_sPluralFormat; }
  void setPluralFormat(const Qel::String& format) { m_sPluralFormat = format; }
  int getCount() const { return m_nCount; }
  void setCount(int count) { m_nCount = count; }
  Qel::SmartPtr<TextArea> getTextArea() const { return m_pTextArea; }
  Qel::SmartPtr<Sprite> getBullet() const { return m_pBullet; }
  const Qel::List<Qel::SmartPtr<Sprite>>& getStrikes() const { return m_lStrikes; }
  const Point& getPosition() const { return m_ptPosition; }
  // Where the drawn text lies with the label at p: its left end on the
  // screen and its width. A strike line spans that and no more.
  float textLeft(const Point& p);
  int textWidth();
  // The found effect's largest scale that keeps the text clear of its bullet.
  float foundPeakScale();
  // The strike line's offset below the label's centre.
  int strikeOffset();
  // Strike sprite k's place with the label at p.
  Point strikePoint(const Point& p, int k);
  void setPosition(const Point& p) { m_ptPosition = p; }
  Color getColor() const { return m_cColor; }
  void setFontStyle(const Qel::String& style) { m_sFontStyle = style; }
  const Qel::String& getBulletImage() const { return m_sBulletImage; }
  void setBulletImage(const Qel::String& name) { m_sBulletImage = name; }
  const Qel::String& getStrikeImage() const { return m_sStrikeImage; }
  void setStrikeImage(const Qel::String& name) { m_sStrikeImage = name; }
  int getLayer() const { return m_nLayer; }
  void setLayer(int layer) { m_nLayer = layer; }
  void setColorValue(Color color) { m_cColor = color; }
  Qel::SmartPtr<ParticleEmitter> getFoundEmitter() const { return m_pFoundEmitter; }
  Qel::SmartPtr<ParticleEmitter> getFinalItemEmitter() const { return m_pFinalItemEmitter; }
  void setFinalItemEmitter(Qel::SmartPtr<ParticleEmitter> emitter) { m_pFinalItemEmitter = emitter; }
  // Hands the emitter's live particles to the owner mode and takes it out
  // of the mode's update targets; the field is cleared.
  void releaseFoundEmitter();
  void releaseFinalItemEmitter();

 private:
  // The mode the label's sprites stand in, null before they are added.
  GameMode* ownerMode() const;
  void centreInsPoint();
  int widestWithItsDigits();
  static void releaseEmitter(GameMode* mode, Qel::SmartPtr<ParticleEmitter>& emitter);

  Qel::SmartPtr<ParticleEmitter> m_pFoundEmitter;
  Qel::SmartPtr<ParticleEmitter> m_pFinalItemEmitter;
  Qel::String m_sName;
  int m_nState;
  Qel::String m_sText;
  Qel::String m_sEffect;
  Qel::String m_sPluralFormat;
  int m_nCount;
  Qel::SmartPtr<TextArea> m_pTextArea;
  Point m_ptPosition;
  Color m_cColor;
  Qel::String m_sFontStyle;
  Qel::String m_sBulletImage;
  Qel::String m_sStrikeImage;
  int m_nLayer;
  Qel::SmartPtr<Sprite> m_pBullet;
  Qel::List<Qel::SmartPtr<Sprite>> m_lStrikes;
  int m_nPulse;
  bool m_bTextCentred;
  int m_nWidestText;  // widest text shown since create, in pixels
  KLLabelManager* m_pManager;  // not owned
};
