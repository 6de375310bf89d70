/*
 * Turns the text of a tree file into a root Object, with all the work run by the constructor. The
 * text is indexed into characters and lines, cut into tokens, parsed by recursive descent over one
 * shared cursor, and then walked to replace template uses with filled-in copies of their
 * definitions. The methods that parse one kind of value share a convention: each takes a token
 * and, if it does not start that kind, puts it back and returns null, so parseValue can try them
 * in turn. Constructs being parsed are kept on a list, from which the error for a text that ends
 * too early is made.
 */
#include "puzzles/treereader.h"

#include <cstring>
#include <string>

#include <qel2/error.h>
#include <qel2/trace.h>

#include "core/applog.h"

namespace {

// Bytes from a character's first byte to the next one's, as String steps.
int stepSize(unsigned char b) {
  if (b < 0x80) return 1;
  // 0x80 to 0xBF never starts a UTF-8 character. A stray one still steps four bytes and takes the
  // next three along, even if they are ASCII.
  if (b < 0xC0) return 4;
  if (b < 0xE0) return 2;
  if (b < 0xF0) return 3;
  return 4;
}

// These characters form a token by themselves and also end a word, parameter or template name they
// follow. Each one except ':' needs its own case in singleKind.
bool isSingle(char c) {
  return c == '{' || c == '}' || c == '[' || c == ']' || c == '(' || c == ')' || c == ',' || c == '=' ||
         c == ':';
}

int singleKind(char c) {
  switch (c) {
    case '{': return TreeReader::TOKEN_OPEN_BRACE;
    case '}': return TreeReader::TOKEN_CLOSE_BRACE;
    case '[': return TreeReader::TOKEN_OPEN_BRACKET;
    case ']': return TreeReader::TOKEN_CLOSE_BRACKET;
    case '(': return TreeReader::TOKEN_OPEN_PAREN;
    case ')': return TreeReader::TOKEN_CLOSE_PAREN;
    case ',': return TreeReader::TOKEN_COMMA;
    case '=': return TreeReader::TOKEN_EQUALS;
    // Stands for ':' because callers test isSingle first; a character added there without a case
    // here would read as a colon.
    default: return TreeReader::TOKEN_COLON;
  }
}

// Values in a tree, the depth of its deepest branch and its bytes of text.
struct Measure {
  int values = 0;
  int depth = 0;
  long bytes = 0;
};

// expand passes the depth of the use as level, so m.depth is the depth the values get once in
// place. Null counts for nothing, and a Variable counts as a value without text. {a: [1, 22]}
// measured at level 3 gives 4 values, depth 5 and 3 bytes.
void measure(Value* v, int level, Measure& m) {
  if (!v) return;
  ++m.values;
  if (level > m.depth) m.depth = level;
  if (Literal* lit = v->asLiteral()) {
    m.bytes += lit->getString().length();
  } else if (Array* a = v->asArray()) {
    for (int i = 0; i < a->size(); ++i) measure(a->get(i).get(), level + 1, m);
  } else if (Object* o = v->asObject()) {
    Object::Members members = o->getMembers();
    Qel::List<Qel::String> names = members.getKeys();
    for (int i = 0; i < names.size(); ++i) measure(members.get(names[i]).get(), level + 1, m);
  } else if (ObjectTemplate* t = v->asTemplate()) {
    for (int i = 0; i < t->getArgumentCount(); ++i) measure(t->getArgument(i).get(), level + 1, m);
  }
}

}  // namespace

// Keeps a construct on the reader's list of open ones while it is parsed.
class OpenGuard {
 public:
  OpenGuard(std::vector<std::pair<Qel::String, int>>& open, const Qel::String& what, int line) : m_open(open) {
    m_open.emplace_back(what, line);
  }
  // Runs on every way out, an error included, so the back of the list is the innermost construct
  // still open.
  ~OpenGuard() { m_open.pop_back(); }
  // A copy would take off an entry that belongs to another guard.
  OpenGuard(const OpenGuard&) = delete;
  OpenGuard& operator=(const OpenGuard&) = delete;

 private:
  std::vector<std::pair<Qel::String, int>>& m_open;
};

