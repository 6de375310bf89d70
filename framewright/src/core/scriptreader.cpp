#include "core/scriptreader.h"

#include <strings.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "core/applog.h"
#include "core/contentfaults.h"
#include "core/gameapp.h"
#include "qel2/error.h"
#include "qel2/resource.h"
#include "qel2/trace.h"

using Qel::List;
using Qel::String;
using Qel::TokenFileReader;

namespace {

// Most values one template range may produce.
constexpr int kMaxRangeCount = 10000;

// The outermost template call or include of the read, for messages.
String outerCallNote(const ScriptReaderContext* context) {
  QTRACE();
  if (context->m_sSROuterCall.length() == 0) return String();
  return String(" (") + context->m_sSROuterCall + ")";
}

// Raises the script error of a read that grew past a limit.
[[noreturn]] void expansionTooLarge(const ScriptReaderContext* context, int limit, const char* unit) {
  QTRACE();
  QTHROWF(Qel::FatalErrorException, "Script expands to more than %d %s%s", limit, unit,
          outerCallNote(context).getChars());
}

// Counts a line read or built by the preprocessing of one read.
void countLine(ScriptReaderContext* context) {
  QTRACE();
  if (++context->m_iSRLines > ScriptReader::MAX_SCRIPT_LINES)
    expansionTooLarge(context, ScriptReader::MAX_SCRIPT_LINES, "lines");
}

// Replaces every what in the text by with; refused when the result would
// pass the size limit of a line.
void replaceChecked(const ScriptReaderContext* context, String& text, const char* what, const char* with) {
  QTRACE();
  const size_t whatLength = std::strlen(what);
  long count = 0;
  for (const char* at = std::strstr(text.getChars(), what); at; at = std::strstr(at + whatLength, what)) ++count;
  if (count == 0) return;
  long grown = text.length() + count * (static_cast<long>(std::strlen(with)) - static_cast<long>(whatLength));
  if (grown > ScriptReader::MAX_LINE_BYTES)
    QTHROWF(Qel::FatalErrorException, "Script line expands to more than %d bytes%s", ScriptReader::MAX_LINE_BYTES,
            outerCallNote(context).getChars());
  // What is replaced has no letters, so no case to fold; built in one
  // buffer, as a String grows by exactly each append.
  const size_t withLength = std::strlen(with);
  std::string out;
  out.reserve(static_cast<size_t>(grown));
  const char* from = text.getChars();
  for (const char* at = std::strstr(from, what); at; at = std::strstr(from, what)) {
    out.append(from, static_cast<size_t>(at - from));
    out.append(with, withLength);
    from = at + whatLength;
  }
  out += from;
  text = String(out.c_str(), static_cast<int>(out.size()));
}

// The highest number written right after a "$" in the text; 0 when none.
// No "$k" with a larger k occurs in it.
int highestParameter(const String& text) {
  QTRACE();
  int highest = 0;
  for (int at = text.findChar('$'); at >= 0; at = text.findChar('$', at + 1)) {
    char next = text.at(at + 1);
    if (next < '0' || next > '9') continue;
    int n = Qel::stringToInt(text.getChars() + at + 1);
    if (n > highest) highest = n;
  }
  return highest;
}

// Counts one level of template call or include for the read; raises past the
// limit so that a template that calls itself or files that include each
// other stop with a clear message.
class NestingGuard {
 public:
  NestingGuard(ScriptReaderContext* context, const char* what, const String& name) : m_pContext(context) {
    if (m_pContext->m_iSRNesting >= ScriptReader::MAX_NESTING)
      QTHROWF(Qel::FatalErrorException, "Templates and includes nested deeper than %d levels (%s '%s')",
              ScriptReader::MAX_NESTING, what, name.getChars());
    if (m_pContext->m_iSRNesting == 0) m_pContext->m_sSROuterCall = String::format("%s '%s'", what, name.getChars());
    ++m_pContext->m_iSRNesting;
  }
  ~NestingGuard() {
    if (--m_pContext->m_iSRNesting == 0) m_pContext->m_sSROuterCall = String();
  }
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;

