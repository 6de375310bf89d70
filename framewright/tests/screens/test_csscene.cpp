// The cutscene XML tree, the scene reader and the time cursor.
#include <gtest/gtest.h>

#include <string>

#include "cutscenetestkit.h"
#include "screens/csscene.h"
#include "screens/cutsceneplayer.h"
#include "screens/xmlnode.h"

using Qel::SmartPtr;

namespace {

// Only the version and the body vary; the length is fixed at 10, so the tests of a faulty length
// write their own <Scene>.
std::string scene(const std::string& version, const std::string& body) {
  return "<Scene version=\"" + version + "\" length=\"10\">" + body + "</Scene>";
}

// Reads scenes from strings, with one picture, one font and one emitter ready for the timelines to
// refer to.
class SceneReaderTest : public cstest::CutsceneTest {
 protected:
  void SetUp() override {
    // Must come first: the calls below put things into the file provider and the theme that it
    // creates.
    CutsceneTest::SetUp();
    solid("pic", 40, 20, Color(255, 0, 0, 255));
    addFont("F", 10);
    // The emitter refers to the picture added above by its name without the extension.
    addFile("spark.emitter", "image pic\nemissionrate 10\nmaxparticles 5\nlifetimerange 10 10");
  }
  // Runs both stages, text to tree and tree to scene, so a fault found by either one leaves
  // through this call. The file name is passed to the tree builder as well, because error messages
  // start with it.
  SmartPtr<CutscenePlayer> read(const std::string& xml) {
    SmartPtr<CutscenePlayer> player(new CutscenePlayer("scene.xml"));
    player->loadScene(buildXMLTree(xml.c_str(), "scene.xml"));
    return player;
  }
  // The key frames of the only timeline of the scene.
  SmartPtr<CSKeyFrame> firstKey(const std::string& xml) {
    // Holding the player keeps the scene around the returned key frame alive until the next call
    // replaces it.
    keep = read(xml);
    // Needs a scene with at least one timeline that has at least one key frame.
    return keep->getScene()->getTimelines().get(0)->getKeyFrames().get(0);
  }
  SmartPtr<CutscenePlayer> keep;
};

// The tree hangs below an artificial node called "root", which is why <A> and <C/> can stand side
// by side. The declaration becomes a child named "xml" and the comment leaves no node, which makes
// three children.
TEST(XMLNodeTest, TreeOfElementsAttributesAndText) {
  SmartPtr<XMLNode> root = buildXMLTree(
      "<?xml version=\"1.0\"?><!-- note --><A a=\"1\"><B>one</B><B b=\"x\">two</B></A><C/>");
  EXPECT_EQ(std::string(root->getName().getChars()), "root");
  ASSERT_EQ(root->getChildCount(), 3);
  EXPECT_EQ(std::string(root->getChild(0)->getName().getChars()), "xml");
  SmartPtr<XMLNode> a = root->findChild("A");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->getParent(), root.get());
  EXPECT_EQ(std::string(a->getAttribute("a").getChars()), "1");
  // A missing attribute reads as empty text, so it can't be told from an empty one this way.
  EXPECT_EQ(std::string(a->getAttribute("missing").getChars()), "");
  ASSERT_EQ(a->getChildCount(), 2);
  EXPECT_EQ(std::string(a->getChild(1)->getText().getChars()), "two");
  // Of two children with the same name, the first in the document is found.
  EXPECT_EQ(std::string(a->findChild("B")->getText().getChars()), "one");
  EXPECT_FALSE(root->findChild("a"));  // names are compared exactly
  EXPECT_TRUE(root->findChild("C"));
}

TEST(XMLNodeTest, ElementsKnowTheirLines) {
  SmartPtr<XMLNode> root = buildXMLTree("<A>\r\n  <B/>\n\n  <C\n x=\"1\"/></A>", "t.xml");
  SmartPtr<XMLNode> a = root->findChild("A");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->getPlace(), "t.xml:1");
  EXPECT_EQ(a->findChild("B")->getPlace(), "t.xml:2");
  EXPECT_EQ(a->findChild("C")->getPlace(), "t.xml:4");
  // The artificial root belongs to no line, so its place is the file name alone.
  EXPECT_EQ(root->getPlace(), "t.xml");
}