TreeReader::TreeReader(const char* sChunk, const char* fileName) : m_sFileName(fileName ? fileName : "") {
  QTRACE();
  QASSERT(sChunk);
  const char* start = sChunk;
  // Skips a UTF-8 byte order mark, which would otherwise become part of the first word. The tests
  // stop at the first mismatch, so a text shorter than three bytes is not read past its
  // terminator.
  if (static_cast<unsigned char>(start[0]) == 0xEF && static_cast<unsigned char>(start[1]) == 0xBB &&
      static_cast<unsigned char>(start[2]) == 0xBF)
    start += 3;
  m_sText = start;
  const char* text = m_sText.getChars();
  int length = m_sText.length();
  int line = 1;
  for (int at = 0; at < length;) {
    m_lCharStarts.push_back(at);
    m_lCharLines.push_back(line);
    if (text[at] == '\n' || (text[at] == '\r' && text[at + 1] != '\n')) ++line;
    int step = stepSize(static_cast<unsigned char>(text[at]));
    // A multi-byte character cut off by the end of the text stops there, so no offset lies beyond
    // the text.
    for (int k = 0; k < step && at < length; ++k) ++at;
  }
  // readChar takes a character's size from two neighbouring offsets, so the last character needs
  // this extra one; hence the count is one less than the entries.
  m_lCharStarts.push_back(length);
  m_iCharacterCount = static_cast<int>(m_lCharStarts.size()) - 1;

  try {
    tokenize();
    m_iTokenCount = static_cast<int>(m_lTokens.size());
    parseRoot();
  } catch (Qel::Exception& e) {
    // The place of an error that names none: the token being read.
    int at = m_iCursor > 0 ? m_iCursor - 1 : 0;
    if (at >= m_iTokenCount) at = m_iTokenCount - 1;
    Qel::placeMessage(e, placeAt(at >= 0 ? m_lTokens[at]->line : 0).getChars());
    // No destructor runs for a constructor that raises.
    deleteTokens();
    throw;
  } catch (...) {
    deleteTokens();
    throw;
  }
}

Qel::String TreeReader::placeAt(int line) const {
  if (line <= 0) return m_sFileName;
  if (m_sFileName.length() == 0) return Qel::String::format("line %d", line);
  return Qel::String::format("%s:%d", m_sFileName.getChars(), line);
}

void TreeReader::endedInside() {
  const int last = m_iTokenCount > 0 ? m_lTokens[m_iTokenCount - 1]->line : 0;
  if (m_lOpen.empty()) QTHROW_AT(placeAt(last).getChars(), "the file ends where a value should follow");
  const auto& open = m_lOpen.back();
  QTHROW_AT(placeAt(last).getChars(), "%s (line %d) is not closed at the end of the file", open.first.getChars(),
            open.second);
}

TreeReader::~TreeReader() {
  QTRACE();
  deleteTokens();
}

// m_pCurrent is the token being built and not on the list. finishToken leaves a fresh one there
// each time, so there is one to free even after a complete run.
void TreeReader::deleteTokens() {
  for (Token* t : m_lTokens) delete t;
  m_lTokens.clear();
  delete m_pCurrent;
  m_pCurrent = nullptr;
}

// Tokenizer

Qel::String TreeReader::readChar() {
  // No range test here: callers ask hasChar first. The result may be several bytes long, so
  // tokenize compares its first byte only when the length is 1.
  int from = m_lCharStarts[m_iCharacterPosition];
  int to = m_lCharStarts[m_iCharacterPosition + 1];
  ++m_iCharacterPosition;
  return Qel::String(m_sText.getChars() + from, to - from);
}

void TreeReader::finishToken() {
  m_lTokens.push_back(m_pCurrent);
  m_pCurrent = new Token();
}