 private:
  ScriptReaderContext* m_pContext;
};

// The tokens joined by single blanks, built in one buffer: a String grows
// by exactly what each append needs.
std::string joinedTokens(const List<String>& tokens) {
  size_t bytes = 0;
  for (const Qel::ListNode<String>* node = tokens.getHeadNode(); node; node = node->next)
    bytes += static_cast<size_t>(node->value.length()) + 1;
  std::string out;
  out.reserve(bytes);
  for (const Qel::ListNode<String>* node = tokens.getHeadNode(); node; node = node->next) {
    if (node != tokens.getHeadNode()) out += ' ';
    out += node->value.getChars();
  }
  return out;
}

String joinTokens(const List<String>& tokens) {
  QTRACE();
  std::string out = joinedTokens(tokens);
  return String(out.c_str(), static_cast<int>(out.size()));
}

// Adds a line to the text the outermost preprocessLines gathers.
void collectLine(ScriptReaderContext* context, const std::string& line) {
  context->m_lSRBytes += static_cast<long>(line.size()) + 1;
  if (context->m_lSRBytes > ScriptReader::MAX_SCRIPT_BYTES)
    expansionTooLarge(context, ScriptReader::MAX_SCRIPT_BYTES, "bytes");
  context->m_sSRCollected += line;
  context->m_sSRCollected += '\n';
  context->m_vSRLineFiles.push_back(context->m_iSRFile);
  context->m_vSRFileLines.push_back(context->m_iSRFileLine);
}

// The keywords preprocessLine acts on; a line starting with one takes the
// token path.
bool isPreprocessorWord(const char* word, size_t length) {
  static const char* const kWords[] = {"template", "deftemplate", "endtemplate", "include", "processgroups"};
  for (const char* keyword : kWords)
    if (std::strlen(keyword) == length && strncasecmp(word, keyword, length) == 0) return true;
  return false;
}

// A line a template built that only reaches the text is gathered from its
// words without making tokens of them: a template's lines can be many and
// long. That is a line whose words hold no template call, preprocessor
// keyword or group, built while no template definition is open. Answers
// whether the line was gathered or is empty; false leaves it to the tokens.
bool collectPlainLine(const ScriptReader* reader, ScriptReaderContext* context, const String& line) {
  if (context->m_iSRCollecting == 0 || context->m_pSRTemplate) return false;
  const char* text = line.getChars();
  if (text[std::strspn(text, " ")] == '@') return false;
  std::string words;
  words.reserve(static_cast<size_t>(line.length()));
  for (size_t at = 0; text[at];) {
    if (text[at] == ' ') {
      ++at;
      continue;
    }
    size_t end = at;
    while (text[end] && text[end] != ' ') ++end;
    if (words.empty() && (text[at] == '@' || isPreprocessorWord(text + at, end - at))) return false;
    if (reader->isGrouping() && (text[at] == '[' || text[at] == '(')) return false;
    if (!words.empty()) words += ' ';
    words.append(text + at, end - at);
    at = end;
  }
  if (!words.empty()) collectLine(context, words);
  return true;
}

bool endsWith(const String& s, char c) { return s.length() > 0 && s.at(s.length() - 1) == c; }

// Lets preprocessLine gather lines in the context while preprocessLines
// runs; the outermost one hands them to the output when it ends, also when
// it ends with an error.
class Collecting {
 public:
  Collecting(ScriptReaderContext* context, String& output) : m_pContext(context), m_output(output) {
    if (m_pContext->m_iSRCollecting++ == 0) {
      m_pContext->m_sSRCollected.clear();
      m_pContext->m_lSRBytes = output.length();
      m_pContext->m_vSRLineFiles.clear();
      m_pContext->m_vSRFileLines.clear();
    }
  }
  ~Collecting() {
    if (--m_pContext->m_iSRCollecting > 0) return;
    m_output += m_pContext->m_sSRCollected.c_str();
    std::string().swap(m_pContext->m_sSRCollected);
  }
  Collecting(const Collecting&) = delete;
  Collecting& operator=(const Collecting&) = delete;

 private:
  ScriptReaderContext* m_pContext;
  String& m_output;
};

// Keeps the place of the line being preprocessed across a nested read.
class PlaceGuard {
 public:
  explicit PlaceGuard(ScriptReaderContext* context)
      : m_pContext(context), m_iFile(context->m_iSRFile), m_iLine(context->m_iSRFileLine) {}
  ~PlaceGuard() {
    m_pContext->m_iSRFile = m_iFile;
    m_pContext->m_iSRFileLine = m_iLine;
  }
  PlaceGuard(const PlaceGuard&) = delete;
  PlaceGuard& operator=(const PlaceGuard&) = delete;

