/*
 * Turns the text script of an animation into an Animation object, and writes an Animation out as
 * script text with PNG images in a resource pack. The loader works on a queue of pending lines:
 * each line taken loses its comment, gets its parameters and defines filled in and is split into
 * tokens for the command dispatcher, while an include puts its own lines at the front of the same
 * queue. The current sequence and frame are shared state that decides what later commands apply
 * to. startAnimation must come first, then interpret until isFinished; load does both. The saver
 * is stepped likewise, with begin and then writeStep.
 */
#include "anim/animationrw.h"

#include <zlib.h>

#include <cmath>
#include <cstring>
#include <string>

#include "core/contentlimits.h"
#include "core/layout.h"
#include "platform/resourceservices.h"
#include "qel2/trace.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

namespace {

// The word as a number within [lo, hi], else the loader's error naming the
// command, the file and the line.
float boundedNumber(const String& word, float lo, float hi, const String& command, const String& file, int line) {
  // The finite test is needed beside the range test: a NaN compares false with both bounds and
  // would pass them. Both bounds are themselves allowed.
  float value = Qel::stringToFloat(word.getChars());
  if (!std::isfinite(value) || value < lo || value > hi)
    QTHROW(AnimationParserException,
           String::format("AnimationLoader : %s in %s, line %d : '%s' is not a number from %g to %g", command.getChars(),
                          file.getChars(), line, word.getChars(), static_cast<double>(lo), static_cast<double>(hi)));
  return value;
}

// A sequence speed: frames per second, or minus the sequence's length; too
// short a length is too fast.
float sequenceSpeed(const String& word, const String& command, const String& file, int line) {
  float fps = boundedNumber(word, -ContentLimits::MAX_SECONDS, ContentLimits::MAX_FPS, command, file, line);
  // If MAX_FPS were 100, the shortest length would be 0.01 seconds: -0.005 lies between that limit
  // and zero and is refused, -0.02 passes. The message skips the first character of the word, its
  // minus sign.
  if (fps < 0.0f && fps > -1.0f / ContentLimits::MAX_FPS)
    QTHROW(AnimationParserException,
           String::format("AnimationLoader : %s in %s, line %d : a sequence of %s seconds is shorter than %g",
                          command.getChars(), file.getChars(), line, word.getChars() + 1,
                          1.0 / static_cast<double>(ContentLimits::MAX_FPS)));
  return fps;
}


// Commands that end a step.
bool isHeavy(const String& command) {
  // After one of these, interpret returns to its caller whatever the count of light commands. The
  // multi-frame forms are missing here because each of their numbers runs as the plain command, so
  // an mload ends a step after each single load.
  static const char* const kHeavy[] = {"load",  "alias", "define", "include", "copyseq", "clone", "hflip",
                                       "vflip", "multiplyalpha", "blit", "rblit", "remap", nullptr};
  for (int i = 0; kHeavy[i]; ++i)
    if (command == kHeavy[i]) return true;
  return false;
}

// Token positions that receive the number of a multi-frame command; null
// for a word that is not one.
const List<int>* multiFramePositions(const String& command) {
  // Positions count the command word as token 0, so mclone numbers both image names, and minspos
  // the name that follows its two position words. The lists are static, so the returned pointer
  // stays valid.
  static const List<int> kImage(1);
  static const List<int> kTwo(1, 2);
  static const List<int> kInsPos(3);
  if (command == "mload" || command == "mhflip" || command == "mvflip" || command == "madd") return &kImage;
  if (command == "mclone" || command == "mblit") return &kTwo;
  if (command == "minspos") return &kInsPos;
  return nullptr;
}

// Number of operands of a condition operator; 0 for a plain value.
int operatorArity(const String& token) {
  if (token == "not") return 1;
  static const char* const kBinary[] = {"==", "!=", "and", "or", "<=", "<", ">=", ">", nullptr};
  for (int i = 0; kBinary[i]; ++i)
    if (token == kBinary[i]) return 2;
  return 0;
}

const char* boolText(bool b) { return b ? "true" : "false"; }

// Reached with a bad word through the operand of "not". The error carries no file or line;
// evalCondition catches it and adds them.
bool conditionValue(const String& value) {
  if (value == "true") return true;
  if (value == "false") return false;
  QTHROW(Qel::FatalErrorException, "Condition doesn't evaluate to bool");
}

// args must hold as many entries as operatorArity gives for op. Equality compares text, so 1 and
// 01 differ, while the order operators compare integers. "and" and "or" count any word but "true"
// as false, where "not" raises an error for a word that is neither true nor false.
String applyOperator(const String& op, const std::vector<String>& args) {
  if (op == "not") return boolText(!conditionValue(args[0]));
  const String& a = args[0];
  const String& b = args[1];
  if (op == "==") return boolText(a == b);
  if (op == "!=") return boolText(a != b);
  if (op == "and") return boolText(a == "true" && b == "true");
  if (op == "or") return boolText(a == "true" || b == "true");
  int x = Qel::stringToInt(a.getChars());
  int y = Qel::stringToInt(b.getChars());
  if (op == "<=") return boolText(x <= y);
  if (op == "<") return boolText(x < y);
  if (op == ">=") return boolText(x >= y);
  return boolText(x > y);
}

// The integer part of f x 255 as an 8-bit value (its low byte).
uint8_t alphaFactor(const String& text) {
  // 0.5 gives 127.5 and so 127; 1.5 gives 382 and wraps to 126; -0.5 gives -127 and wraps to 129.
  // The reduction is done on the double because converting an out-of-range double straight to an
  // 8-bit integer is undefined.
  double v = std::trunc(std::atof(text.getChars()) * 255.0);
  if (!std::isfinite(v)) return 0;
  double low = std::fmod(v, 256.0);
  if (low < 0) low += 256.0;
  return static_cast<uint8_t>(low);
}

// A position word measured on the image, kept within a range far beyond any
// picture so that the image's own arithmetic cannot overflow.
int position(const String& spec, Image* image, bool horizontal) {
  // A value out of range is clamped to plus or minus 1048576, not reported.
  constexpr int kLimit = 1 << 20;
  int v = resolvePosition(spec.getChars(), image, horizontal);
  return v < -kLimit ? -kLimit : v > kLimit ? kLimit : v;
}

int channelIndex(const String& spec, int i) {
  // "bgr" gives 2, 1, 0. A missing letter, or one other than r and g, counts as blue, so "r" alone
  // gives 0, 2, 2.
  if (i >= spec.length()) return 2;
  char c = spec.at(i);
  return c == 'r' ? 0 : c == 'g' ? 1 : 2;
}

}  // namespace