// A state machine whose state is the kind of the token being built. A character that ends one
// token but belongs to the next is put back and read again from TOKEN_NONE. "a=[1]" gives the word
// a, '=', '[', the word 1 and ']'.
void TreeReader::tokenize() {
  QTRACE();
  m_pCurrent = new Token();
  // The token's text grows here; it is stored when the token is finished.
  std::string text;
  auto finish = [&]() {
    m_pCurrent->text = text.c_str();
    text.clear();
    finishToken();
  };
  auto becomeLineEnd = [&]() {
    m_pCurrent->kind = TOKEN_LINE_END;
    text = "\n";
  };
  // The whole text is walked, its last character included.
  while (hasChar()) {
    Qel::String ch = readChar();
    char c = ch.getChars()[0];
    bool single = ch.length() == 1;
    bool blank = single && (c == ' ' || c == '\t');
    bool newline = single && (c == '\r' || c == '\n');
    switch (m_pCurrent->kind) {
      case TOKEN_NONE:
        if (blank) break;
        // readChar has already moved on, so the character at hand is the one before the position.
        m_pCurrent->line = m_lCharLines[m_iCharacterPosition - 1];
        if (newline) {
          becomeLineEnd();
        } else if (single && isSingle(c)) {
          m_pCurrent->kind = singleKind(c);
          text = ch.getChars();
          finish();
        } else if (single && c == '$') {
          m_pCurrent->kind = TOKEN_PARAMETER;
          text = "$";
        } else if (single && c == '@') {
          m_pCurrent->kind = TOKEN_TEMPLATE;
        } else if (single && c == '#') {
          m_pCurrent->kind = TOKEN_COMMENT;
        } else if (single && c == '"') {
          m_pCurrent->kind = TOKEN_STRING;
        } else if (single && c == '\\') {
          if (hasChar()) {
            Qel::String next = readChar();
            char n = next.getChars()[0];
            // The backslash stays in the text, so "\{" begins a word instead of an object. Before
            // any other character it is dropped and that character is read afresh. This holds only
            // where a token starts: later in a word a backslash is plain text, and a brace after
            // it ends the word.
            if (next.length() == 1 && (isSingle(n) || n == '$')) {
              m_pCurrent->kind = TOKEN_WORD;
              text = "\\";
              text += n;
            } else {
              putBackChar();
            }
          }
        } else {
          m_pCurrent->kind = TOKEN_WORD;
          text = ch.getChars();
        }
        break;
      case TOKEN_WORD:
      case TOKEN_PARAMETER:
      case TOKEN_TEMPLATE:
        // Put back so the character makes its own token next: "x:" gives the word x and then the
        // colon.
        if (single && isSingle(c)) {
          finish();
          putBackChar();
        } else if (blank) {
          finish();
        } else if (newline) {
          finish();
          becomeLineEnd();
        } else {
          text += ch.getChars();
        }
        break;
      case TOKEN_STRING:
        if (single && c == '"') {
          finish();
        } else if (single && c == '\\') {
          if (hasChar()) {
            Qel::String next = readChar();
            // An escaped quote keeps its backslash in the text and does not end the string. Before
            // another character the backslash is dropped, so \n written in a string yields just
            // the letter n.
            if (next == "\"") {
              text += "\\\"";
            } else {
              putBackChar();
            }
          }
        } else {
          text += ch.getChars();
        }
        break;
      case TOKEN_COMMENT:
        if (newline)
          finish();
        else
          text += ch.getChars();
        break;
      case TOKEN_LINE_END:
        // A run of line ends and blanks becomes one token, so empty lines add none of their own.
        if (!(blank || newline)) {
          finish();
          putBackChar();
        }
        break;
      default:
        break;
    }
  }
  // The last token may have no character after it to end it; without this a final word with no
  // newline behind it would be lost.
  if (m_pCurrent->kind != TOKEN_NONE) finish();
}

// Token reading

TreeReader::Token* TreeReader::take() {
  // Raises instead of returning null, so the parse loops can read on without an end test of their
  // own.
  if (m_iCursor < 0 || m_iCursor >= m_iTokenCount) endedInside();
  return m_lTokens[m_iCursor++];
}

void TreeReader::skipBoth() {
  while (m_iCursor < m_iTokenCount &&
         (m_lTokens[m_iCursor]->kind == TOKEN_COMMENT || m_lTokens[m_iCursor]->kind == TOKEN_LINE_END))
    ++m_iCursor;
}

// Line ends are left for the caller, because between members, elements and arguments they separate
// just as a comma does.
void TreeReader::skipComments() {
  while (m_iCursor < m_iTokenCount && m_lTokens[m_iCursor]->kind == TOKEN_COMMENT) ++m_iCursor;
}

// Parser

