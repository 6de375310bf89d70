// ScriptReader: reads line scripts (one command word and its blank-separated
// arguments per line). A read preprocesses the whole script first (templates,
// ranges, includes, ProcessGroups) into one text, then hands each line of
// that text, with token groups joined, to the line handler processLine.
// Readers of particular scripts derive from it and pass the lines they don't
// know to their base class.
#pragma once

#include <string>
#include <vector>

#include "graphics/grid.h"
#include "graphics/image.h"
#include "core/point.h"
#include "qel2/hash.h"
#include "qel2/list.h"
#include "qel2/refcount.h"
#include "qel2/str.h"
#include "qel2/tokenfilereader.h"
#include "graphics/rect.h"

// One template: its body lines and the range of the call being expanded.
class ScriptReaderTemplate : public Qel::RefCountedObject {
 public:
  ScriptReaderTemplate();
  ~ScriptReaderTemplate() override;

  // No range: token 0, count 0, first 0, width 1.
  virtual void reset();

  Qel::String m_sName;
  // Where its definition starts ("file:line"), for messages.
  Qel::String m_sPlace;
  Qel::List<Qel::String> m_lLines;
  int m_iParams;
  int m_iRangeToken;
  int m_iRangeCount;
  int m_iRangeFirst;
  int m_iRangeWidth;
};

// The state of one read: the templates defined so far and the one whose
// definition is open. Readers with state of their own derive from it.
class ScriptReaderContext {
 public:
  ScriptReaderContext();
  virtual ~ScriptReaderContext();

  ScriptReaderContext(const ScriptReaderContext&) = delete;
  ScriptReaderContext& operator=(const ScriptReaderContext&) = delete;

  Qel::SmartPtr<ScriptReaderTemplate> m_pSRTemplate;
  Qel::Hash<Qel::String, Qel::SmartPtr<ScriptReaderTemplate>> m_hSRTemplates;
  // Template calls and includes being expanded right now.
  int m_iSRNesting = 0;
  // What the preprocessing of the current read has produced so far: lines
  // read or built, and the outermost template call or include expanding now
  // ("template 'name'"), for the messages of the limits.
  int m_iSRLines = 0;
  // Bytes of the lines template calls built.
  long m_lSRBuilt = 0;
  Qel::String m_sSROuterCall;
  // While preprocessLines runs, the lines it writes gather here and reach
  // the output text when the outermost one ends (one append, not one per
  // line), with their count of bytes.
  int m_iSRCollecting = 0;
  std::string m_sSRCollected;
  long m_lSRBytes = 0;
  // Where the line being preprocessed stands (its file, an index into
  // m_lSRFiles, and its line there), and the same for every line gathered,
  // so that each line of the preprocessed text keeps the place it came
  // from: a template's lines that of the call, an include's its own.
  Qel::List<Qel::String> m_lSRFiles;
  int m_iSRFile = -1;
  int m_iSRFileLine = 0;
  std::vector<int> m_vSRLineFiles;
  std::vector<int> m_vSRFileLines;
};

class ScriptReader {
 public:
  // Deepest nesting of template calls and includes.
  static constexpr int MAX_NESTING = 64;
  // Highest parameter number a template body may use.
  static constexpr int MAX_TEMPLATE_PARAMS = 99;
  // Most lines one read may read or build while preprocessing (includes and
  // template expansions count), most bytes of its preprocessed text and of
  // the lines its template calls build, and most bytes of one line built
  // from a template. The game's longest script has a few kilobytes; a
  // template that runs away stops at these within a fraction of a second.
  static constexpr int MAX_SCRIPT_LINES = 100000;
  static constexpr int MAX_SCRIPT_BYTES = 1024 * 1024;
  static constexpr int MAX_LINE_BYTES = 64 * 1024;

  ScriptReader();
  virtual ~ScriptReader();

  ScriptReader(const ScriptReader&) = delete;
  ScriptReader& operator=(const ScriptReader&) = delete;

  // The reader whose processLine handles the lines; this one by default.
  virtual ScriptReader* getHandler();
  // The command loop; takes ownership of reader. context may be null.
  virtual void runCommands(Qel::TokenFileReader* reader, ScriptReaderContext* context);
  // Preprocesses the script resource and runs it. context may be null.
  virtual void readScript(const char* name, ScriptReaderContext* context);
  // The line handler; the base fails on every line when strict.
  virtual bool processLine(ScriptReaderContext* context, Qel::List<Qel::String>& tokens, Qel::TokenFileReader* reader);
  virtual Qel::List<Qel::String> groupTokens(const Qel::List<Qel::String>& tokens);
  // The grouping of a line as the command loop does it: a group left open
  // ("Unclosed group '[a b'") is an error.
  Qel::List<Qel::String> groupLineTokens(const Qel::List<Qel::String>& tokens);
  virtual void expandRange(ScriptReaderContext* context, const Qel::List<Qel::String>& tokens);
  virtual void pause(Qel::TokenFileReader* reader, ScriptReaderContext* context);
  virtual void resume();
  virtual void onReadDone();
  // Called by readScript with the whole preprocessed script before its
  // commands run; a reader whose commands run over time (pausing) checks
  // here what it can, so that a slip is named before the script starts.
  virtual void checkScript(Qel::TokenFileReader* reader, ScriptReaderContext* context);
  virtual void setEcho(bool on);
  virtual bool getEcho();