// --- AnimationLoader ---

AnimationLoader::AnimationLoader() : m_images(97), m_defines(97) {}

AnimationLoader::~AnimationLoader() {}

void AnimationLoader::setParams(const List<String>& params) {
  m_params = params;
  m_nParamCount = params.size();
}

// Does not return. findImage relies on this: its path for a missing name ends here without a
// return value.
void AnimationLoader::fail(const String& message) { QTHROW(AnimationParserException, message); }

// One budget covers the whole animation: lines taken, substitutions, commands run and table work
// all draw on it, and startAnimation sets it back to zero. This is what ends a script with a huge
// repeat count or includes that multiply. Charge before doing the work, so that the error comes
// first. The message needs m_pAnimation to be set.
void AnimationLoader::spend(int64_t units) {
  m_nWork += units;
  if (m_nWork > kMaxWork)
    fail(String::format("AnimationLoader : Too much to do in %s, line %d", m_pAnimation->getName().getChars(),
                        m_nLineNumber));
}

void AnimationLoader::insertResource(const char* name, int depth) {
  QTRACE();
  String text = getResourceServices()->getResource(name)->toString();
  List<String> lines = text.split("\r\n");
  spend(lines.size());
  // The lines are gathered in order and then inserted at the front in one go; pushing them to the
  // front one by one would reverse them. The rest of the including text waits behind them.
  std::deque<PendingLine> inserted;
  for (int i = 0; i < lines.size(); ++i) inserted.push_back(PendingLine{lines[i].trim(), depth});
  m_pending.insert(m_pending.begin(), inserted.begin(), inserted.end());
  // The length of the queue at this moment, so an include sets it anew to the lines still waiting,
  // its own among them.
  m_nLineTotal = static_cast<int>(m_pending.size());
}

// The animation must exist and have its name before insertResource runs, because an exceeded
// budget reports that name. Parameters, images and defines are not cleared here: values given to
// setParams beforehand are in force from the first line, and a loader used again still knows the
// images and defines of its last run.
void AnimationLoader::startAnimation(const char* name) {
  QTRACE();
  m_pAnimation = SmartPtr<Animation>(new Animation(0.0f));
  m_pAnimation->setName(name);
  m_nWork = 0;
  insertResource(name, 0);
  m_nLineNumber = 0;
  m_sCurrentSequence = "";
  m_nCurrentFrame = -1;
  m_bMultiActive = false;
  m_nIfBlockNesting = 0;
  m_openBlocks.clear();
}

// An empty queue is not enough: a multi-frame command on the last line may still have numbers to
// run.
bool AnimationLoader::isFinished() const { return m_pending.empty() && !m_bMultiActive; }

SmartPtr<Animation> AnimationLoader::load(const char* name) {
  QTRACE();
  startAnimation(name);
  while (!isFinished()) interpret();
  return getAnimation();
}

// Counts the matches first, so that the new length is known and checked before the longer string
// is built. With a line of 20 characters and two "(0)" to become "abcdef", that is 20 + 2 x (6 -
// 3) = 26. what must not be empty, or the search would not advance; the callers' parentheses see
// to that.
void AnimationLoader::substitute(const String& what, const String& with) {
  int wlen = what.length();
  int64_t count = 0;
  for (const char* p = std::strstr(m_sLine.getChars(), what.getChars()); p; p = std::strstr(p + wlen, what.getChars()))
    ++count;
  if (count == 0) return;
  spend(1 + m_sLine.length() / 256);
  int64_t grown = m_sLine.length() + count * (with.length() - wlen);
  // A line that is already over the limit still passes when the replacement does not lengthen it.
  if (grown > kMaxLineLength && grown > m_sLine.length())
    fail(String::format("AnimationLoader : Line too long in %s, line %d", m_pAnimation->getName().getChars(),
                        m_nLineNumber));
  m_sLine = m_sLine.replace(what.getChars(), with.getChars());
}

bool AnimationLoader::readLine() {
  QTRACE();
  while (!m_pending.empty()) {
    PendingLine pending = m_pending.front();
    m_pending.pop_front();
    ++m_nLineNumber;
    ++m_nLinesTaken;
    spend(1 + pending.text.length() / 256);
    m_nLineDepth = pending.depth;
    String line = pending.text;
    // The comment is cut before the substitutions, so a '#' that comes from a parameter or define
    // stays in the line.
    int comment = line.findChar('#');
    if (comment >= 0) line = line.left(comment);
    m_sLine = line.trim();
    if (m_sLine.length() == 0) continue;
    int params = m_nParamCount < m_params.size() ? m_nParamCount : m_params.size();
    // Parameters go in by rising number and before the defines, so the value of (0) may itself
    // contain (1) or the name of a define, and these are still replaced.
    for (int i = 0; i < params; ++i) substitute(String::format("(%d)", i), m_params.get(i));
    List<String> names = m_defines.getKeys();
    for (int i = 0; i < names.size(); ++i) substitute(String("(") + names[i] + ")", m_defines.get(names[i]));
    m_sLine = m_sLine.trim();
    // Tested again because a line made up of a parameter with an empty value is now blank. A line
    // that gets past this has at least one token, which callers reading token 0 depend on.
    if (m_sLine.length() == 0) continue;
    m_lTokens = m_sLine.split(" \t");
    return true;
  }
  return false;
}