void TreeReader::parseRoot() {
  QTRACE();
  m_pRoot = new Object();
  // One token can't make a member, so such a text gives an empty root and no error.
  if (m_iTokenCount > 1) {
    for (;;) {
      skipBoth();
      if (m_iCursor >= m_iTokenCount) break;
      if (m_lTokens[m_iCursor]->kind != TOKEN_WORD)
        QTHROW_AT(placeAt(m_lTokens[m_iCursor]->line).getChars(), "Only members allowed in root, found '%s'",
                  m_lTokens[m_iCursor]->text.getChars());
      parseMember(m_pRoot.get());
      // At most one token is left, too few for another member; a final line end is passed over
      // this way.
      if (m_iCursor + 1 >= m_iTokenCount) break;
    }
  }
  // Templates are gathered after the whole text is parsed, so a use may stand before its
  // definition in the file.
  TemplateTable table(97);
  parseTemplates(m_pRoot.get(), table);
  expand(m_pRoot.get(), table, 0);
}

void TreeReader::parseMember(Object* object) {
  QTRACE();
  skipBoth();
  Token* nameToken = take();
  Qel::String name = nameToken->text;
  // Opened before the separator is read, so a text that ends right after the name reports this
  // member.
  OpenGuard open(m_lOpen, Qel::String::format("member '%s'", name.getChars()), nameToken->line);
  skipBoth();
  take();  // the separator, whatever it is
  Qel::SmartPtr<Value> value = parseValue();
  object->set(name.getChars(), value);
}

Qel::SmartPtr<Value> TreeReader::parseValue() {
  QTRACE();
  if (m_iDepth >= MAX_DEPTH) QTHROWF(Qel::FatalErrorException, "Tree nested deeper than %d levels", MAX_DEPTH);
  ++m_iDepth;
  // Lowers the depth on every way out, also when an error passes through. Objects, arrays and
  // template uses come back to parseValue for their contents, so the limit bounds the recursion
  // and the stack it needs.
  struct Leave {
    int& depth;
    ~Leave() { --depth; }
  } leave{m_iDepth};
  Qel::SmartPtr<Value> v = parseObject();
  if (!v) v = parseArray();
  if (!v) v = parseLiteral();
  if (!v) v = parseVariable();
  if (!v) v = parseTemplateUse();
  return v;
}

Qel::SmartPtr<Value> TreeReader::parseObject() {
  QTRACE();
  skipBoth();
  Token* brace = take();
  if (brace->kind != TOKEN_OPEN_BRACE) {
    putBack();
    return Qel::SmartPtr<Value>();
  }
  OpenGuard open(m_lOpen, Qel::String("'{'"), brace->line);
  Object* object = new Object();
  // Takes ownership at once, so an error in a member frees the half-built object.
  Qel::SmartPtr<Value> result(object);
  skipBoth();
  Token* s = take();
  while (s->kind != TOKEN_CLOSE_BRACE) {
    putBack();
    parseMember(object);
    skipComments();
    s = take();
    // A comma or line end is taken with the blank lines and comments after it, so a comma before
    // '}' is accepted. With no separator, s is already the next member's name and the loop puts it
    // back.
    if (s->kind == TOKEN_LINE_END || s->kind == TOKEN_COMMA) {
      skipBoth();
      s = take();
    }
  }
  return result;
}

Qel::SmartPtr<Value> TreeReader::parseArray() {
  QTRACE();
  skipBoth();
  Token* bracket = take();
  if (bracket->kind != TOKEN_OPEN_BRACKET) {
    putBack();
    return Qel::SmartPtr<Value>();
  }
  OpenGuard open(m_lOpen, Qel::String("'['"), bracket->line);
  Array* array = new Array();
  Qel::SmartPtr<Value> result(array);
  skipBoth();
  Token* s = take();
  int lastError = -1;
  while (s->kind != TOKEN_CLOSE_BRACKET) {
    putBack();
    array->add(parseValue());
    skipComments();
    s = take();
    if (s->kind != TOKEN_CLOSE_BRACKET && s->kind != TOKEN_COMMA && s->kind != TOKEN_LINE_END) {
      int at = m_iCursor - 1;
      // The same token twice: the report ran to the end of the text and
      // the array can't be closed any more.
      if (at == lastError) {
        // With the cursor at the end, take raises through endedInside, which names the innermost
        // open construct.
        m_iCursor = m_iTokenCount;
        take();
      }
      lastError = at;
      reportParseError(s->line);
    }
    if (s->kind == TOKEN_LINE_END || s->kind == TOKEN_COMMA) {
      skipBoth();
      s = take();
    }
  }
  return result;
}

