/*
 * Holds animations as named sequences of image frames, each level carrying string properties. A
 * property lookup starts at one holder and climbs its parents, so a frame falls back to its
 * sequence, and that to the animation when linked to it. Adding a frame creates its sequence if
 * the name is new. The per-sequence and per-frame accessors fetch the shared object by name and
 * index and work on it directly, so a change is seen by everyone holding that object.
 */
#include "anim/animation.h"

#include "core/gameapp.h"
#include "qel2/error.h"
#include "qel2/trace.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

namespace {
// The frame loop's rate when no application is running.
constexpr int kDefaultFrameRate = 60;
}  // namespace

// --- PropHolder ---

PropHolder::PropHolder() : m_props(97) {}

PropHolder::~PropHolder() {}

// True if this holder or an ancestor has the key; a property set to an empty string still counts.
bool PropHolder::hasProp(const char* name) const {
  QTRACE();
  String key(name);
  for (const PropHolder* h = this; h; h = h->m_pParent)
    if (h->m_props.hasKey(key)) return true;
  return false;
}

// The nearest holder wins. A missing property gives an empty string, just like one set to empty;
// hasProp tells them apart.
String PropHolder::getProp(const char* name) const {
  QTRACE();
  String key(name);
  for (const PropHolder* h = this; h; h = h->m_pParent)
    if (h->m_props.hasKey(key)) return h->m_props.get(key);
  return String();
}

// Writes to this holder only: it hides an ancestor's value of the same name and leaves the
// ancestor unchanged.
void PropHolder::setProp(const char* name, const char* value) {
  QTRACE();
  m_props.set(String(name), String(value));
}

bool PropHolder::hasOwnProp(const char* name) const { return m_props.hasKey(String(name)); }

// Own names only; inherited properties are not listed.
List<String> PropHolder::getPropNames() const { return m_props.getKeys(); }

// --- FrameData and Sequence ---

FrameData::FrameData(SmartPtr<Image> image) : image(image) {}

FrameData::~FrameData() {}

Sequence::Sequence(float fps, bool loop, float loopWaitMin, float loopWaitMax)
    : fps(fps), loop(loop), loopWaitMin(loopWaitMin), loopWaitMax(loopWaitMax) {}

Sequence::~Sequence() {}

// --- Animation ---

Animation::Animation(float fps) : m_fFps(fps), m_sequences(97) {
  // A rate of 0 means the application's frame rate, read once here; a later change of that rate
  // does not reach this animation.
  if (fps == 0.0f) {
    GameApp* app = GameApp::getInstance();
    m_fFps = static_cast<float>(app ? app->getFrameRate() : kDefaultFrameRate);
  }
}

Animation::~Animation() {}

String Animation::getDefaultSequence() {
  QTRACE();
  // An empty name means not chosen yet. The first key is then kept, so sequences added later do
  // not change the default. At least one sequence must exist.
  if (m_sDefaultSequence.length() == 0) m_sDefaultSequence = getSequenceNames().get(0);
  return m_sDefaultSequence;
}

bool Animation::hasSequence(const char* seq) const { return m_sequences.hasKey(String(seq)); }

SmartPtr<Sequence> Animation::getSequence(const char* seq) const {
  QTRACE();
  return m_sequences.get(String(seq));
}

List<String> Animation::getSequenceNames() const { return m_sequences.getKeys(); }

// An fps of 0 takes the animation's own rate. Setting the parent lets the sequence and its frames
// inherit the animation's properties.
void Animation::addSequence(const char* name, bool loop, float fps, float loopWaitMin, float loopWaitMax) {
  QTRACE();
  SmartPtr<Sequence> seq(new Sequence(fps == 0.0f ? m_fFps : fps, loop, loopWaitMin, loopWaitMax));
  seq->setParent(this);
  m_sequences.set(String(name), seq);
}