 private:
  ScriptReaderContext* m_pContext;
  int m_iFile;
  int m_iLine;
};

// Makes the reader's current line the place of what preprocessing writes.
void takePlace(ScriptReaderContext* context, TokenFileReader* reader) {
  String file = reader->getFileName();
  int index = context->m_iSRFile;
  if (index < 0 || context->m_lSRFiles[index] != file) {
    index = context->m_lSRFiles.indexOf(file);
    if (index < 0) {
      context->m_lSRFiles.add(file);
      index = context->m_lSRFiles.size() - 1;
    }
  }
  context->m_iSRFile = index;
  context->m_iSRFileLine = reader->getFileLine();
}

// The line reader over the preprocessed text: the last lines of the text,
// those the read gathered, keep the places they came from.
TokenFileReader* placedReader(const ScriptReaderContext* context, const String& output, const String& name) {
  QTRACE();
  std::unique_ptr<TokenFileReader> result(new TokenFileReader());
  result->setName(name.getChars());
  const char* text = output.getChars();
  long count = 0;
  for (const char* p = text; *p; ++p)
    if (*p == '\n' || p[1] == 0) ++count;
  const long placed = static_cast<long>(context->m_vSRLineFiles.size());
  const long unplaced = count >= placed ? count - placed : count;
  long k = 0;
  for (const char* p = text; *p; ++k) {
    const char* end = std::strchr(p, '\n');
    if (!end) end = p + std::strlen(p);
    String line(p, static_cast<int>(end - p));
    if (k >= unplaced && count >= placed) {
      const size_t at = static_cast<size_t>(k - unplaced);
      const int file = context->m_vSRLineFiles[at];
      result->addLine(line, file >= 0 ? context->m_lSRFiles[file].getChars() : "", context->m_vSRFileLines[at]);
    } else {
      result->addLine(line, "", 0);
    }
    p = *end ? end + 1 : end;
  }
  return result.release();
}

}  // namespace

void ScriptReader::requireTokens(const List<String>& tokens, int count) {
  if (tokens.size() < count) Qel::throwTooFewArguments(tokens.isEmpty() ? String() : tokens[0], count - 1, tokens.size() - 1);
}

const String& ScriptReader::tokenAt(const List<String>& tokens, int index) {
  requireTokens(tokens, index + 1);
  return tokens[index];
}

void ScriptReader::requireScope(bool inScope, const List<String>& tokens, const char* where) {
  if (!inScope) QTHROWF(Qel::FatalErrorException, "'%s' must come %s", tokenAt(tokens, 0).getChars(), where);
}

List<String> ScriptReader::wordList(const char* const* words) {
  List<String> list;
  for (; *words; ++words) list.add(String(*words));
  return list;
}

bool ScriptReader::isListed(const char* const* words, const String& word) {
  for (; *words; ++words)
    if (word == *words) return true;
  return false;
}

List<String> ScriptReader::getPreprocessorKeywords() {
  static const char* const kWords[] = {"include", "deftemplate", "endtemplate", "template", "processgroups", nullptr};
  return wordList(kWords);
}

bool ScriptReader::isNumber(const char* word) {
  const char* p = word;
  if (*p == '+' || *p == '-') ++p;
  bool digits = false;
  for (; *p >= '0' && *p <= '9'; ++p) digits = true;
  if (*p == '.')
    for (++p; *p >= '0' && *p <= '9'; ++p) digits = true;
  if (!digits) return false;
  if (*p == 'e' || *p == 'E') {
    ++p;
    if (*p == '+' || *p == '-') ++p;
    if (*p < '0' || *p > '9') return false;
    while (*p >= '0' && *p <= '9') ++p;
  }
  return *p == 0;
}

const String& ScriptReader::numberAt(const List<String>& tokens, int index) {
  const String& word = tokenAt(tokens, index);
  if (!isNumber(word.getChars()))
    QTHROWF(Qel::FatalErrorException, "'%s': '%s' is not a number", tokens[0].getChars(), word.getChars());
  return word;
}

int ScriptReader::intAt(const List<String>& tokens, int index) {
  return Qel::stringToInt(numberAt(tokens, index).getChars());
}

float ScriptReader::floatAt(const List<String>& tokens, int index) {
  return Qel::stringToFloat(numberAt(tokens, index).getChars());
}