// Runs commands until a heavy one, until more than kLightCommandsPerStep light ones, or until the
// script is done. The result is the number of lines taken in this call; it can be 0 in the middle
// of a multi-frame command, so test isFinished to know the end.
int AnimationLoader::interpret() {
  QTRACE();
  m_nLinesTaken = 0;
  int light = 0;
  for (;;) {
    // A running multi-frame command supplies the tokens until its numbers are used up; only then
    // is the next line read.
    if (m_bMultiActive)
      stepMultiFrame();
    else if (!readLine())
      break;
    if (m_lTokens.isEmpty()) break;
    m_sCommand = m_lTokens.get(0).lower();
    int count = 1;
    if (m_sCommand == "repeat") {
      if (m_lTokens.size() < 3)
        fail(String::format("AnimationLoader : Command repeat in %s, line %d : need 3 tokens",
                            m_pAnimation->getName().getChars(), m_nLineNumber));
      // "repeat 3 add walk" leaves "add walk" with a count of 3. A count of 0 or less passes over
      // the command, as neither branch below runs.
      count = Qel::stringToInt(m_lTokens.get(1).getChars());
      m_lTokens.removeHead();
      m_lTokens.removeHead();
      m_sCommand = m_lTokens.get(0).lower();
    }
    bool heavy = false;
    if (count > 1) {
      // The line's tokens for every run: a block command may read further lines.
      List<String> tokens = m_lTokens;
      String line = m_sLine;
      // All runs happen within this call, so a repeated heavy command ends the step after its last
      // run, not its first. Each run is charged on its own.
      for (int i = 0; i < count; ++i) {
        m_lTokens = tokens;
        m_sLine = line;
        spend(1);
        heavy = runCommand();
        if (!heavy) ++light;
      }
    } else if (count == 1) {
      spend(1);
      heavy = runCommand();
      if (!heavy) ++light;
    }
    if (heavy || light > kLightCommandsPerStep || isFinished()) break;
  }
  return m_nLinesTaken;
}

// n includes the command word: 2 asks for one argument.
void AnimationLoader::needTokens(int n) {
  if (m_lTokens.size() < n)
    fail(String::format("AnimationLoader : Command %s in %s, line %d : need %d tokens", m_sCommand.getChars(),
                        m_pAnimation->getName().getChars(), m_nLineNumber, n));
}

SmartPtr<Image> AnimationLoader::findImage(const String& name) {
  if (m_images.hasKey(name)) return m_images.get(name);
  imageNotFound(name);
}

void AnimationLoader::imageNotFound(const String& name) {
  fail(String::format("AnimationLoader : %s in %s, line %d : image %s not found (seq %s)", m_sCommand.getChars(),
                      m_pAnimation->getName().getChars(), m_nLineNumber, name.getChars(),
                      m_sCurrentSequence.getChars()));
}

// Fills m_lSelected with the table's own image objects, not copies, so a change made through it
// shows wherever the image is already used. "all" is recognised in any letter case, so an image of
// that name cannot be picked alone.
void AnimationLoader::selectImages(const String& arg) {
  m_lSelected.clear();
  if (arg.lower() == "all") {
    m_lSelected = m_images.getValues();
    spend(m_lSelected.size());
  } else {
    m_lSelected.add(findImage(arg));
  }
}

// Edits a clone and stores it under the old name, so frames added earlier keep their picture: add,
// hflip, add of one image gives a plain frame and then a flipped one. The names are collected
// first because the loop writes to the table.
template <class Edit>
void AnimationLoader::replaceImages(const String& arg, Edit edit) {
  List<String> names;
  if (arg.lower() == "all") {
    names = m_images.getKeys();
    spend(names.size());
  } else {
    // Called for its error on an unknown name; the result is not needed.
    findImage(arg);
    names.add(arg);
  }
  for (int i = 0; i < names.size(); ++i) {
    SmartPtr<Image> copy = m_images.get(names[i])->clone(false);
    edit(copy.get());
    m_images.set(names[i], copy);
  }
}