TEST(XMLNodeTest, SyntaxErrorIsAnErrorNamingTheLine) {
  // The tag <C is still open when "<<<" comes, so the parser takes that for an attribute name. The
  // helper returns the exception's type and message as one text.
  EXPECT_EQ(cstest::failure([] { buildXMLTree("<A><B x=\"1\"></B>\n<C <<< </A><D/>", "t.xml"); }),
            "FatalErrorException: t.xml:2: attribute '<<<' of <C> (line 2) needs a value in double quotes");
}

// The first four fields build the XML; the rest are the values expected in the key frame.
struct KeyCase {
  const char* type;
  const char* version;
  const char* timelineAttrs;
  const char* keyAttrs;
  float scalex;
  float scaley;
  // 0 is play, 1 is loop, 3 is pause and 2 is what other or missing words give. -1 is expected for
  // the sprite, camera and text kinds, which read no action.
  int action;
  bool endFlag;
  const char* textId;
};

// Which attributes count depends on the timeline's type and the scene's version. Action words are
// compared exactly, so "PLAY" gives 2 where "play" gives 0, while the type "End" is accepted in
// either case. Kinds that read no scale keep the initial 1, but those that do read it replace a
// missing one with 0.
TEST_F(SceneReaderTest, KeyFrameAttributesByKindAndVersion) {
  const KeyCase cases[] = {
      // A missing scale reads 0, not the key frame's initial 1.
      {"SpriteTimeline", "1.0.0", "file=\"pic.png\"", "time=\"1\" x=\"5\" scaley=\"2\"", 0, 2, -1, false, ""},
      {"SoundTimeline", "1.0.0", "file=\"s.wav\"", "time=\"1\" action=\"play\"", 1, 1, 0, false, ""},
      {"SoundTimeline", "1.0.0", "file=\"s.wav\"", "time=\"1\" action=\"loop\"", 1, 1, 1, false, ""},
      {"ControlTimeline", "1.0.0", "", "time=\"1\" action=\"pause\"", 1, 1, 3, false, ""},
      {"SoundTimeline", "1.0.0", "file=\"s.wav\"", "time=\"1\" action=\"End\"", 1, 1, 2, false, ""},
      {"SoundTimeline", "1.0.0", "file=\"s.wav\"", "time=\"1\" action=\"PLAY\"", 1, 1, 2, false, ""},
      {"EmitterTimeline", "1.0.0", "file=\"spark.emitter\"", "time=\"1\"", 1, 1, 2, false, ""},
      // Type is read from 1.2.0 on, after lower-casing.
      {"SpriteTimeline", "1.1.0", "file=\"pic.png\"", "time=\"1\" type=\"End\"", 0, 0, -1, false, ""},
      {"SpriteTimeline", "1.2.0", "file=\"pic.png\"", "time=\"1\" type=\"End\"", 0, 0, -1, true, ""},
      {"CameraTimeline", "1.2.0", "", "time=\"1\" type=\"end\" scalex=\"3\"", 3, 0, -1, true, ""},
      // Text ids: the timeline's up to 1.2.0 for old key frames, then each key frame's own.
      {"TextTimeline", "1.1.0", "font=\"F\" id=\"tl\"", "time=\"1\" id=\"kf\"", 0, 0, -1, false, "tl"},
      {"TextTimeline", "1.2.0", "font=\"F\" id=\"tl\"", "time=\"1\" id=\"kf\"", 0, 0, -1, false, "kf"},
      {"TextTimeline", "1.3.0", "font=\"F\" id=\"tl\"", "time=\"1\"", 0, 0, -1, false, ""},
  };
  for (const KeyCase& c : cases) {
    // Names the row in a failure message, since the checks below are shared by the whole table.
    SCOPED_TRACE(std::string(c.type) + " " + c.version + " " + c.keyAttrs);
    SmartPtr<CSKeyFrame> k = firstKey(scene(c.version, std::string("<Timeline type=\"") + c.type + "\" " +
                                                           c.timelineAttrs + "><KeyFrame " + c.keyAttrs +
                                                           "/></Timeline>"));
    EXPECT_EQ(k->time, 1.0f);
    EXPECT_EQ(k->scalex, c.scalex);
    EXPECT_EQ(k->scaley, c.scaley);
    EXPECT_EQ(k->action, c.action);
    EXPECT_EQ(k->endFlag, c.endFlag);
    EXPECT_EQ(std::string(k->textId.getChars()), c.textId);
  }
}