namespace {

// Whether the reader's grouping would change the tokens: only a token that
// opens a group does, so a line without one is left as it is, uncopied.
bool opensGroup(const ScriptReader* reader, const List<String>& tokens) {
  if (!reader->isGrouping()) return false;
  for (const Qel::ListNode<String>* node = tokens.getHeadNode(); node; node = node->next) {
    char first = node->value.at(0);
    if (first == '[' || first == '(') return true;
  }
  return false;
}

// Groups a line's tokens in place. A line that grouping leaves without
// tokens held nothing but a group that was never closed: that is the error,
// named by the group's text.
void groupLine(ScriptReader* reader, List<String>& tokens) {
  QTRACE();
  if (!opensGroup(reader, tokens)) return;
  List<String> grouped = reader->groupTokens(tokens);
  // The grouping leaves out a group that is still open when another one
  // starts or the line ends.
  int open = -1;
  int unclosed = -1;
  int until = tokens.size();
  for (int i = 0; i < tokens.size() && unclosed < 0; ++i) {
    const String& token = tokens[i];
    if (token.at(0) == '[' || token.at(0) == '(') {
      if (open >= 0) {
        unclosed = open;
        until = i;
      }
      open = i;
    }
    if (open >= 0 && (endsWith(token, ']') || endsWith(token, ')'))) open = -1;
  }
  if (unclosed < 0) unclosed = open;
  if (unclosed < 0) {
    tokens = std::move(grouped);
    return;
  }
  String group;
  for (int i = unclosed; i < until; ++i) {
    if (i > unclosed) group += " ";
    group += tokens[i];
  }
  QTHROWF(Qel::FatalErrorException, "Unclosed group '%s'", group.getChars());
}

}  // namespace

// --- ScriptReaderTemplate ---

ScriptReaderTemplate::ScriptReaderTemplate() : m_iParams(0) {
  QTRACE();
  reset();
}

ScriptReaderTemplate::~ScriptReaderTemplate() {}

void ScriptReaderTemplate::reset() {
  QTRACE();
  m_iRangeToken = 0;
  m_iRangeCount = 0;
  m_iRangeFirst = 0;
  m_iRangeWidth = 1;
}

// --- ScriptReaderContext ---

ScriptReaderContext::ScriptReaderContext() : m_hSRTemplates(97) {}

ScriptReaderContext::~ScriptReaderContext() {
  QTRACE();
  m_hSRTemplates.clear();
  m_pSRTemplate.release();
}

// --- ScriptReader ---

ScriptReader::ScriptReader()
    : m_bSREcho(false),
      m_bSRPaused(false),
      m_iSRIncludeDepth(0),
      m_iSRToken(0),
      m_pSRPausedReader(nullptr),
      m_pSRPausedContext(nullptr),
      m_bSRStrict(true),
      m_bSRGroups(true) {}

ScriptReader::~ScriptReader() {
  QTRACE();
  delete m_pSROwnContext;
}

ScriptReader* ScriptReader::getHandler() { return this; }

void ScriptReader::setEcho(bool on) { m_bSREcho = on; }

bool ScriptReader::getEcho() { return m_bSREcho; }

void ScriptReader::onReadDone() {}

void ScriptReader::checkScript(TokenFileReader*, ScriptReaderContext*) {}

void ScriptReader::readScript(const char* name, ScriptReaderContext* context) {
  QTRACE();
  String output;
  std::unique_ptr<TokenFileReader> reader(preprocess(name, context, output));
  checkScript(reader.get(), context);
  runCommands(reader.release(), context);
}

TokenFileReader* ScriptReader::preprocess(const char* name, ScriptReaderContext* context, String& output) {
  QTRACE();
  Qel::TraceFrame::setNote(name);
  GameApp* app = GameApp::getInstance();
  QASSERT(app);
  Qel::SmartPtr<Qel::Resource> resource = app->getResource(name);
  String text = resource->toString();
  resource.release();
  std::unique_ptr<TokenFileReader> reader(new TokenFileReader(text.getChars()));
  reader->setName(name);
  return preprocessLines(reader.get(), context, output);
}