// c and t refer to members. Skipping a branch reads further lines into m_lTokens, and so changes
// t, but leaves m_sCommand alone, so the result still describes the command that was run.
bool AnimationLoader::runCommand() {
  QTRACE();
  const String& c = m_sCommand;
  List<String>& t = m_lTokens;
  Animation* anim = m_pAnimation.get();
  if (c == "load") {
    needTokens(2);
    String name = t[1];
    SmartPtr<Image> image = getResourceServices()->getImage(name.getChars());
    if (!image) imageNotFound(name);
    // The point is zeroed on a clone, which leaves the object from the resource services as it
    // was. If the point is already zero, that object itself goes into the table.
    if (image->getInsX() != 0 || image->getInsY() != 0) {
      image = image->clone(false);
      image->setInsPointXY(0, 0);
    }
    m_images.set(name, image);
  } else if (c == "alias") {
    needTokens(2);
    // The one Sequence object gets the further names, so a later change under any of them shows
    // under the others. The current sequence must exist, or the lookup raises the table's error.
    SmartPtr<Sequence> seq = anim->getSequence(m_sCurrentSequence.getChars());
    for (int i = 1; i < t.size(); ++i) anim->addSequence(t[i].trim().getChars(), seq);
  } else if (c == "define") {
    needTokens(3);
    // A script uses the value as the name in parentheses: after "define n 5", "add walk(n)" is
    // read as "add walk5". The value is a single word.
    m_defines.set(t[1], t[2]);
  } else if (c == "seq") {
    cmdSeq();
  } else if (c == "default") {
    needTokens(2);
    anim->setDefaultSequence(t[1].trim().getChars());
  } else if (c == "param" || c == "parm") {
    // Taken from the whole line, so the value may contain spaces. Cutting 5 characters fits both
    // spellings: it removes "param", or "parm" and the blank after it.
    m_params.add(m_sLine.mid(5).trim());
    ++m_nParamCount;
  } else if (c == "clearparams" || c == "clearparms") {
    m_params.clear();
    m_nParamCount = 0;
  } else if (c == "params" || c == "parms") {
    needTokens(2);
    int wanted = Qel::stringToInt(t[1].getChars());
    if (m_nParamCount < wanted)
      fail(String::format("AnimationLoader : %s : expected at least %d parameters, %d found",
                          anim->getName().getChars(), wanted, m_nParamCount));
  } else if (c == "include") {
    cmdInclude();
  } else if (c == "copyseq") {
    cmdCopySeq();
  } else if (c == "remove") {
    // Takes images out of the name table; frames already added hold counted references of their
    // own and keep theirs.
    needTokens(2);
    if (t[1] == "all")
      m_images.clear();
    else
      m_images.remove(t[1]);
  } else if (c == "clone") {
    needTokens(3);
    m_images.set(t[2], findImage(t[1])->clone(false));
  } else if (c == "add") {
    cmdAdd();
  } else if (c == "hflip" || c == "vflip") {
    needTokens(2);
    bool horizontal = c == "hflip";
    replaceImages(t[1], [horizontal](Image* image) {
      if (horizontal)
        image->flipH();
      else
        image->flipV();
    });
  } else if (c == "multiplyalpha") {
    needTokens(3);
    uint8_t factor = alphaFactor(t[1]);
    replaceImages(t[2], [factor](Image* image) { image->multiplyAlpha(factor); });
  } else if (c == "inspos") {
    needTokens(4);
    // The images are changed in place here, unlike in the commands that go through replaceImages,
    // so frames added earlier with the same image object move too.
    selectImages(t[3]);
    for (int i = 0; i < m_lSelected.size(); ++i) {
      Image* image = m_lSelected[i].get();
      image->setInsPointXY(position(t[1], image, true), position(t[2], image, false));
    }
  } else if (c == "fps") {
    needTokens(2);
    float fps = sequenceSpeed(t[1], m_sCommand, anim->getName(), m_nLineNumber);
    if (m_sCurrentSequence.length() == 0)
      anim->setFps(fps);
    else
      anim->setSequenceFps(m_sCurrentSequence.getChars(), fps);
  } else if (c == "blit" || c == "rblit") {
    cmdBlit(c == "rblit");
  } else if (c == "remap") {
    needTokens(3);
    int r = channelIndex(t[1], 0), g = channelIndex(t[1], 1), b = channelIndex(t[1], 2);
    replaceImages(t[2], [r, g, b](Image* image) { image->remapChannels(r, g, b); });
  } else if (c == "prop") {
    needTokens(2);
    String value = t.size() > 2 ? t[2] : String();
    // The target depends on what came before: the animation ahead of the first seq, the sequence
    // itself while it has no frames, since m_nCurrentFrame is then -1, and otherwise the current
    // frame.
    if (m_sCurrentSequence.length() == 0)
      anim->setProp(t[1].getChars(), value.getChars());
    else
      anim->setFrameProp(m_sCurrentSequence.getChars(), m_nCurrentFrame, t[1].getChars(), value.getChars());
  } else if (c == "frameprop") {
    needTokens(3);
    if (m_sCurrentSequence.length() == 0) QTHROW(Qel::FatalErrorException, "FramProp must be used inside sequence.");
    String value = t.size() > 3 ? t[3] : String();
    anim->setFrameProp(m_sCurrentSequence.getChars(), Qel::stringToInt(t[1].getChars()), t[2].getChars(),
                       value.getChars());
  } else if (c == "if") {
    // The block must be open before the test, because skipBranch takes it from m_openBlocks and
    // closes it if it reaches the endif. The condition is a copy, since evaluating it consumes the
    // list.
    openBlock();
    List<String> condition = t;
    condition.removeHead();
    if (!evalCondition(condition)) skipBranch();
  } else if (c == "elif" || c == "else") {
    // The block's branch has run: pass over the rest of the block.
    OpenBlock block = m_openBlocks.empty() ? OpenBlock{m_nLineNumber, m_sLine} : m_openBlocks.back();
    // Closing first makes a stray elif or else fail before any line is skipped. The copy in block
    // is kept for the message should the script end before the endif.
    closeBlock();
    skipToEndif(block);
  } else if (c == "endif") {
    closeBlock();
  } else if (multiFramePositions(c)) {
    startMultiFrame();
  } else {
    fail(String::format("AnimationLoader : Unknown command '%s' in %s, line %d", c.getChars(),
                        anim->getName().getChars(), m_nLineNumber));
  }
  return isHeavy(c);
}