// Covers attributes of the timeline itself. A folder before a backslash is dropped from the file
// name, so "fx\spark.emitter" finds the same emitter as "spark.emitter".
TEST_F(SceneReaderTest, TimelineAttributes) {
  SmartPtr<CutscenePlayer> p = read(scene(
      "1.1.0",
      "<Timeline type=\"EmitterTimeline\" file=\"fx\\spark.emitter\" synchronized=\"False\" insx=\"7\" insy=\"8\"/>"
      "<Timeline type=\"EmitterTimeline\" file=\"spark.emitter\" synchronized=\"false\"/>"
      "<Timeline type=\"EmitterTimeline\" file=\"spark.emitter\"/>"
      "<Timeline name=\"s\" type=\"SpriteTimeline\" file=\"images\\pic.png\" endtime=\"2.5\"/>"));
  const auto& t = p->getScene()->getTimelines();
  ASSERT_EQ(t.size(), 4);
  auto* e0 = dynamic_cast<CSEmitterTimeline*>(t.get(0).get());
  ASSERT_TRUE(e0);
  EXPECT_TRUE(e0->isSynchronized());  // only the exact text "false" gives false
  // For an emitter the insertion point becomes its position.
  EXPECT_EQ(e0->getEmitter()->getPosition().x, 7.0f);
  EXPECT_EQ(e0->getEmitter()->getPosition().y, 8.0f);
  EXPECT_FALSE(dynamic_cast<CSEmitterTimeline*>(t.get(1).get())->isSynchronized());
  EXPECT_TRUE(dynamic_cast<CSEmitterTimeline*>(t.get(2).get())->isSynchronized());
  auto* s = dynamic_cast<CSSpriteTimeline*>(t.get(3).get());
  ASSERT_TRUE(s);
  EXPECT_EQ(std::string(s->getName().getChars()), "s");
  EXPECT_EQ(s->getEndTime(), 2.5f);
  // A width of 40 shows that "images\" was dropped, as no picture was added under a name with that
  // folder.
  EXPECT_EQ(s->getSprite()->getImage()->getWidth(), 40);  // the picture "pic"
  // Before 1.1.0 the end time is not read.
  SmartPtr<CutscenePlayer> old = read(scene("1.0.9", "<Timeline type=\"SpriteTimeline\" file=\"pic.png\" endtime=\"2\"/>"));
  // -1 is the end time of a timeline for which none was read.
  EXPECT_EQ(old->getScene()->getTimelines().get(0)->getEndTime(), -1.0f);
}

TEST_F(SceneReaderTest, ForwardSlashesDoNotSeparateFolders) {
  // Has a different width from "pic", so 12 proves that the whole name was used and not just the
  // part after the slash.
  solid("images/pic", 12, 12, Color(0, 255, 0, 255));
  SmartPtr<CutscenePlayer> p = read(scene("1.0.0", "<Timeline type=\"SpriteTimeline\" file=\"images/pic.png\"/>"));
  auto* s = dynamic_cast<CSSpriteTimeline*>(p->getScene()->getTimelines().get(0).get());
  EXPECT_EQ(s->getSprite()->getImage()->getWidth(), 12);
}