TokenFileReader* ScriptReader::preprocessLines(TokenFileReader* reader, ScriptReaderContext* context,
                                               String& output) {
  QTRACE();
  std::unique_ptr<ScriptReaderContext> own;
  if (!context) {
    own.reset(new ScriptReaderContext());
    context = own.get();
  }
  ScriptReader* handler = getHandler();
  // A new read starts its counts afresh; includes add to their reader's.
  const bool outermost = context->m_iSRNesting == 0;
  if (outermost) {
    context->m_iSRLines = 0;
    context->m_lSRBuilt = 0;
  }
  {
    Collecting collecting(context, output);
    PlaceGuard place(context);
    while (!reader->atEnd()) {
      reader->nextLine();
      takePlace(context, reader);
      countLine(context);
      // The line's tokens are taken, not copied: nothing asks the line
      // reader for them again before its next line.
      List<String> tokens = std::move(reader->getTokens());
      String line = joinTokens(tokens);
      if (m_bSREcho) logPrintf("Preprocessing Line: \"%s : \"\n", line.getChars());
      if (tokens.size() > 0 && (tokens[0].lower() == "template" || tokens[0].at(0) == '@')) {
        tokens = groupTokens(tokens);
        line = joinTokens(tokens);
      }
      Qel::TraceFrame::setNote(line.getChars());
      try {
        handler->preprocessLine(context, tokens, reader, output);
      } catch (Qel::Exception& e) {
        reader->placeError(e);
        throw;
      }
    }
  }
  if (outermost && context->m_pSRTemplate) {
    // The definition would swallow the rest of the script: it never ended.
    String name = context->m_pSRTemplate->m_sName;
    String where = context->m_pSRTemplate->m_sPlace;
    context->m_hSRTemplates.remove(name);
    context->m_pSRTemplate.release();
    QTHROW_AT(where.getChars(), "DefTemplate %s without matching EndTemplate", name.getChars());
  }
  // An include's lines reach the text only when the outermost read ends.
  if (!outermost) return new TokenFileReader();
  TokenFileReader* result = placedReader(context, output, reader->getName());
  context->m_vSRLineFiles.clear();
  context->m_vSRFileLines.clear();
  return result;
}

void ScriptReader::preprocessLine(ScriptReaderContext* context, List<String>& lTokens, TokenFileReader* reader,
                                  String& output) {
  QTRACE();
  QASSERT(context);
  String command = lTokens[0].lower();
  Qel::SmartPtr<ScriptReaderTemplate> open = context->m_pSRTemplate;

  if (open) {
    if (command == "deftemplate") {
      requireTokens(lTokens, 2);
      QTHROW(Qel::FatalErrorException, "Nested template definition not supported");
    }
    if (command == "endtemplate") {
      if (m_bSREcho) {
        logPrintf("Finished defining template %s : \n", open->m_sName.getChars());
        logPrintf("-------------\n");
        for (int i = 0; i < open->m_lLines.size(); ++i) logPrintf("%s\n", open->m_lLines[i].getChars());
        logPrintf("-------------\n");
      }
      open->m_iParams = 0;
      for (int i = 0; i < open->m_lLines.size(); ++i) {
        const String& body = open->m_lLines[i];
        for (int at = body.findChar('$'); at >= 0; at = body.findChar('$', at + 1)) {
          char next = body.at(at + 1);
          if (next < '0' || next > '9') continue;
          int n = Qel::stringToInt(body.getChars() + at + 1);
          if (n > open->m_iParams) open->m_iParams = n;
        }
      }
      if (m_bSREcho) logPrintf("Template has %d parameters\n", open->m_iParams);
      context->m_pSRTemplate.release();
      if (open->m_iParams > MAX_TEMPLATE_PARAMS) {
        context->m_hSRTemplates.remove(open->m_sName);
        QTHROWF(Qel::FatalErrorException, "Template '%s' uses parameters above $%d", open->m_sName.getChars(),
                MAX_TEMPLATE_PARAMS);
      }
      return;
    }
    String line = joinTokens(lTokens);
    if (m_bSREcho) logPrintf("Adding to template : %s\n", line.getChars());
    open->m_lLines.add(line);
    return;
  }

  if (lTokens[0].at(0) == '@') {
    lTokens.set(0, lTokens[0].mid(1));
    expandTemplate(context, lTokens, reader, output);
    return;
  }
  if (command == "template") {
    requireTokens(lTokens, 2);
    lTokens.removeAt(0);
    expandTemplate(context, lTokens, reader, output);
    return;
  }
  if (command == "deftemplate") {
    requireTokens(lTokens, 2);
    Qel::SmartPtr<ScriptReaderTemplate> made(new ScriptReaderTemplate());
    made->m_sName = lTokens[1].lower();
    if (reader) made->m_sPlace = reader->getPlace();
    context->m_pSRTemplate = made;
    context->m_hSRTemplates.set(made->m_sName, made);
    if (m_bSREcho) logPrintf("Started defining template %s\n", made->m_sName.getChars());
    return;
  }
  if (command == "endtemplate") QTHROW(Qel::FatalErrorException, "EndTemplate without matching DefTemplate");
  if (command == "include") {
    requireTokens(lTokens, 2);
    String name = lTokens[1];
    NestingGuard guard(context, "include", name);
    ++m_iSRIncludeDepth;
    try {
      delete preprocess(name.getChars(), context, output);
    } catch (...) {
      --m_iSRIncludeDepth;
      throw;
    }
    --m_iSRIncludeDepth;
    return;
  }
  if (command == "processgroups") {
    requireTokens(lTokens, 2);
    m_bSRGroups = getBool(lTokens, 1);
    return;
  }
  if (context->m_iSRCollecting == 0) {
    output += joinTokens(lTokens);
    output += "\n";
    return;
  }
  collectLine(context, joinedTokens(lTokens));
}