// Selects a sequence, making it if it is missing. The options are read only when it is made; for
// an existing one the further tokens are not looked at.
void AnimationLoader::cmdSeq() {
  needTokens(2);
  List<String>& t = m_lTokens;
  Animation* anim = m_pAnimation.get();
  m_sCurrentSequence = t[1].trim();
  if (!anim->hasSequence(m_sCurrentSequence.getChars())) {
    bool loop = false;
    float fps = 0.0f, waitMin = 0.0f, waitMax = 0.0f;
    for (int i = 2; i < t.size(); ++i) {
      if (t[i] == "fps" && i + 1 < t.size()) {
        fps = sequenceSpeed(t[++i], m_sCommand, anim->getName(), m_nLineNumber);
      } else if (t[i] == "loop") {
        loop = true;
      } else if (t[i] == "looprandomwait") {
        // Missing bounds end in the list's index error, raised by get. Equal bounds are accepted,
        // and the command turns looping on by itself.
        waitMin = boundedNumber(t.get(i + 1), 0.0f, ContentLimits::MAX_SECONDS, m_sCommand, anim->getName(), m_nLineNumber);
        waitMax = boundedNumber(t.get(i + 2), 0.0f, ContentLimits::MAX_SECONDS, m_sCommand, anim->getName(), m_nLineNumber);
        i += 2;
        loop = true;
        if (waitMax < waitMin)
          QTHROW(Qel::FatalErrorException, "AnimationLoader : LoopRandomWait min <= LoopRandomWait max");
      } else {
        fail(String::format("AnimationLoader : Seq in %s, line %d : error at token %s", anim->getName().getChars(),
                            m_nLineNumber, t[i].getChars()));
      }
    }
    spend(kTableCost);
    anim->addSequence(m_sCurrentSequence.getChars(), loop, fps, waitMin, waitMax);
  }
  // The last frame of a sequence taken up again, or -1 for a new one, which sends a following prop
  // to the sequence.
  m_nCurrentFrame = anim->getFrameCount(m_sCurrentSequence.getChars()) - 1;
}

void AnimationLoader::cmdAdd() {
  needTokens(2);
  List<String>& t = m_lTokens;
  if (m_sCurrentSequence.length() == 0)
    fail(String::format("AnimationLoader : Add in %s, line %d : no current sequence",
                        m_pAnimation->getName().getChars(), m_nLineNumber));
  selectImages(t[1]);
  bool reverse = false;
  int repeat = 1;
  for (int i = 2; i < t.size(); ++i) {
    if (t[i] == "reverse") {
      // Each "reverse" toggles, so two of them cancel out.
      reverse = !reverse;
    } else if (t[i] == "repeat" && i + 1 < t.size()) {
      // The fraction is dropped: 2.7 gives 2.
      repeat = static_cast<int>(boundedNumber(t[++i], 1.0f, static_cast<float>(ContentLimits::MAX_FRAME_REPEAT),
                                              m_sCommand, m_pAnimation->getName(), m_nLineNumber));
    } else {
      fail(String::format("AnimationLoader : Add in %s, line %d : error at token %s",
                          m_pAnimation->getName().getChars(), m_nLineNumber, t[i].getChars()));
    }
  }
  if (reverse) m_lSelected.reverse();
  spend(kTableCost * m_lSelected.size());
  // The repeat value goes to each frame added. m_nCurrentFrame ends on the last one, so a prop
  // after "add all" reaches that frame alone; with nothing selected it stays as it was.
  for (int i = 0; i < m_lSelected.size(); ++i)
    m_nCurrentFrame = m_pAnimation->addFrame(m_sCurrentSequence.getChars(), m_lSelected[i], repeat);
}

void AnimationLoader::cmdCopySeq() {
  needTokens(2);
  List<String>& t = m_lTokens;
  Animation* anim = m_pAnimation.get();
  // A copy of the list: the current sequence may be the source.
  List<SmartPtr<FrameData>> frames = anim->getSequence(t[1].getChars())->frames;
  const char* current = m_sCurrentSequence.getChars();
  // Only frames are copied, not the speed, loop or pause of the source: a sequence made here does
  // not loop, has no pause and takes the animation's speed. A missing source has already raised
  // its error, so no empty sequence is left behind.
  if (!anim->hasSequence(current)) {
    spend(kTableCost);
    anim->addSequence(current, false, 0.0f, 0.0f, 0.0f);
  }
  if (t.size() > 2 && t[2].lower() == "reverse") frames.reverse();
  spend(kTableCost * frames.size());
  for (int i = 0; i < frames.size(); ++i) {
    FrameData* source = frames[i].get();
    int index = anim->addFrame(current, source->image, source->repeat);
    SmartPtr<FrameData> copy = anim->getFrame(current, index);
    // Own properties only; those the source frame inherits from its sequence are not carried over.
    // The image is shared by both frames, while the FrameData is new, so later properties stay
    // apart.
    List<String> names = source->getPropNames();
    for (int n = 0; n < names.size(); ++n)
      copy->setProp(names[n].getChars(), source->getProp(names[n].getChars()).getChars());
    m_nCurrentFrame = index;
  }
}

void AnimationLoader::cmdInclude() {
  needTokens(2);
  // The depth belongs to the line that holds the include, with 0 for the outermost text. Includes
  // one after another therefore do not add up, and a text that includes itself ends in the error
  // below.
  int depth = m_nLineDepth + 1;
  if (depth > kMaxIncludeDepth)
    fail(String::format("AnimationLoader : Include of %s in %s, line %d : includes nest deeper than %d",
                        m_lTokens[1].getChars(), m_pAnimation->getName().getChars(), m_nLineNumber,
                        kMaxIncludeDepth));
  insertResource(m_lTokens[1].getChars(), depth);
}

void AnimationLoader::cmdBlit(bool reverse) {
  needTokens(3);
  List<String>& t = m_lTokens;
  SmartPtr<Image> dst = findImage(t[1]);
  SmartPtr<Image> src = findImage(t[2]);
  // blit draws SRC onto a copy of DST; rblit draws DST onto a copy of SRC.
  // Positions are measured on the copy drawn onto.
  SmartPtr<Image> copy = reverse ? src->clone(false) : dst->clone(false);
  Image* drawn = reverse ? dst.get() : src.get();
  int x = t.size() > 3 ? position(t[3], copy.get(), true) : 0;
  int y = t.size() > 4 ? position(t[4], copy.get(), false) : 0;
  copy->blit(drawn, x, y);
  // Both forms store the result under the first name, so in rblit too the image of the second name
  // is left unchanged.
  m_images.set(t[1], copy);
}