// The layer is 50 plus the child's index in the scene, counted from 0. <Note/> takes index 0 and
// the unknown type index 2, although neither makes a timeline; the sprite, text and emitter at 1,
// 3 and 4 therefore land on 51, 53 and 54. Numbering by the list of timelines instead would shift
// the drawing order of such scenes.
TEST_F(SceneReaderTest, LayersCountEveryChildAndUnknownTypesAreLogged) {
  SmartPtr<CutscenePlayer> p = read(scene("1.0.0",
                                          "<Note/>"
                                          "<Timeline type=\"SpriteTimeline\" file=\"pic.png\"/>"
                                          "<Timeline type=\"Wobble\" file=\"pic.png\"><KeyFrame time=\"1\"/></Timeline>"
                                          "<Timeline type=\"TextTimeline\" font=\"F\"/>"
                                          "<Timeline type=\"EmitterTimeline\" file=\"spark.emitter\"/>"));
  const auto& t = p->getScene()->getTimelines();
  ASSERT_EQ(t.size(), 3);
  EXPECT_EQ(dynamic_cast<CSSpriteTimeline*>(t.get(0).get())->getSprite()->getLayer(), 51);
  EXPECT_EQ(dynamic_cast<CSTextTimeline*>(t.get(1).get())->getTextArea()->getLayer(), 53);
  EXPECT_EQ(dynamic_cast<CSEmitterTimeline*>(t.get(2).get())->getEmitter()->getLayer(), 54);
  EXPECT_NE(readLog().find("Timeline type not found Wobble\n"), std::string::npos);
}

// A given insx or insy wins over the flag, as the first row shows with 3 instead of 39. Middle is
// half the size, 40 / 2 = 20 and 20 / 2 = 10, and the flag is matched regardless of case. Words
// that are no known flag leave 0.
TEST_F(SceneReaderTest, InsertionPointAndAlignmentFlags) {
  struct Case {
    const char* attrs;
    int insX;
    int insY;
  };
  // The picture is 40 x 20; the right and bottom flags take the last pixel.
  const Case cases[] = {
      {"insx=\"3\" insy=\"4\" insxflag=\"align_right\"", 3, 4},
      {"insxflag=\"align_left\" insyflag=\"align_top\"", 0, 0},
      {"insxflag=\"ALIGN_MIDDLE\" insyflag=\"align_middle\"", 20, 10},
      {"insxflag=\"align_right\" insyflag=\"align_bottom\"", 39, 19},
      {"insxflag=\"left\" insyflag=\"\"", 0, 0},
  };
  // Fetched before the scenes are read, so that the same picture can be looked at again after the
  // loop.
  SmartPtr<Image> cached = app->getImage("pic");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attrs);
    SmartPtr<CutscenePlayer> p =
        read(scene("1.0.0", std::string("<Timeline type=\"SpriteTimeline\" file=\"pic.png\" ") + c.attrs + "/>"));
    SmartPtr<Image> image = dynamic_cast<CSSpriteTimeline*>(p->getScene()->getTimelines().get(0).get())
                                ->getSprite()
                                ->getImage();
    EXPECT_EQ(image->getInsX(), c.insX);
    EXPECT_EQ(image->getInsY(), c.insY);
  }
  // The cached picture keeps its own insertion point.
  EXPECT_EQ(cached->getInsX(), 0);
  EXPECT_EQ(cached->getInsY(), 0);
}

// A later camera timeline replaces an earlier one as the scene's camera, yet both stay in the list
// of timelines.
TEST_F(SceneReaderTest, TwoCamerasTheSecondIsTheScenesAndBothAreUpdated) {
  SmartPtr<CutscenePlayer> p = read(scene("1.0.0",
                                          "<Timeline name=\"a\" type=\"CameraTimeline\"><KeyFrame time=\"0\"/>"
                                          "<KeyFrame time=\"4\"/></Timeline>"
                                          "<Timeline name=\"b\" type=\"CameraTimeline\"><KeyFrame time=\"0\"/>"
                                          "<KeyFrame time=\"4\"/></Timeline>"));
  SmartPtr<CSScene> s = p->getScene();
  EXPECT_EQ(std::string(s->getCamera()->getName().getChars()), "b");
  EXPECT_EQ(s->getTimelines().size(), 2);
  // Time 2 lies between the key frames at 0 and 4, which is what the camera's cursor must show
  // afterwards.
  s->update(2.0f, 0.1f);
  // The scene's camera placed its cursor; the other is updated too (its
  // own update does nothing, its cursor stays where it was made).
  EXPECT_EQ(s->getCamera()->getCursor()->kind, CSTimeInstant::KIND_BETWEEN);
  EXPECT_EQ(s->getTimelines().get(0)->getCursor()->kind, CSTimeInstant::KIND_BEFORE);
}