void ScriptReader::expandRange(ScriptReaderContext* context, const List<String>& tokens) {
  QTRACE();
  String name = tokens[0].lower();
  if (!context->m_hSRTemplates.hasKey(name))
    QTHROWF(Qel::FatalErrorException, "Undefined template '%s'", tokens[0].getChars());
  Qel::SmartPtr<ScriptReaderTemplate> t = context->m_hSRTemplates.get(name);
  t->reset();
  for (int i = 0; i < tokens.size(); ++i) {
    const String& token = tokens[i];
    if (token.at(0) != '{') continue;
    int comma = token.findChar(',');
    // Without a comma the token is no range.
    if (comma < 0) return;
    String first = token.substring(1, comma - 1);
    int zeros = 0;
    while (zeros < first.length() && first.at(zeros) == '0') ++zeros;
    int from = Qel::stringToInt(first.getChars());
    int to = Qel::stringToInt(token.getChars() + comma + 1);
    long count = static_cast<long>(to) - from + 1;
    if (count > kMaxRangeCount)
      QTHROWF(Qel::FatalErrorException, "Template range %s has more than %d values", token.getChars(), kMaxRangeCount);
    t->m_iRangeWidth = 1 + zeros;
    t->m_iRangeFirst = from;
    t->m_iRangeCount = static_cast<int>(count < 0 ? 0 : count);
    t->m_iRangeToken = i;
    return;
  }
}