// --- multi-frame commands ---

void AnimationLoader::startMultiFrame() {
  // Turns the line into a template and a number range, and runs nothing itself. "mload walk$ 08
  // 11" becomes the template "load walk$" with width 2, and the steps then run load for walk08,
  // walk09, walk10 and walk11. The two bounds are the last two tokens; options may stand before
  // them.
  QTRACE();
  List<String>& t = m_lTokens;
  int n = t.size();
  if (n < 3) t.get(2);  // the list's index error
  String first = t[n - 2];
  String last = t[n - 1];
  int from = Qel::stringToInt(first.getChars());
  int to = Qel::stringToInt(last.getChars());
  // A leading zero on either bound asks for padding to the longer of the two: "1 010" counts 001,
  // 002 and so on. A lone "0" does not count as padded, so "0 10" gives plain numbers.
  bool padded = (first.at(0) == '0' && first != "0") || (last.at(0) == '0' && last != "0");
  m_nMultiWidth = padded ? (first.length() > last.length() ? first.length() : last.length()) : -1;
  m_lMultiPositions = *multiFramePositions(m_sCommand);
  // The higher index goes first, so that the lower one still points at the first bound.
  t.removeAt(n - 1);
  t.removeAt(n - 2);
  // Dropping the leading m leaves the plain command; interpret puts it in lower case on each step.
  t[0] = t[0].mid(1);
  bool marked = false;
  for (int i = 0; i < m_lMultiPositions.size(); ++i) {
    int p = m_lMultiPositions[i];
    if (p < t.size() && t[p].findChar('$') >= 0) marked = true;
  }
  // The number is appended where no position has a '$': "mclone a b 1 3" runs "clone a1 b1" first.
  // One '$' in either position is enough to stop this, and the other name then stays the same
  // throughout.
  if (!marked)
    for (int i = 0; i < m_lMultiPositions.size(); ++i) {
      int p = m_lMultiPositions[i];
      if (p < t.size()) t[p] += "$";
    }
  m_lMultiTemplate = t;
  m_nMultiEnd = to;
  // Starts one step short of the first number, because stepMultiFrame moves before it uses the
  // counter. Equal bounds give one run. The wider type keeps the step below the smallest int from
  // overflowing.
  m_nMultiCounter = from <= to ? static_cast<int64_t>(from) - 1 : static_cast<int64_t>(from) + 1;
  m_bMultiActive = true;
}

void AnimationLoader::stepMultiFrame() {
  QTRACE();
  // Moves one towards the end in either direction: "5 3" starts at 6 and gives 5, 4, 3.
  m_nMultiCounter += m_nMultiCounter < m_nMultiEnd ? 1 : -1;
  int number = static_cast<int>(m_nMultiCounter);
  String text = m_nMultiWidth >= 0 ? String::format("%0*d", m_nMultiWidth, number) : String::format("%d", number);
  // Begins from the template again, since running the previous command may have altered the
  // tokens.
  m_lTokens = m_lMultiTemplate;
  for (int i = 0; i < m_lMultiPositions.size(); ++i) {
    int p = m_lMultiPositions[i];
    if (p < m_lTokens.size()) m_lTokens[p] = m_lTokens[p].replace("$", text.getChars());
  }
  // Cleared before the last command has run; interpret still runs the tokens prepared here and
  // reads a new line after that.
  if (m_nMultiCounter == m_nMultiEnd) m_bMultiActive = false;
}

// --- conditional blocks ---

void AnimationLoader::openBlock() {
  // The counter and the list rise and fall together; the line number and text are kept for the
  // error about a script that ends inside the block.
  ++m_nIfBlockNesting;
  m_openBlocks.push_back(OpenBlock{m_nLineNumber, m_sLine});
}

void AnimationLoader::closeBlock() {
  if (!(m_nIfBlockNesting > 0))
    fail(String::format("AnimationLoader : %s without an open if in %s, line %d", m_sCommand.getChars(),
                        m_pAnimation->getName().getChars(), m_nLineNumber));
  --m_nIfBlockNesting;
  if (!m_openBlocks.empty()) m_openBlocks.pop_back();
}

void AnimationLoader::endedInBlock(const OpenBlock& block) {
  fail(String::format("AnimationLoader : %s ends inside the block of line %d (%s)",
                      m_pAnimation->getName().getChars(), block.line, block.text.getChars()));
}

// Follows a false if, whose block is on top of m_openBlocks. It stops after an else or a true elif
// with the block still open, so that the branch runs as ordinary commands, or closes the block at
// its endif. An inner if raises the depth to 2, so its else and elif are passed over until its own
// endif brings the depth back to 1.
void AnimationLoader::skipBranch() {
  QTRACE();
  OpenBlock block = m_openBlocks.back();
  int depth = 1;
  for (;;) {
    if (!readLine()) endedInBlock(block);
    String command = m_lTokens[0].lower();
    if (command == "if") {
      ++depth;
    } else if (command == "endif") {
      if (--depth == 0) {
        closeBlock();
        return;
      }
    } else if (depth == 1 && command == "else") {
      return;
    } else if (depth == 1 && command == "elif") {
      List<String> condition = m_lTokens;
      condition.removeHead();
      if (evalCondition(condition)) return;
    }
  }
}