// A broken scene file: each mistake is named by the file, the line, the
// element and the fault in the terms of the file.
TEST_F(SceneReaderTest, Errors) {
  struct Case {
    std::string xml;
    // A text that ends in a space is only the start of the expected message.
    const char* error;
  };
  const std::string camera = "<Timeline name=\"c\" type=\"CameraTimeline\">\n<KeyFrame time=\"0\"/>\n</Timeline>\n";
  // The version rows cover none, too few, too many and a number too large for 32 bits. A missing
  // <Scene> is reported without a line, as there is no element to point at. The file "fx\" counts
  // as no file, because nothing is left once the folder is dropped. The byte 0xE9 is refused
  // because the "<" after it can't continue a UTF-8 sequence.
  const Case cases[] = {
      {"<Scene length=\"1\"/>",
       "FatalErrorException: scene.xml:1: <Scene> version '' is not a version (expected three numbers like 1.2.0)"},
      {"<?xml version=\"1.0\"?>\n<Scene version=\"1.2\"/>",
       "FatalErrorException: scene.xml:2: <Scene> version '1.2' is not a version (expected three numbers like "
       "1.2.0)"},
      {"<Scene version=\"1.2.0.1\"/>",
       "FatalErrorException: scene.xml:1: <Scene> version '1.2.0.1' is not a version (expected three numbers like "
       "1.2.0)"},
      {"<Scene version=\"99999999999.0.0\"/>",
       "FatalErrorException: scene.xml:1: <Scene> version '99999999999.0.0' is not a version (expected three numbers "
       "like 1.2.0)"},
      {"<Other/>", "FatalErrorException: scene.xml: no <Scene> element"},
      {"", "FatalErrorException: scene.xml: no <Scene> element"},
      {"<Scene version=\"1.2.0\" length=\"six\">\n</Scene>",
       "FatalErrorException: scene.xml:1: <Scene> length 'six' is not a number"},
      {"<Scene version=\"1.2.0\" length=\"6\">\n" + camera +
           "<Timeline name=\"s\" type=\"SoundTimeline\" file=\"a.wav\">\n<KeyFrame time=\"one\"/>\n</Timeline>\n</Scene>",
       "FatalErrorException: scene.xml:6: <KeyFrame> time 'one' is not a number"},
      {"<Scene version=\"1.2.0\" length=\"6\">\n<Timeline name=\"c\" type=\"CameraTimeline\">\n</Timelin>\n</Scene>",
       "FatalErrorException: scene.xml:3: end tag </Timelin> does not match <Timeline> (line 2)"},
      {"<Scene version=\"1.2.0\" length=\"6\" length=\"7\"></Scene>",
       "FatalErrorException: scene.xml:1: <Scene> (line 1) has the attribute 'length' twice"},
      {"<Scene version=\"1.2.0\" length=\"6\">\n<!-- fire &amp; smoke -->\n<T>&nbsp;</T></Scene>",
       "FatalErrorException: scene.xml:3: unknown entity '&nbsp;' (known: &lt; &gt; &amp; &apos; &quot;)"},
      {"<Scene version=\"1.2.0\" length=\"6\">\n<T>caf\xE9</T></Scene>",
       "FatalErrorException: scene.xml:2: bytes that are not UTF-8 text (0xE9)"},
      {"<Scene version=\"1.2.0\" length=\"6\">\n" + camera, 
       "FatalErrorException: scene.xml:5: <Scene> (line 1) is not closed at the end of the file"},
      {"<Scene version=\"1.0.0\">\n<Timeline name=\"t\" type=\"SpriteTimeline\"/></Scene>",
       "FatalErrorException: scene.xml:2: <Timeline name=\"t\"> has no file"},
      {"<Scene version=\"1.0.0\"><Timeline name=\"t\" type=\"SoundTimeline\" file=\"\"/></Scene>",
       "FatalErrorException: scene.xml:1: <Timeline name=\"t\"> has no file"},
      {"<Scene version=\"1.0.0\"><Timeline name=\"t\" type=\"EmitterTimeline\" file=\"fx\\\"/></Scene>",
       "FatalErrorException: scene.xml:1: <Timeline name=\"t\"> has no file"},
      {"<Scene version=\"1.0.0\">\n\n<Timeline name=\"t\" type=\"SpriteTimeline\" file=\"nothere.png\"/></Scene>",
       "FatalErrorException: scene.xml:3: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    // The tree builder and the scene reader both run inside the helper, so the table can mix
    // syntax errors with errors of meaning.
    std::string error = cstest::failure([&] { read(c.xml); });
    // For the missing picture only the place is compared, which leaves the wording after it free.
    // The last character is read without a check, so an expected text must not be empty.
    if (std::string(c.error).back() == ' ')
      EXPECT_EQ(error.substr(0, std::strlen(c.error)), c.error);
    else
      EXPECT_EQ(error, c.error);
  }
}

// Numbers that are no numbers are refused; a missing or empty one reads 0.
TEST_F(SceneReaderTest, MissingNumbersReadZero) {
  SmartPtr<CutscenePlayer> p = read("<Scene version=\"1.2.0\" length=\"\"/>");
  EXPECT_EQ(p->getScene()->length, 0.0f);
  // Blanks around a number are allowed, unlike other text such as 'six'.
  p = read("<Scene version=\"1.2.0\" length=\" 2.5 \"/>");
  EXPECT_EQ(p->getScene()->length, 2.5f);
}

// A sound timeline whose key frames come at the given times.
SmartPtr<CSTimeline> timelineAt(std::initializer_list<float> times) {
  // A control timeline needs no file, so the tests using this can do without the application and
  // its fixture.
  SmartPtr<CSTimeline> t(new CSControlTimeline());
  for (float time : times) {
    SmartPtr<CSKeyFrame> k(new CSKeyFrame());
    k->time = time;
    // Frames are added in the order given, sorted or not; the test with times 4, 1, 2 relies on
    // that.
    t->addKeyFrame(k);
  }
  return t;
}

// A cursor tells where a time falls among the key frames. Exactly on a frame, previous and next
// are both that frame; before the first there is no previous and after the last no next. The rows
// run in sequence on one timeline: 3 and 3.5 stay between the same two frames, and the last row
// jumps back from 9 to 1.5, so a cursor that could only move forwards would fail.
TEST(CSTimelineTest, CursorKinds) {
  SmartPtr<CSTimeline> t = timelineAt({1, 2, 4});
  struct Case {
    float time;
    int kind;
    float previous;  // -1: none
    float next;
  };
  const Case cases[] = {
      {0.5f, CSTimeInstant::KIND_BEFORE, -1, 1}, {1, CSTimeInstant::KIND_AT, 1, 1},
      {1.5f, CSTimeInstant::KIND_BETWEEN, 1, 2}, {3, CSTimeInstant::KIND_BETWEEN, 2, 4},
      {3.5f, CSTimeInstant::KIND_BETWEEN, 2, 4}, {4, CSTimeInstant::KIND_AT, 4, 4},
      {9, CSTimeInstant::KIND_AFTER, 4, -1},     {1.5f, CSTimeInstant::KIND_BETWEEN, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    CSTimeInstant* i = t->getTimeInstant(c.time);
    ASSERT_TRUE(i);
    EXPECT_EQ(i->kind, c.kind);
    EXPECT_EQ(i->time, c.time);
    // -1 stands for a null pointer, which is unambiguous because no frame here has a negative
    // time.
    EXPECT_EQ(i->previous ? i->previous->time : -1.0f, c.previous);
    EXPECT_EQ(i->next ? i->next->time : -1.0f, c.next);
  }
  EXPECT_EQ(t->findKeyFrame(2), 1);
  // A miss returns -(insertion index) - 1. Time 3 would go in at index 2, giving -3, and time 0 at
  // index 0, giving -1. The extra 1 keeps a miss at the front distinct from a hit at index 0.
  EXPECT_EQ(t->findKeyFrame(3), -3);
  EXPECT_EQ(t->findKeyFrame(0), -1);
}

// Frames added as 4, 1, 2 are held as 1, 2, 4, and the indices returned by the search refer to
// that sorted order.
TEST(CSTimelineTest, KeyFramesOutOfOrderAreSearchedInTimeOrder) {
  SmartPtr<CSTimeline> t = timelineAt({4, 1, 2});
  const auto& keys = t->getKeyFrames();
  EXPECT_EQ(keys.get(0)->time, 1.0f);
  EXPECT_EQ(keys.get(1)->time, 2.0f);
  EXPECT_EQ(keys.get(2)->time, 4.0f);
  EXPECT_EQ(t->findKeyFrame(4), 2);
  EXPECT_EQ(t->findKeyFrame(1), 0);
  CSTimeInstant* i = t->getTimeInstant(3);
  EXPECT_EQ(i->kind, CSTimeInstant::KIND_BETWEEN);
  EXPECT_EQ(i->previous->time, 2.0f);
  EXPECT_EQ(i->next->time, 4.0f);
  EXPECT_EQ(t->getTimeInstant(0.5f)->next->time, 1.0f);
}

// Without key frames there is no cursor, so a caller of getTimeInstant() has to expect null.
// getKeyFrameAt() still returns a frame, one that neither moves, scales nor turns anything.
TEST(CSTimelineTest, NoKeyFramesNoCursor) {
  SmartPtr<CSTimeline> t = timelineAt({});
  EXPECT_EQ(t->getTimeInstant(1), nullptr);
  // A camera without key frames is neutral.
  SmartPtr<CSKeyFrame> k = t->getKeyFrameAt(1);
  ASSERT_TRUE(k);
  EXPECT_EQ(k->position.x, 0.0f);
  EXPECT_EQ(k->scalex, 1.0f);
  EXPECT_EQ(k->rotation, 0.0f);
}

// Time 1.5 is a quarter of the way from 1 to 3. So x is 100 * 0.25 = 25, y is 10 + 20 * 0.25 = 15,
// and rotation is 350 - 340 * 0.25 = 265, where the short way round would give 355. Alpha and
// scalex of the first frame are left at their initial 1, giving 0.75 and 1.5. Text can't be
// blended and comes from the earlier frame.
TEST(CSKeyFrameTest, InterpolationAndCopy) {
  SmartPtr<CSKeyFrame> a(new CSKeyFrame()), b(new CSKeyFrame()), out(new CSKeyFrame());
  a->time = 1;
  a->position = Point(0, 10);
  a->rotation = 350;
  a->textId = "a";
  a->action = 1;
  b->time = 3;
  b->position = Point(100, 30);
  b->rotation = 10;
  b->alpha = 0;
  b->scalex = 3;
  b->textId = "b";
  // Time and action get values that neither source has, so the checks would notice if
  // interpolation wrote to them.
  out->time = 7;
  out->action = 3;
  CSKeyFrame::interpolate(a.get(), b.get(), 1.5f, out.get());
  EXPECT_EQ(out->position.x, 25.0f);
  EXPECT_EQ(out->position.y, 15.0f);
  EXPECT_EQ(out->rotation, 265.0f);  // plain numbers, no wrapping
  EXPECT_EQ(out->alpha, 0.75f);
  EXPECT_EQ(out->scalex, 1.5f);
  EXPECT_EQ(std::string(out->textId.getChars()), "a");
  EXPECT_EQ(out->time, 7.0f);
  EXPECT_EQ(out->action, 3);
  // A copy takes over the action, which interpolation leaves alone, but it also keeps the target's
  // own time.
  a->copyTo(out.get());
  EXPECT_EQ(out->time, 7.0f);
  EXPECT_EQ(out->action, 1);
  EXPECT_EQ(out->rotation, 350.0f);
}

}  // namespace