void ScriptReader::expandTemplate(ScriptReaderContext* context, List<String>& tokens, TokenFileReader* reader,
                                  String& output) {
  QTRACE();
  String name = tokens[0].lower();
  if (!context->m_hSRTemplates.hasKey(name))
    QTHROWF(Qel::FatalErrorException, "Undefined template '%s'", tokens[0].getChars());
  NestingGuard guard(context, "template", tokens[0]);
  Qel::SmartPtr<ScriptReaderTemplate> t = context->m_hSRTemplates.get(name);

  List<String> grouped;
  const bool regroup = opensGroup(this, tokens);
  if (regroup) grouped = groupTokens(tokens);
  const List<String>& args = regroup ? grouped : tokens;
  expandRange(context, args);
  // The range is read now: a nested call of the same template resets it. The
  // body and name stay: t is held, and a template defined again under its
  // name during the expansion is a new one.
  const List<String>& body = t->m_lLines;
  const String& templateName = t->m_sName;
  const int n = args.size() - 1;
  const int p = t->m_iParams;
  const bool ranged = t->m_iRangeCount >= 1;
  const int rangeToken = t->m_iRangeToken;
  const int rangeFirst = t->m_iRangeFirst;
  const int rangeWidth = t->m_iRangeWidth;
  const int repeats = ranged ? t->m_iRangeCount : 1;
  // "$@" stands for the arguments past the parameters: measured before it is
  // built, so a call whose extra arguments alone pass the line limit costs
  // no more than counting them.
  size_t extraBytes = 0;
  for (int k = p + 1; k <= n; ++k) extraBytes += static_cast<size_t>(args[k].length()) + 1;
  if (extraBytes > static_cast<size_t>(MAX_LINE_BYTES))
    QTHROWF(Qel::FatalErrorException, "Script line expands to more than %d bytes%s", MAX_LINE_BYTES,
            outerCallNote(context).getChars());
  std::string joined;
  joined.reserve(extraBytes);
  for (int k = p + 1; k <= n; ++k) {
    if (k > p + 1) joined += ' ';
    joined += args[k].getChars();
  }
  const String extra(joined.c_str());

  // An empty body builds nothing however often a range repeats it.
  if (body.isEmpty()) return;
  // Parameters are replaced from the highest number down. A number above
  // the highest "$k" left in the line replaces nothing and is skipped.
  for (int g = 0; g < repeats; ++g) {
    for (int i = 0; i < body.size(); ++i) {
      countLine(context);
      String line = body[i];
      replaceChecked(context, line, "$0", templateName.getChars());
      int highest = highestParameter(line);
      for (int k = p; k >= n + 1; --k) {
        if (k > highest) {
          k = highest + 1;
          continue;
        }
        replaceChecked(context, line, String::format("$%d", k).getChars(), "");
        highest = highestParameter(line);
      }
      for (int k = n; k >= 1; --k) {
        if (k > highest) {
          k = highest + 1;
          continue;
        }
        String value = ranged && k == rangeToken ? String::format("%0*d", rangeWidth, rangeFirst + g) : args[k];
        replaceChecked(context, line, String::format("$%d", k).getChars(), value.getChars());
        highest = highestParameter(line);
      }
      replaceChecked(context, line, "$@", extra.getChars());
      // Every line a template builds counts, also one that calls another
      // template and never reaches the text.
      context->m_lSRBuilt += line.length() + 1;
      if (context->m_lSRBuilt > MAX_SCRIPT_BYTES) expansionTooLarge(context, MAX_SCRIPT_BYTES, "bytes");
      if (collectPlainLine(this, context, line)) continue;
      List<String> lineTokens = line.split(" ");
      if (lineTokens.isEmpty()) continue;
      groupLine(this, lineTokens);
      preprocessLine(context, lineTokens, reader, output);
    }
  }
}

void ScriptReader::runCommands(TokenFileReader* reader, ScriptReaderContext* context) {
  QTRACE();
  std::unique_ptr<ScriptReaderContext> made;
  if (!context) {
    made.reset(new ScriptReaderContext());
    context = made.get();
  }
  ScriptReader* handler = getHandler();
  try {
    while (!reader->atEnd() && !m_bSRPaused) {
      reader->nextLine();
      List<String> tokens = std::move(reader->getTokens());
      if (m_bSREcho) logPrintf("Reading Line: \"%s : \"\n", joinTokens(tokens).getChars());
      try {
        if (!context->m_pSRTemplate) groupLine(this, tokens);
        Qel::TraceFrame::setNote(joinTokens(tokens).getChars());
        handler->processLine(context, tokens, reader);
      } catch (Qel::Exception& e) {
        reader->placeError(e);
        // A check of a whole case goes on with the next line.
        if (!reportContentFault(e)) throw;
      }
    }
  } catch (...) {
    // The read is over: free what it owns unless a pause holds it.
    if (m_bSRPaused) {
      if (made) m_pSROwnContext = made.release();
    } else if (m_iSRIncludeDepth == 0) {
      delete reader;
      if (context == m_pSROwnContext) {
        delete m_pSROwnContext;
        m_pSROwnContext = nullptr;
      }
    }
    throw;
  }
  if (m_bSRPaused) {
    // A context made here lives until the paused read ends.
    if (made) m_pSROwnContext = made.release();
    return;
  }
  if (m_iSRIncludeDepth != 0) return;
  onReadDone();
  delete reader;
  if (context == m_pSROwnContext) {
    delete m_pSROwnContext;
    m_pSROwnContext = nullptr;
  }
}

bool ScriptReader::processLine(ScriptReaderContext*, List<String>& tokens, TokenFileReader*) {
  QTRACE();
  if (m_bSRStrict) QTHROWF(Qel::FatalErrorException, "Unknown command '%s'", tokens[0].getChars());
  return false;
}

List<String> ScriptReader::groupLineTokens(const List<String>& tokens) {
  List<String> grouped(tokens);
  groupLine(this, grouped);
  return grouped;
}