// The caller has already closed the block, so the endif taken here must not close it again.
// Conditions of the elif lines passed on the way are not evaluated.
void AnimationLoader::skipToEndif(const OpenBlock& block) {
  QTRACE();
  int depth = 1;
  while (depth > 0) {
    if (!readLine()) endedInBlock(block);
    String command = m_lTokens[0].lower();
    if (command == "if")
      ++depth;
    else if (command == "endif")
      --depth;
  }
}

// Parentheses are dropped where they are words of their own. In prefix form with a fixed number of
// operands they carry no meaning: "and ( == a a ) ( not false )" reads the same without them. The
// caller's list is used up.
bool AnimationLoader::evalCondition(List<String>& tokens) {
  QTRACE();
  List<String> kept;
  for (int i = 0; i < tokens.size(); ++i)
    if (tokens[i] != "(" && tokens[i] != ")") kept.add(tokens[i]);
  tokens = kept;
  String value;
  // Errors from the operators know neither file nor line, so they are raised again as the loader's
  // own with both.
  try {
    value = evalExpression(tokens);
  } catch (const Qel::FatalErrorException& e) {
    fail(String::format("AnimationLoader : Condition in %s, line %d : %s", m_pAnimation->getName().getChars(),
                        m_nLineNumber, e.getMessage()));
  }
  if (value != "true" && value != "false")
    fail(String::format("AnimationLoader : Condition in %s, line %d is '%s', not true or false",
                        m_pAnimation->getName().getChars(), m_nLineNumber, value.getChars()));
  return conditionValue(value);
}

// Prefix form without recursion: operators wait on a stack until their
// operands are complete, so deep nesting needs no deep call chain.
String AnimationLoader::evalExpression(List<String>& tokens) {
  // "and == 1 1 not false" puts "and" and "==" on the stack; the second 1 completes "==", whose
  // "true" becomes the first operand of "and"; "not false" then gives the second, and "true" is
  // returned. Both operands are always evaluated. Words after a complete expression stay in
  // tokens.
  QTRACE();
  struct Pending {
    String op;
    int arity;
    std::vector<String> args;
  };
  std::vector<Pending> stack;
  for (;;) {
    if (!(tokens.size() >= 1))
      fail(String::format("AnimationLoader : Condition in %s, line %d ends where a value should follow",
                          m_pAnimation->getName().getChars(), m_nLineNumber));
    String value = tokens.removeHead();
    int arity = operatorArity(value);
    if (arity > 0) {
      stack.push_back(Pending{value, arity, {}});
      continue;
    }
    // A finished value goes to the innermost waiting operator; if that completes it, its result
    // becomes the value for the next one out.
    while (!stack.empty()) {
      Pending& top = stack.back();
      top.args.push_back(value);
      if (static_cast<int>(top.args.size()) < top.arity) break;
      // Worked out before the pop, as top refers to the entry being removed.
      value = applyOperator(top.op, top.args);
      stack.pop_back();
    }
    if (stack.empty()) return value;
  }
}

// --- AnimationSaver ---

AnimationSaver::AnimationSaver() : m_writtenImages(97) {}

AnimationSaver::~AnimationSaver() {}

void AnimationSaver::save(SmartPtr<Animation> animation, SmartPtr<Qel::ResourceFileCompiler> pack, const char* name) {
  QTRACE();
  begin(animation, pack, name);
  while (!isFinished()) writeStep();
}

void AnimationSaver::begin(SmartPtr<Animation> animation, SmartPtr<Qel::ResourceFileCompiler> pack,
                           const char* name) {
  QTRACE();
  m_pAnimation = animation;
  m_pPack = pack;
  m_sName = name;
  m_pOutput = SmartPtr<Qel::MemStream>(new Qel::MemStream());
  // The animation's own lines must precede the first seq, because the loader applies fps and prop
  // to the animation only until then. Speeds keep two decimals: 23.976 is written as 23.98.
  m_pOutput->writeText(String::format("fps %5.2lf\n", static_cast<double>(animation->getFps())).getChars());
  // With no default stored, this call picks one and the animation remembers it, so saving can
  // change the animation.
  m_pOutput->writeText((String("default ") + animation->getDefaultSequence() + "\n").getChars());
  writeProps(animation->getPropHolder(), m_pOutput);
  m_writtenImages.clear();
  m_lSequencesLeft = animation->getSequenceNames();
  m_nSequenceCounter = 0;
  // -1 means that the header of the next sequence is still to be written.
  m_nFrame = -1;
}

// Writes own properties only, so inherited ones are not repeated at each level. Returns the number
// of lines written.
int AnimationSaver::writeProps(SmartPtr<PropHolder> holder, SmartPtr<Qel::Stream> out) {
  QTRACE();
  List<String> names = holder->getPropNames();
  for (int i = 0; i < names.size(); ++i)
    out->writeText((String("prop ") + names[i] + " " + holder->getProp(names[i].getChars()) + "\n").getChars());
  return names.size();
}

