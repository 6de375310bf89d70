// Animation: named sequences of frames that share images. A sequence has its
// own speed, loop setting and loop pause; a frame shows one image for a whole
// number of frame periods. Animation, sequence and frame carry string
// properties; a frame inherits those of its sequence, a sequence those of its
// animation.
#pragma once

#include <cstdint>

#include "graphics/image.h"
#include "qel2/hash.h"
#include "qel2/list.h"
#include "qel2/refcount.h"
#include "qel2/str.h"

class PropHolder : public Qel::RefCountedObject {
 public:
  PropHolder();
  ~PropHolder() override;

  // Not counted: a child never keeps its parent alive.
  void setParent(PropHolder* parent) { m_pParent = parent; }
  PropHolder* getParent() const { return m_pParent; }
  // Own table first, then up the parent chain.
  bool hasProp(const char* name) const;
  // "" when no holder up the chain has the name.
  Qel::String getProp(const char* name) const;
  void setProp(const char* name, const char* value);
  bool hasOwnProp(const char* name) const;
  // Own names in the table's key order.
  Qel::List<Qel::String> getPropNames() const;

 private:
  PropHolder* m_pParent = nullptr;
  Qel::Hash<Qel::String, Qel::String> m_props;
};

class FrameData : public PropHolder {
 public:
  explicit FrameData(Qel::SmartPtr<Image> image);
  ~FrameData() override;

  Qel::SmartPtr<Image> image;
  int32_t repeat = 1;
};

class Sequence : public PropHolder {
 public:
  Sequence(float fps, bool loop, float loopWaitMin, float loopWaitMax);
  ~Sequence() override;

  float fps;
  bool loop;
  float loopWaitMin;
  float loopWaitMax;  // 0: no pause
  Qel::List<Qel::SmartPtr<FrameData>> frames;
};

class Animation : public PropHolder {
 public:
  // fps 0 takes the application's frame rate.
  explicit Animation(float fps);
  ~Animation() override;

  Qel::String getName() const { return m_sName; }
  void setName(const char* name) { m_sName = name; }
  float getFps() const { return m_fFps; }
  void setFps(float fps) { m_fFps = fps; }

  // The stored default, else the first sequence name of the table, which
  // is then remembered.
  Qel::String getDefaultSequence();
  void setDefaultSequence(const char* name) { m_sDefaultSequence = name; }

  bool hasSequence(const char* seq) const;
  // A missing name raises the table's "Hash key not found" error.
  Qel::SmartPtr<Sequence> getSequence(const char* seq) const;
  Qel::List<Qel::String> getSequenceNames() const;
  // A new sequence (fps 0: the animation's fps), replacing one of that name.
  void addSequence(const char* name, bool loop, float fps, float loopWaitMin, float loopWaitMax);
  // The sequence under a further name; a name in use raises
  // FatalErrorException "<animation> already has seq <name>".
  void addSequence(const char* name, Qel::SmartPtr<Sequence> seq);
  float getSequenceFps(const char* seq) const;
  void setSequenceFps(const char* seq, float fps);
  bool getSequenceLoop(const char* seq) const;
  void setSequenceLoop(const char* seq, bool loop);
  void getSequenceLoopRandomWait(const char* seq, float* min, float* max) const;
  Qel::SmartPtr<PropHolder> getSequenceProps(const char* seq) const;
  Qel::SmartPtr<PropHolder> getPropHolder() { return Qel::SmartPtr<PropHolder>(this); }

  // 0 for a missing sequence.
  int getFrameCount(const char* seq) const;
  bool hasFrame(const char* seq, int index) const;
  // Makes the sequence when it is missing; returns the new frame's index.
  int addFrame(const char* seq, Qel::SmartPtr<Image> image, int repeat);
  Qel::SmartPtr<FrameData> getFrame(const char* seq, int index) const;
  Qel::SmartPtr<Image> getFrameImage(const char* seq, int index) const;
  int getFrameRepeat(const char* seq, int index) const;
  bool hasFrameProp(const char* seq, int index, const char* name) const;
  Qel::String getFrameProp(const char* seq, int index, const char* name) const;
  // A negative index addresses the sequence itself.
  void setFrameProp(const char* seq, int index, const char* name, const char* value);

  // Every distinct frame image once, in order of first appearance.
  Qel::List<Qel::SmartPtr<Image>> getImages() const;
  bool isEmpty() const { return m_sequences.isEmpty(); }

 private:
  Qel::String m_sDefaultSequence;
  Qel::String m_sName;
  float m_fFps;
  Qel::Hash<Qel::String, Qel::SmartPtr<Sequence>> m_sequences;
};