List<String> ScriptReader::groupTokens(const List<String>& tokens) {
  QTRACE();
  if (!m_bSRGroups) return tokens;
  List<String> out;
  bool open = false;
  String group;
  for (int i = 0; i < tokens.size(); ++i) {
    const String& token = tokens[i];
    char first = token.at(0);
    if (first == '[') {
      group = token.mid(1);
      open = true;
    } else if (first == '(') {
      group = token;
      open = true;
    } else if (open) {
      group += " ";
      group += token;
    } else {
      out.add(token);
      continue;
    }
    if (endsWith(token, ']')) {
      out.add(group.left(-1));
      open = false;
    } else if (endsWith(token, ')')) {
      out.add(group);
      open = false;
    }
  }
  return out;
}

void ScriptReader::pause(TokenFileReader* reader, ScriptReaderContext* context) {
  QTRACE();
  QASSERT(!m_bSRPaused);
  m_bSRPaused = true;
  m_pSRPausedReader = reader;
  m_pSRPausedContext = context;
}

void ScriptReader::resume() {
  QTRACE();
  QASSERT(m_bSRPaused);
  m_bSRPaused = false;
  TokenFileReader* reader = m_pSRPausedReader;
  ScriptReaderContext* context = m_pSRPausedContext;
  m_pSRPausedReader = nullptr;
  m_pSRPausedContext = nullptr;
  runCommands(reader, context);
}

int ScriptReader::takeIndex(int index) {
  if (index != -1) m_iSRToken = index;
  return m_iSRToken;
}

Point ScriptReader::getPoint(const List<String>& tokens, int index) {
  QTRACE();
  int x = getInt(tokens, index);
  int y = getInt(tokens, -1);
  return Point(static_cast<float>(x), static_cast<float>(y));
}

Rect ScriptReader::getRect(const List<String>& tokens, int index) {
  QTRACE();
  int left = getInt(tokens, index);
  int top = getInt(tokens, -1);
  int right = getInt(tokens, -1);
  int bottom = getInt(tokens, -1);
  return Rect(left, top, right, bottom, true);
}

bool ScriptReader::getBool(const List<String>& tokens, int index) {
  QTRACE();
  int i = takeIndex(index);
  String word = tokenAt(tokens, i).lower();
  m_iSRToken = i + 1;
  if (word == "true" || word == "yes" || word == "1") return true;
  if (word == "false" || word == "no" || word == "0") return false;
  QTHROWF(Qel::FatalErrorException, "Invalid boolean value '%s'", word.getChars());
}

int ScriptReader::getInt(const List<String>& tokens, int index) {
  QTRACE();
  int i = takeIndex(index);
  int value = intAt(tokens, i);
  m_iSRToken = i + 1;
  return value;
}

float ScriptReader::getFloat(const List<String>& tokens, int index) {
  QTRACE();
  int i = takeIndex(index);
  float value = floatAt(tokens, i);
  m_iSRToken = i + 1;
  return value;
}

String ScriptReader::getString(const List<String>& tokens, int index, bool lower) {
  QTRACE();
  int i = takeIndex(index);
  String value = lower ? tokenAt(tokens, i).lower() : tokenAt(tokens, i);
  m_iSRToken = i + 1;
  return value;
}

Qel::SmartPtr<Image> ScriptReader::getImage(const List<String>& tokens, int index) {
  QTRACE();
  String name = getString(tokens, index, true);
  GameApp* app = GameApp::getInstance();
  QASSERT(app);
  return app->getImage(name.getChars());
}

Qel::SmartPtr<Grid> ScriptReader::getGrid(const List<String>& tokens) {
  QTRACE();
  Qel::SmartPtr<Grid> grid(new Grid());
  grid->columns = getInt(tokens, -1);
  grid->rows = getInt(tokens, -1);
  grid->cellWidth = getFloat(tokens, -1);
  grid->cellHeight = getFloat(tokens, -1);
  if (tokens.size() > 5) grid->origin = getPoint(tokens, -1);
  if (tokens.size() > 7) grid->cellOffset = getPoint(tokens, -1);
  return grid;
}

String ScriptReader::getRestOfLine(const List<String>& tokens, int index) {
  QTRACE();
  int i = takeIndex(index);
  std::string out;
  for (int k = i; k < tokens.size(); ++k) {
    if (k > i) out += ' ';
    out += tokens[k].getChars();
  }
  return String(out.c_str(), static_cast<int>(out.size()));
}