// A sequence of two frames takes three calls: header with the first frame, second frame, then the
// close. The closing call writes no line and returns 0, so 0 does not mean finished. A sequence
// without frames is opened and closed in one call.
int AnimationSaver::writeStep() {
  QTRACE();
  if (isFinished()) return 0;
  String name = m_lSequencesLeft.get(0);
  SmartPtr<Sequence> seq = m_pAnimation->getSequence(name.getChars());
  int lines = 0;
  if (m_nFrame == -1) {
    String header = String("seq ") + name;
    if (seq->loop) header += " loop";
    // The pause bounds too, which the reader takes back with "looprandomwait".
    if (seq->loop && seq->loopWaitMax > 0.0f)
      header += String::format(" looprandomwait %g %g", static_cast<double>(seq->loopWaitMin),
                               static_cast<double>(seq->loopWaitMax));
    // Left out when equal to the animation's speed: the loader then passes 0, which takes that
    // speed.
    if (seq->fps != m_pAnimation->getFps()) header += String::format(" fps %5.2lf", static_cast<double>(seq->fps));
    m_pOutput->writeText((header + "\n").getChars());
    lines += 1 + writeProps(seq, m_pOutput);
    m_nFrame = 0;
  }
  if (m_nFrame < seq->frames.size()) {
    SmartPtr<FrameData> frame = seq->frames.get(m_nFrame);
    String line = String("add ") + imageEntry(frame->image.get());
    if (frame->repeat != 1) line += String::format(" repeat %d", frame->repeat);
    m_pOutput->writeText((line + "\n").getChars());
    // Must follow the frame's add line directly, as the loader gives a prop to the frame added
    // last.
    lines += 1 + writeProps(frame, m_pOutput);
    ++m_nFrame;
  } else {
    m_nFrame = -1;
    m_lSequencesLeft.removeHead();
    ++m_nSequenceCounter;
    // The script enters the pack after the last sequence, when its text is complete and its images
    // have been added.
    if (isFinished()) {
      SmartPtr<Qel::Stream> text(m_pOutput->createReader());
      m_pPack->addStream(text.get(), m_sName);
    }
  }
  return lines;
}

// Encodes an image object once, at its first use, and gives the same entry name for later frames.
// The name joins the number of sequences finished so far with the frame index in hexadecimal, so
// the eleventh frame of the third sequence ends in "_2_A.bbb".
String AnimationSaver::imageEntry(Image* image) {
  QTRACE();
  if (m_writtenImages.hasKey(image)) return m_writtenImages.get(image);
  String entry = String::format("%s_%d_%X.bbb", m_sName.getChars(), m_nSequenceCounter,
                                static_cast<unsigned>(m_nFrame));
  SmartPtr<Qel::MemStream> bytes(new Qel::MemStream());
  encodeImage(image, *bytes);
  SmartPtr<Qel::Stream> reader(bytes->createReader());
  m_pPack->addStream(reader.get(), entry);
  m_writtenImages.set(image, entry);
  return entry;
}

namespace {

// High byte first, as PNG expects: 258 becomes the bytes 0, 0, 1, 2.
void putBE32(std::string& s, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>((v >> shift) & 0xFF));
}

void writeChunk(Qel::Stream& out, const char* type, const std::string& data) {
  std::string chunk;
  putBE32(chunk, static_cast<uint32_t>(data.size()));
  chunk.append(type, 4);
  chunk += data;
  // The checksum covers the type and the data but not the length, so it starts 4 bytes in and
  // spans 4 bytes more than the data. type must have four characters.
  uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(chunk.data() + 4), static_cast<uInt>(data.size() + 4));
  putBE32(chunk, static_cast<uint32_t>(crc));
  out.write(static_cast<int>(chunk.size()), chunk.data());
}

}  // namespace

// A null image, or one without width or height, becomes a single transparent pixel, so the frame
// still gets a valid entry.
void AnimationSaver::encodeImage(Image* image, Qel::Stream& out) {
  QTRACE();
  SmartPtr<Image> copy;
  int w = 1, h = 1, dataX = 0, dataY = 0, dataW = 0, dataH = 0, surfaceAlpha = 255;
  if (image && image->getWidth() > 0 && image->getHeight() > 0) {
    // Materializing is done on a clone, which leaves the animation's image as it was.
    copy = image->clone(true);
    copy->materialize();
    w = copy->getWidth();
    h = copy->getHeight();
    copy->getDataOffsetXY(dataX, dataY);
    copy->getDataSize(dataW, dataH);
    surfaceAlpha = copy->getSurfaceAlpha();
  }
  std::string raw;
  // Each row is one filter byte and 4 bytes per pixel: 10 x 4 pixels need 4 x 41 = 164 bytes.
  // Widening before the multiplication avoids int overflow.
  raw.reserve(static_cast<size_t>(h) * (static_cast<size_t>(w) * 4 + 1));
  if (copy) copy->lockForRead();
  for (int y = 0; y < h; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < w; ++x) {
      int px = x - dataX, py = y - dataY;
      Color c(0, 0, 0, 0);
      // The stored pixels may cover only part of the picture; whatever lies outside them is
      // written as transparent.
      if (copy && px >= 0 && py >= 0 && px < dataW && py < dataH) {
        c = copy->getPixel(px, py);
        // PNG pixels carry a single alpha, so the surface's alpha is multiplied in: 200 with a
        // surface alpha of 128 gives 100.
        c.a = static_cast<uint8_t>(c.a * surfaceAlpha / 255);
      }
      raw.push_back(static_cast<char>(c.r));
      raw.push_back(static_cast<char>(c.g));
      raw.push_back(static_cast<char>(c.b));
      raw.push_back(static_cast<char>(c.a));
    }
  }
  if (copy) copy->unlock();
  // The worst-case size, so the output buffer cannot be too small. compress2 replaces packed with
  // the real size, to which the buffer is then cut.
  uLongf packed = compressBound(static_cast<uLong>(raw.size()));
  std::string z(packed, '\0');
  if (compress2(reinterpret_cast<Bytef*>(&z[0]), &packed, reinterpret_cast<const Bytef*>(raw.data()),
                static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK)
    QTHROW(Qel::FatalErrorException, "AnimationSaver : image compression failed");
  z.resize(packed);
  std::string header;
  putBE32(header, static_cast<uint32_t>(w));
  putBE32(header, static_cast<uint32_t>(h));
  // The explicit length is needed because the bytes include zeros, at which a plain string would
  // end.
  header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter, no interlace
  out.write(8, "\x89PNG\r\n\x1a\n");
  writeChunk(out, "IHDR", header);
  writeChunk(out, "IDAT", z);
  writeChunk(out, "IEND", std::string());
}