  // Typed getters: index -1 reads at the token cursor, any other index moves
  // the cursor there first; each moves the cursor past what it used.
  virtual Point getPoint(const Qel::List<Qel::String>& tokens, int index = -1);
  virtual Rect getRect(const Qel::List<Qel::String>& tokens, int index = -1);
  virtual bool getBool(const Qel::List<Qel::String>& tokens, int index = -1);
  virtual int getInt(const Qel::List<Qel::String>& tokens, int index = -1);
  virtual float getFloat(const Qel::List<Qel::String>& tokens, int index = -1);
  virtual Qel::String getString(const Qel::List<Qel::String>& tokens, int index = -1, bool lower = false);
  virtual Qel::SmartPtr<Image> getImage(const Qel::List<Qel::String>& tokens, int index = -1);
  // Columns, rows, cell width and height from the cursor; then the origin
  // when the line has more than 5 tokens and the cell offset when it has
  // more than 7 (the command word counts).
  virtual Qel::SmartPtr<Grid> getGrid(const Qel::List<Qel::String>& tokens);
  virtual Qel::String getRestOfLine(const Qel::List<Qel::String>& tokens, int index = -1);

  // Raises "'keyword' needs n arguments, has m" when the line (keyword
  // included) has fewer than count tokens.
  static void requireTokens(const Qel::List<Qel::String>& tokens, int count);
  // Token index of the line, with the same error when the line is shorter.
  static const Qel::String& tokenAt(const Qel::List<Qel::String>& tokens, int index);
  // Token index as a number (like atoi and atof), without moving the cursor;
  // a missing token is the error of requireTokens, a word that is no number
  // ("'scene': 'six' is not a number") an error too.
  static int intAt(const Qel::List<Qel::String>& tokens, int index);
  // Raises "'keyword' must come <where>" ("after an 'Item'") for a line
  // outside the part of the script that it belongs to.
  static void requireScope(bool inScope, const Qel::List<Qel::String>& tokens, const char* where);
  static float floatAt(const Qel::List<Qel::String>& tokens, int index);
  // Whether the word is a decimal number: a sign, digits with an optional
  // fraction, an optional exponent, and nothing else.
  static bool isNumber(const char* word);
  // Token index, refused unless it is a number.
  static const Qel::String& numberAt(const Qel::List<Qel::String>& tokens, int index);

  // The words of a null-terminated list, and whether a word is one of them:
  // a reader that lists its keywords hands every other line on, so its
  // list is whole (and its reference page is held to it).
  static Qel::List<Qel::String> wordList(const char* const* words);
  static bool isListed(const char* const* words, const Qel::String& word);
  // The keywords the preprocessor reads: Include, DefTemplate, ...
  static Qel::List<Qel::String> getPreprocessorKeywords();

  void setStrict(bool on) { m_bSRStrict = on; }
  bool isStrict() const { return m_bSRStrict; }
  bool isPaused() const { return m_bSRPaused; }
  bool isGrouping() const { return m_bSRGroups; }

  // Returns a new line reader over the preprocessed text (the caller owns it).
  Qel::TokenFileReader* preprocess(const char* name, ScriptReaderContext* context, Qel::String& output);
  Qel::TokenFileReader* preprocessLines(Qel::TokenFileReader* reader, ScriptReaderContext* context,
                                        Qel::String& output);
  void preprocessLine(ScriptReaderContext* context, Qel::List<Qel::String>& tokens, Qel::TokenFileReader* reader,
                      Qel::String& output);
  void expandTemplate(ScriptReaderContext* context, Qel::List<Qel::String>& tokens, Qel::TokenFileReader* reader,
                      Qel::String& output);

 protected:
  // Moves the cursor to index unless it is -1; returns the cursor.
  int takeIndex(int index);

  bool m_bSREcho;
  bool m_bSRPaused;
  int m_iSRIncludeDepth;
  int m_iSRToken;
  Qel::TokenFileReader* m_pSRPausedReader;
  ScriptReaderContext* m_pSRPausedContext;
  bool m_bSRStrict;
  bool m_bSRGroups;

 private:
  // The context the command loop made for a read without one; it lives
  // until that read ends, also across a pause.
  ScriptReaderContext* m_pSROwnContext = nullptr;
};