// Words and quoted strings give the same kind of value, so 5 and "5" can't be told apart later.
Qel::SmartPtr<Value> TreeReader::parseLiteral() {
  QTRACE();
  skipBoth();
  Token* t = take();
  if (t->kind != TOKEN_WORD && t->kind != TOKEN_STRING) {
    putBack();
    return Qel::SmartPtr<Value>();
  }
  return Qel::SmartPtr<Value>(new Literal(t->text.getChars()));
}

Qel::SmartPtr<Value> TreeReader::parseVariable() {
  QTRACE();
  skipBoth();
  Token* t = take();
  if (t->kind != TOKEN_PARAMETER) {
    putBack();
    return Qel::SmartPtr<Value>();
  }
  Qel::List<int> numbers;
  while (t->kind != TOKEN_COLON) {
    int length = t->text.length();
    char last = length > 0 ? t->text.getChars()[length - 1] : 0;
    // Only the last character counts: $3 gives 3, $12 gives 2 and $x gives 0. Arguments are bound
    // from 1 up, so number 0 stays an empty text.
    numbers.add(last >= '0' && last <= '9' ? last - '0' : 0);
    skipComments();
    t = take();
    if (t->kind == TOKEN_COMMA) {
      skipBoth();
      t = take();
    }
  }
  Qel::SmartPtr<Value> format = parseLiteral();
  // Without a format the reference reads as no value.
  if (!format) return Qel::SmartPtr<Value>();
  return Qel::SmartPtr<Value>(new Variable(numbers, format->asLiteral()->getString().getChars()));
}

Qel::SmartPtr<Value> TreeReader::parseTemplateUse() {
  QTRACE();
  skipBoth();
  Token* t = take();
  if (t->kind != TOKEN_TEMPLATE) {
    putBack();
    return Qel::SmartPtr<Value>();
  }
  ObjectTemplate* use = new ObjectTemplate(t->text.getChars());
  Qel::SmartPtr<Value> result(use);
  // The line is kept outside the value, keyed by its address, so expand can place an error long
  // after the token was read.
  m_hUseLines[use] = t->line;
  OpenGuard open(m_lOpen, Qel::String::format("'@%s('", t->text.getChars()), t->line);
  skipBoth();
  take();  // the opening parenthesis
  skipBoth();
  Token* s = take();
  while (s->kind != TOKEN_CLOSE_PAREN) {
    putBack();
    int before = m_iCursor;
    Qel::SmartPtr<Value> arg = parseValue();
    // A token that starts no value would be met again and again.
    if (!arg && m_iCursor == before && s->kind != TOKEN_COMMA && s->kind != TOKEN_LINE_END &&
        s->kind != TOKEN_COMMENT)
      QTHROWF(Qel::FatalErrorException, "Parse error: '%s' in the arguments of @%s", s->text.getChars(),
              t->text.getChars());
    // An empty place adds a null argument and so keeps the later ones in position: in @T(,x) the
    // text x is still $2.
    use->addArgument(arg);
    skipComments();
    s = take();
    if (s->kind == TOKEN_LINE_END || s->kind == TOKEN_COMMA) {
      skipBoth();
      s = take();
    }
  }
  return result;
}

void TreeReader::reportParseError(int at) {
  QTRACE();
  m_iCursor -= 10;
  if (m_iCursor < 0) m_iCursor = 0;
  Qel::String line = placeAt(at) + ": Parse error: ...";
  for (int written = 0; written < 11 && m_iCursor < m_iTokenCount;) {
    Token* t = m_lTokens[m_iCursor++];
    // Comments and line ends are left out and don't count toward the eleven tokens shown.
    if (t->kind == TOKEN_COMMENT || t->kind == TOKEN_LINE_END) continue;
    line += " ";
    line += t->text;
    line += " ";
    ++written;
  }
  line += "\n";
  logPrintf("%s", line.getChars());
}

// Templates