// Throws if the name is taken. The sequence's parent stays as the caller set it, so it inherits
// from this animation only if already linked.
void Animation::addSequence(const char* name, SmartPtr<Sequence> seq) {
  QTRACE();
  String key(name);
  if (m_sequences.hasKey(key))
    QTHROWF(Qel::FatalErrorException, "%s already has seq %s", m_sName.getChars(), key.getChars());
  m_sequences.set(key, seq);
}

float Animation::getSequenceFps(const char* seq) const { return getSequence(seq)->fps; }

void Animation::setSequenceFps(const char* seq, float fps) { getSequence(seq)->fps = fps; }

bool Animation::getSequenceLoop(const char* seq) const { return getSequence(seq)->loop; }

void Animation::setSequenceLoop(const char* seq, bool loop) { getSequence(seq)->loop = loop; }

// Writes through both pointers unconditionally, so neither may be null.
void Animation::getSequenceLoopRandomWait(const char* seq, float* min, float* max) const {
  SmartPtr<Sequence> s = getSequence(seq);
  *min = s->loopWaitMin;
  *max = s->loopWaitMax;
}

// Returns the sequence itself, not a copy: setting a property on the result changes what its
// frames inherit.
SmartPtr<PropHolder> Animation::getSequenceProps(const char* seq) const { return getSequence(seq); }

int Animation::getFrameCount(const char* seq) const {
  String key(seq);
  // An unknown name counts as zero frames, which also lets hasFrame answer false for it.
  if (!m_sequences.hasKey(key)) return 0;
  return m_sequences.get(key)->frames.size();
}

bool Animation::hasFrame(const char* seq, int index) const { return index >= 0 && index < getFrameCount(seq); }

int Animation::addFrame(const char* seq, SmartPtr<Image> image, int repeat) {
  QTRACE();
  String key(seq);
  // A sequence made on demand does not loop and runs at the animation's rate; call addSequence
  // first for other settings.
  if (!m_sequences.hasKey(key)) addSequence(seq, false, m_fFps, 0.0f, 0.0f);
  SmartPtr<Sequence> s = m_sequences.get(key);
  SmartPtr<FrameData> frame(new FrameData(image));
  frame->repeat = repeat;
  frame->setParent(s.get());
  s->frames.add(frame);
  // The new frame's index: 0 for the first one added.
  return s->frames.size() - 1;
}

// Does no range check of its own; hasFrame tests a name and index beforehand.
SmartPtr<FrameData> Animation::getFrame(const char* seq, int index) const {
  QTRACE();
  return getSequence(seq)->frames.get(index);
}

SmartPtr<Image> Animation::getFrameImage(const char* seq, int index) const { return getFrame(seq, index)->image; }

int Animation::getFrameRepeat(const char* seq, int index) const { return getFrame(seq, index)->repeat; }

bool Animation::hasFrameProp(const char* seq, int index, const char* name) const {
  return getFrame(seq, index)->hasProp(name);
}

String Animation::getFrameProp(const char* seq, int index, const char* name) const {
  return getFrame(seq, index)->getProp(name);
}

void Animation::setFrameProp(const char* seq, int index, const char* name, const char* value) {
  QTRACE();
  // A negative index addresses the sequence: setting "x" to "5" at -1 makes getFrameProp return
  // "5" for each of its frames without an "x" of its own.
  if (index < 0)
    getSequence(seq)->setProp(name, value);
  else
    getFrame(seq, index)->setProp(name, value);
}

// Lists each image once, at its first appearance: frames A, B, A, C give A, B, C. Sequences are
// visited in the order the hash returns them.
List<SmartPtr<Image>> Animation::getImages() const {
  QTRACE();
  List<SmartPtr<Image>> result;
  Qel::Hash<SmartPtr<Image>, bool> seen(97);
  List<SmartPtr<Sequence>> sequences = m_sequences.getValues();
  for (int s = 0; s < sequences.size(); ++s) {
    const List<SmartPtr<FrameData>>& frames = sequences[s]->frames;
    for (int f = 0; f < frames.size(); ++f) {
      const SmartPtr<Image>& image = frames[f]->image;
      if (seen.hasKey(image)) continue;
      seen.set(image, true);
      result.add(image);
    }
  }
  return result;
}
