// Inputs that once made a reader fail badly (found by the fuzz targets in
// fuzz/), each kept with the error it must end in now.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "qel2/containerstore.h"
#include "qel2/error.h"
#include "qel2/expression.h"
#include "qel2/hash.h"
#include "qel2/list.h"
#include "qel2/memstream.h"
#include "qel2/objectstreamer.h"
#include "qel2/refcount.h"

using namespace Qel;

namespace fuzzreg {

struct Piece : RefCountedObject {
  String name;
  SmartPtr<Piece> next;
  void persistTo(ObjectStreamer& s) {
    Qel::persistTo(s, name);
    Qel::persistTo(s, next);
  }
  void persistFrom(ObjectStreamer& s) {
    Qel::persistFrom(s, name);
    Qel::persistFrom(s, next);
  }
};

}  // namespace fuzzreg

QEL_DEFINE_STREAMED_CLASS(fuzzreg::Piece)

namespace fuzzreg {
namespace {

using Bytes = std::vector<uint8_t>;

// What reading a settings table and a list of pieces from the bytes raised
// ("" when nothing), as "<class>: <message>".
std::string readDocument(const Bytes& bytes, Hash<String, String>& settings, List<SmartPtr<Piece>>& pieces) {
  MemStream in(bytes.data(), static_cast<int>(bytes.size()));
  try {
    ObjectStreamer streamer(&in, false);
    persistFrom(streamer, settings);
    persistFrom(streamer, pieces);
  } catch (const Exception& e) {
    return std::string(e.getClassName()) + ": " + e.getMessage();
  }
  return "";
}

TEST(FuzzRegressions, ObjectStreamBackReferenceToAnOldHashNode) {
  // A first-form hash table whose node has id 0, then a list whose element
  // refers back to id 0: the node is gone by then and is no stored object.
  Bytes bytes = {0x05, 0x00, 0x01, 0x68, 0x73, 0x48, 0x03, 0x00, 0x00, 0x00,  // Hsh v1, 3 buckets
                 0x00, 0x14, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,              // node id 0
                 0x12, 0x01, 'x',  0x12, 0x01, '1',                           // "x" -> "1"
                 0x01, 0x14, 0x00, 0x00, 0x14, 0x00,                          // two empty buckets
                 0x00, 0x01, 0x74, 0x73, 0x4C, 0x02, 0x00, 0x00, 0x00,        // Lst of 2
                 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x32};  // back-reference to id 0
  Hash<String, String> settings;
  List<SmartPtr<Piece>> pieces;
  testing::internal::CaptureStderr();
  std::string error = readDocument(bytes, settings, pieces);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(error, "FatalErrorException: AlreadyLoaded failed");
  EXPECT_EQ(settings.size(), 1);
  EXPECT_EQ(settings.get("x"), "1");
  EXPECT_EQ(pieces.size(), 0);
}

std::string repeat(const std::string& piece, int n, const std::string& glue = "") {
  std::string text;
  for (int i = 0; i < n; ++i) text += (i ? glue : "") + piece;
  return text;
}

// Deep conditions overflowed the stack (the parser and the tree recurse once
// per level); they are refused by their token count now.
TEST(FuzzRegressions, ConditionsTooLongToParse) {
  struct Case {
    std::string text;
    int tokens;
  };
  const Case cases[] = {
      {repeat("(", 20000), 20000},
      {repeat("not ", 20000) + "a", 20001},
      {repeat("a", 20000, " and "), 39999},
      {repeat("a", 513, " or "), 1025},
  };
  ExpressionParser parser;
  for (const Case& c : cases) {
    std::unique_ptr<Expression> root(parser.parse(c.text.c_str()));
    EXPECT_EQ(root, nullptr);
    std::string expected = "Condition too long : " + std::to_string(c.tokens) + " tokens (at most 1024)";
    EXPECT_EQ(std::string(parser.getError()).rfind(expected, 0), 0u) << parser.getError();
  }
  // The longest condition still allowed parses.
  std::unique_ptr<Expression> root(parser.parse(repeat("a", 512, " and ").c_str()));
  ASSERT_NE(root, nullptr) << parser.getError();
  int depth = 0;
  for (Expression* node = root.get(); node->m_pLeft; node = node->m_pLeft) ++depth;
  EXPECT_EQ(depth, 511);
}

}  // namespace
}  // namespace fuzzreg