void TreeReader::parseTemplates(Object* object, TemplateTable& table) {
  QTRACE();
  if (!object->has("templates")) return;
  Qel::SmartPtr<Value> v = object->getMembers().get(Qel::String("templates"));
  Object* templates = v ? v->asObject() : nullptr;
  if (!templates) return;  // a "templates" that is no object defines nothing
  Object::Members members = templates->getMembers();
  Qel::List<Qel::String> names = members.getKeys();
  for (int i = 0; i < names.size(); ++i) {
    Qel::SmartPtr<Value> def = members.get(names[i]);
    // The table refers to the definition in the tree and not to a copy. A definition that is no
    // object is left out, so a use of it finds no template unless the name is already in the
    // table.
    if (def && def->asObject()) table.set(names[i], Qel::SmartPtr<Object>(def->asObject()));
  }
}

// Gives a replacement only for a template use. Objects and arrays are changed in place and return
// null, which tells expandMembers and expandElements to keep the value they have.
Qel::SmartPtr<Value> TreeReader::expand(Value* value, const TemplateTable& table, int depth) {
  QTRACE();
  if (!value) return Qel::SmartPtr<Value>();
  if (Object* object = value->asObject()) {
    if (object->has("templates")) {
      // The second table starts from the outer one, so values below this object see its own
      // definitions and the outer ones.
      TemplateTable local(table);
      parseTemplates(object, local);
      expandMembers(object, local, depth);
    } else {
      expandMembers(object, table, depth);
    }
  } else if (Array* array = value->asArray()) {
    expandElements(array, table, depth);
  } else if (ObjectTemplate* use = value->asTemplate()) {
    auto found = m_hUseLines.find(use);
    const Qel::String place = placeAt(found == m_hUseLines.end() ? 0 : found->second);
    if (!table.hasKey(use->getName())) {
      Qel::List<Qel::String> names = table.getKeys();
      QTHROW_AT(place.getChars(), "no template '%s' (templates: %s)", use->getName().getChars(),
                names.isEmpty() ? "none" : names.join(", ").getChars());
    }
    Qel::SmartPtr<Object> def = table.get(use->getName());
    Measure m;
    // Measured before cloning, so a definition too deep or too large raises without being copied.
    // One that is three levels deep reaches 200 when used at depth 198 and still fits; at 199 it
    // raises.
    measure(def.get(), depth, m);
    if (m.depth > MAX_DEPTH)
      QTHROW_AT(place.getChars(), "Tree nested deeper than %d levels in @%s", MAX_DEPTH, use->getName().getChars());
    // The total runs over the whole text, because small definitions can multiply: if each is used
    // twice by the next, fifteen steps turn one value into more than 32768.
    m_iFilledValues += m.values;
    if (m_iFilledValues > MAX_FILLED_VALUES)
      QTHROW_AT(place.getChars(), "Templates fill in more than %d values", MAX_FILLED_VALUES);
    Qel::SmartPtr<Value> copy = def->clone();
    try {
      copy->bindArguments(use);
    } catch (Qel::Exception& e) {
      Qel::placeMessage(e, place.getChars());
      throw;
    }
    // Measured again because argument texts appear only with binding; the first measure counts no
    // bytes for a Variable.
    Measure filled;
    measure(copy.get(), depth, filled);
    m_lFilledBytes += filled.bytes;
    if (m_lFilledBytes > MAX_FILLED_BYTES)
      QTHROW_AT(place.getChars(), "Templates fill in more than %d bytes", MAX_FILLED_BYTES);
    // The copy is not walked itself, so a definition that uses its own name can't recurse without
    // end.
    return copy;
  }
  return Qel::SmartPtr<Value>();
}

void TreeReader::expandMembers(Object* object, const TemplateTable& table, int depth) {
  QTRACE();
  Object::Members members = object->getMembers();
  // The names are listed up front, since the loop sets members as it goes.
  Qel::List<Qel::String> names = members.getKeys();
  for (int i = 0; i < names.size(); ++i) {
    Qel::SmartPtr<Value> replacement = expand(members.get(names[i]).get(), table, depth + 1);
    if (replacement) object->set(names[i].getChars(), replacement);
  }
}

// Elements lie one level below their array, as members do below their object. measure counts the
// same way, so the depth passed down fits its limit check.
void TreeReader::expandElements(Array* array, const TemplateTable& table, int depth) {
  QTRACE();
  for (int i = 0; i < array->size(); ++i) {
    Qel::SmartPtr<Value> replacement = expand(array->get(i).get(), table, depth + 1);
    if (replacement) array->set(i, replacement);
  }
}
