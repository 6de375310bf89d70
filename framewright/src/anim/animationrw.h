// Animation files (".anim"): AnimationLoader reads the line-oriented command
// language into an Animation, a step at a time; AnimationSaver writes an
// Animation back as such a text into a resource pack being compiled, with
// every distinct frame image as an entry of its own.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "anim/animation.h"
#include "qel2/error.h"
#include "qel2/hash.h"
#include "qel2/list.h"
#include "qel2/memstream.h"
#include "qel2/refcount.h"
#include "qel2/resourcefile.h"
#include "qel2/str.h"

QEL_DECLARE_EXCEPTION(AnimationParserException, Qel::Exception)

class AnimationLoader : public Qel::RefCountedObject {
 public:
  // Includes may nest this deep.
  static constexpr int kMaxIncludeDepth = 64;
  // Longest line after substitution, in bytes.
  static constexpr int kMaxLineLength = 65536;
  // Lines read and inserted, commands run, images handled and bytes
  // substituted, summed over one animation; frames and sequences weigh more
  // as each carries a property table.
  static constexpr int64_t kMaxWork = 1000000;
  static constexpr int64_t kTableCost = 32;
  // More light commands than this end a step.
  static constexpr int kLightCommandsPerStep = 100;

  AnimationLoader();
  ~AnimationLoader() override;

  void setParams(const Qel::List<Qel::String>& params);
  // Reads the resource's lines and starts a new animation of that name.
  void startAnimation(const char* name);
  // One step: at most one heavy command; returns the lines taken.
  int interpret();
  bool isFinished() const;
  Qel::SmartPtr<Animation> getAnimation() const { return m_pAnimation; }
  // startAnimation, then interpret until finished.
  Qel::SmartPtr<Animation> load(const char* name);
  int getLineCount() const { return m_nLineTotal; }
  int getLinesLeft() const { return static_cast<int>(m_pending.size()); }
  // The images loaded or made so far, by the names the text uses.
  const Qel::Hash<Qel::String, Qel::SmartPtr<Image>>& getImages() const { return m_images; }

  // Conditions: prefix expressions over the tokens; see the .cpp.
  bool evalCondition(Qel::List<Qel::String>& tokens);
  Qel::String evalExpression(Qel::List<Qel::String>& tokens);

 private:
  struct PendingLine {
    Qel::String text;
    int depth;  // include depth of the file the line came from
  };
  struct OpenBlock {
    int line;
    Qel::String text;
  };

  void insertResource(const char* name, int depth);
  // Takes the next non-blank line into m_sLine and m_lTokens; false when
  // no line is left.
  bool readLine();
  void substitute(const Qel::String& what, const Qel::String& with);
  void spend(int64_t units);
  // Runs the command in m_sCommand once; answers whether it is heavy.
  bool runCommand();
  void needTokens(int n);
  Qel::SmartPtr<Image> findImage(const Qel::String& name);
  [[noreturn]] void imageNotFound(const Qel::String& name);
  // The image argument: one image, or every image ("all") in value order.
  void selectImages(const Qel::String& arg);
  // Replaces each selected name (key order for "all") by what edit makes
  // of a clone of its image.
  template <class Edit>
  void replaceImages(const Qel::String& arg, Edit edit);
  void startMultiFrame();
  void stepMultiFrame();
  void openBlock();
  void closeBlock();
  // After a false condition: on to the branch that runs, or past the block.
  void skipBranch();
  // After a branch that ran: past the block's "endif".
  void skipToEndif(const OpenBlock& block);
  [[noreturn]] void endedInBlock(const OpenBlock& block);
  [[noreturn]] void fail(const Qel::String& message);

  void cmdSeq();
  void cmdAdd();
  void cmdCopySeq();
  void cmdInclude();
  void cmdBlit(bool reverse);

  Qel::Hash<Qel::String, Qel::SmartPtr<Image>> m_images;
  std::deque<PendingLine> m_pending;
  Qel::List<Qel::String> m_lTokens;
  Qel::List<Qel::SmartPtr<Image>> m_lSelected;
  Qel::String m_sLine;
  Qel::List<Qel::String> m_params;
  int32_t m_nParamCount = 0;
  Qel::Hash<Qel::String, Qel::String> m_defines;
  int32_t m_nCurrentFrame = -1;
  Qel::String m_sCurrentSequence;
  int32_t m_nLineNumber = 0;
  int32_t m_nLineTotal = 0;
  Qel::SmartPtr<Animation> m_pAnimation;
  Qel::String m_sCommand;
  int64_t m_nMultiCounter = 0;
  int64_t m_nMultiEnd = 0;
  int32_t m_nMultiWidth = -1;
  Qel::List<int> m_lMultiPositions;
  Qel::List<Qel::String> m_lMultiTemplate;
  bool m_bMultiActive = false;
  int32_t m_nIfBlockNesting = 0;

  int m_nLineDepth = 0;
  int m_nLinesTaken = 0;
  int64_t m_nWork = 0;
  std::vector<OpenBlock> m_openBlocks;
};

class AnimationSaver : public Qel::RefCountedObject {
 public:
  AnimationSaver();
  ~AnimationSaver() override;

  void save(Qel::SmartPtr<Animation> animation, Qel::SmartPtr<Qel::ResourceFileCompiler> pack, const char* name);
  // Stores the arguments and writes the header lines.
  void begin(Qel::SmartPtr<Animation> animation, Qel::SmartPtr<Qel::ResourceFileCompiler> pack, const char* name);
  // One sequence header or one frame; returns the lines written.
  int writeStep();
  bool isFinished() const { return m_lSequencesLeft.isEmpty(); }
  // "prop NAME VALUE" for each own property; returns the lines written.
  int writeProps(Qel::SmartPtr<PropHolder> holder, Qel::SmartPtr<Qel::Stream> out);

  // The picture of a ".bbb" entry: a PNG (8-bit RGBA) of the image's whole
  // canvas as shown, transparent outside its stored pixels.
  static void encodeImage(Image* image, Qel::Stream& out);

 private:
  Qel::String imageEntry(Image* image);

  Qel::SmartPtr<Animation> m_pAnimation;
  Qel::SmartPtr<Qel::ResourceFileCompiler> m_pPack;
  Qel::SmartPtr<Qel::MemStream> m_pOutput;
  Qel::String m_sName;
  Qel::Hash<Image*, Qel::String> m_writtenImages;
  Qel::List<Qel::String> m_lSequencesLeft;
  int32_t m_nSequenceCounter = 0;
  int32_t m_nFrame = -1;
};
