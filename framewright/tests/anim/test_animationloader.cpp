/*
 * Feeds small animation texts to AnimationLoader and compares the resulting animation, or the
 * exception's text, with an expected string. The table-driven tests go through LoaderTest::run,
 * which stores the text as t.anim, loads it with a new loader and describes the outcome. The other
 * tests keep the loader, to follow its steps or to look at the pixels and insertion points in its
 * image table. The pictures and includable texts come from the fixture's memory source, which is
 * set up again for each test.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "anim/animationrw.h"
#include "anim/animtestutil.h"
#include "core/layout.h"
#include "imagetestutil.h"

using animtest::describe;
using animtest::errorText;
using Qel::List;
using Qel::SmartPtr;
using Qel::String;

namespace {

// A memory source holding the pictures the texts load (2 x 2 each) and the
// includable "common.anim".
class LoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Names chosen for the numbering of mload and madd: a $ is replaced by the number, and without
    // one the number is appended. Zeros in front are kept, so "mload f.png 08 10" asks for
    // f.png08, f.png09 and f.png10.
    const char* names[] = {"x",        "y",        "left",     "right",    "walk1.png", "walk2.png", "walk3.png",
                           "f1",       "f2",       "f3",       "f4",       "f.png08",   "f.png09",   "f.png10",
                           "walk_01",  "walk_02"};
    for (const char* n : names) animtest::addPicture(res.services, n, Color(200, 100, 50, 255));
    // Its (0) is filled from the parameters in force at the include, so "param run" before it
    // gives a sequence named run.
    animtest::addText(res.services, "common.anim", "seq (0)\nload x\nadd x\n");
    animtest::addText(res.services, "self.anim", "include self.anim\n");
    animtest::addText(res.services, "ping.anim", "seq a\ninclude pong.anim\n");
    animtest::addText(res.services, "pong.anim", "include ping.anim\n");
  }

  // The animation read from the text, with the loader's image table, or the
  // exception's class and message.
  std::string run(const std::string& text, const std::vector<std::string>& params = {}) {
    // The text goes in under the same name each time, so error messages name t.anim. The loader is
    // new each time too, which keeps defines, parameters and the image table of one case out of
    // the next.
    animtest::addText(res.services, "t.anim", text);
    SmartPtr<AnimationLoader> loader(new AnimationLoader());
    List<String> p;
    for (const std::string& s : params) p.add(String(s.c_str()));
    loader->setParams(p);
    try {
      SmartPtr<Animation> anim = loader->load("t.anim");
      std::string images;
      // Sorted, so that the expected strings don't depend on the order in which the table lists
      // its keys.
      for (const std::string& n : animtest::sorted(loader->getImages().getKeys())) images += " " + n;
      return describe(*anim) + " /" + images;
    } catch (const Qel::Exception& e) {
      return errorText(e);
    }
  }

  imagetest::ScopedResourceServices res;
};

// One text with its parameters, which it reads as (0), (1) and so on. The expected string is an
// error, or the animation and then, after the slash, the image table. In "a fps60: x*3 {k=v} / x"
// the sequence a has one frame of x, repeated three times and with its own property k.
struct LoaderCase {
  const char* text;
  std::vector<std::string> params;
  const char* expected;
};

// An ordinary prop goes to whatever was opened last: the animation, then the sequence, then its
// latest frame. In the same way fps inside a sequence sets that sequence's rate, so "fps 10", "seq
// b fps 5", "fps 7" leaves the animation at 10 and b at 7. Opening an existing sequence again
// keeps its settings and frames: "seq a fps 5" followed by "seq a fps 9 loop" stays at 5 without a
// loop.
TEST_F(LoaderTest, TextsGiveSequencesFramesPropertiesOrErrors) {
  const LoaderCase cases[] = {
      // Multi-frame commands.
      {"seq walk fps 12 loop\nmload walk$.png 1 3\nmadd walk$.png 1 3", {},
       "fps60 | walk fps12 loop: walk1.png walk2.png walk3.png / walk1.png walk2.png walk3.png"},
      {"seq a\nmload f$ 3 1\nmadd f$ 3 1", {}, "fps60 | a fps60: f3 f2 f1 / f1 f2 f3"},
      {"mload f.png 08 10", {}, "fps60 / f.png08 f.png09 f.png10"},
      {"seq a\nmload walk_ 01 02\nmadd walk_ 01 02", {}, "fps60 | a fps60: walk_01 walk_02 / walk_01 walk_02"},
      {"seq a\nmload f$ 1 4\nmadd f$ repeat 2 4 1", {}, "fps60 | a fps60: f4*2 f3*2 f2*2 f1*2 / f1 f2 f3 f4"},
      {"mload x", {}, "FatalErrorException: List index out of range : 2 (have 2)"},
      // Properties go to the animation, the sequence or the frame.
      {"prop who me\nseq a\nprop sound step\nload x\nadd x\nprop sound hit\nseq b\nadd x\nadd x\nseq b\nprop k",
       {}, "fps60 {who=me} | a fps60 {sound=step}: x {sound=hit} | b fps60: x x {k=} / x"},
      {"seq a\nload x\nadd x\nadd x\nframeprop 0 k v\nframeprop -1 s t", {},
       "fps60 | a fps60 {s=t}: x {k=v} x / x"},
      {"frameprop 0 k v", {}, "FatalErrorException: FramProp must be used inside sequence."},
      {"seq a\nframeprop 3 k v", {}, "FatalErrorException: List index out of range : 3 (have 0)"},
      // Speeds.
      {"fps 10\nseq a\nload x\nadd x\nseq b fps 5\nfps 7\nadd x", {}, "fps10 | a fps10: x | b fps7: x / x"},
      {"seq a fps 5\nseq a fps 9 loop", {}, "fps60 | a fps5: /"},
      {"seq a fps", {}, "AnimationParserException: AnimationLoader : Seq in t.anim, line 1 : error at token fps"},
      {"seq a bounce", {}, "AnimationParserException: AnimationLoader : Seq in t.anim, line 1 : error at token bounce"},
      {"seq a looprandomwait 1 3", {}, "fps60 | a fps60 loop wait1-3: /"},
      {"seq a looprandomwait 3 1", {},
       "FatalErrorException: AnimationLoader : LoopRandomWait min <= LoopRandomWait max"},
      {"seq a looprandomwait 1", {}, "FatalErrorException: List index out of range : 4 (have 4)"},
      // "add" and its options.
      {"load x\nseq a\nadd x reverse\nadd x repeat 3 reverse\nadd all reverse repeat 2", {},
       "fps60 | a fps60: x x*3 x*2 / x"},
      {"load x\nload y\nseq a\nadd x twice", {},
       "AnimationParserException: AnimationLoader : Add in t.anim, line 4 : error at token twice"},
      {"load x\nadd x", {}, "AnimationParserException: AnimationLoader : Add in t.anim, line 2 : no current sequence"},
      {"seq a\nadd q", {}, "AnimationParserException: AnimationLoader : add in t.anim, line 2 : image q not found (seq a)"},
      {"load x\nseq a\nremove all\nadd all", {}, "fps60 | a fps60: /"},
      {"load x\nload y\nremove x\nremove nothing", {}, "fps60 / y"},
      {"load x\nseq a\nrepeat 0 add x\nrepeat 2 add x", {}, "fps60 | a fps60: x x / x"},
      // Sequences under further names, copies of sequences.
      {"seq a\nload x\nadd x\nalias b c", {}, "fps60 | a fps60: x | b fps60: x | c fps60: x / x"},
      {"seq a\nalias b\nalias b", {}, "FatalErrorException: t.anim already has seq b"},
      {"alias b", {}, "FatalErrorException: Hash key not found : \"\""},
      {"seq a\nload x\nadd x\nprop k v\nload y\nadd y repeat 2\nseq b\ncopyseq a reverse\nprop last yes", {},
       "fps60 | a fps60: x {k=v} y*2 | b fps60: y*2 x {k=v,last=yes} / x y"},
      {"seq a\nload x\nadd x\nload y\nadd y\ncopyseq a", {}, "fps60 | a fps60: x y x y / x y"},
      {"copyseq a", {}, "FatalErrorException: Hash key not found : \"a\""},
      // Parameters, defines and includes.
      {"param run\ninclude common.anim\nclearparams\nseq (0)", {},
       "fps60 | (0) fps60: | run fps60: x / x"},
      {"seq (0)-(1)\nparams 2", {"up", "big"}, "fps60 | up-big fps60: /"},
      {"params 3", {"up", "big"},
       "AnimationParserException: AnimationLoader : t.anim : expected at least 3 parameters, 2 found"},
      {"parm a b c\nparam  d\nseq (1)\nprop k (0)", {}, "fps60 | d fps60 {k=a}: /"},
      {"define dir left\nload (dir)\nseq s\nadd (dir)\ndefine dir right\nload (dir)\nadd (dir)\nseq (other)", {},
       "fps60 | (other) fps60: | s fps60: left right / left right"},
      {"include nope", {}, "ResourceException: GameApp::getResource() : Resource 'nope' not found"},
      // Comments, blank and empty lines in the line count.
      {"seq a # note\n   \nadd q", {},
       "AnimationParserException: AnimationLoader : add in t.anim, line 3 : image q not found (seq a)"},
      {"seq a\n\n\nadd q", {},
       "AnimationParserException: AnimationLoader : add in t.anim, line 2 : image q not found (seq a)"},
      {"# only a comment\n\t\r\n", {}, "fps60 /"},
      // Errors of the command table.
      {"jump", {}, "AnimationParserException: AnimationLoader : Unknown command 'jump' in t.anim, line 1"},
      {"LOAD", {}, "AnimationParserException: AnimationLoader : Command load in t.anim, line 1 : need 2 tokens"},
      {"inspos 0 0", {}, "AnimationParserException: AnimationLoader : Command inspos in t.anim, line 1 : need 4 tokens"},
      {"repeat 3", {}, "AnimationParserException: AnimationLoader : Command repeat in t.anim, line 1 : need 3 tokens"},
      {"repeat 2 repeat 2 seq a", {},
       "AnimationParserException: AnimationLoader : Unknown command 'repeat' in t.anim, line 1"},
      {"default b\nseq a", {}, "fps60 | a fps60: /"},
      // Includes that never end, texts that end inside a skipped block.
      {"include self.anim", {},
       "AnimationParserException: AnimationLoader : Include of self.anim in t.anim, line 65 : includes nest deeper "
       "than 64"},
      {"include ping.anim", {},
       "AnimationParserException: AnimationLoader : Include of ping.anim in t.anim, line 97 : includes nest deeper "
       "than 64"},
      {"seq a\nif == a b\nseq x", {},
       "AnimationParserException: AnimationLoader : t.anim ends inside the block of line 2 (if == a b)"},
      {"if == a a\nseq x\nelse\nseq y", {},
       "AnimationParserException: AnimationLoader : t.anim ends inside the block of line 1 (if == a a)"},
      {"if == a a\nseq x", {}, "fps60 | x fps60: /"},
      {"endif", {}, "AnimationParserException: AnimationLoader : endif without an open if in t.anim, line 1"},
      {"seq a\nelse", {}, "AnimationParserException: AnimationLoader : else without an open if in t.anim, line 2"},
      {"if", {},
       "AnimationParserException: AnimationLoader : Condition in t.anim, line 1 ends where a value should follow"},
      // Texts that would take without bound.
      {"load x\nseq a\nrepeat 2000000 add x", {},
       "AnimationParserException: AnimationLoader : Too much to do in t.anim, line 3"},
  };
  // copyseq copies frames: in the case with "prop last yes" the new property lands on b's copy of
  // x, and the x in a stays without it. Copying a sequence into itself ends after its original
  // frames, so x y becomes x y x y. A text may end inside a branch that is running, but not inside
  // one being skipped.
  for (const LoaderCase& c : cases) EXPECT_EQ(run(c.text, c.params), c.expected) << c.text;
}

// Speeds, waits and repeats that would make one update's work or a frame's
// time unbounded are refused when the text is read.
TEST_F(LoaderTest, NumbersOutOfBoundsAreRefused) {
  // A negative rate gives the length of the whole sequence in seconds, which is why -0.00001 fails
  // as a sequence shorter than 0.001 while -2 is accepted. The limits themselves are allowed, as
  // "fps 1000" shows. The repeat option of add starts at 1, unlike the repeat command in front of
  // another command, where 0 means the command isn't run.
  const LoaderCase cases[] = {
      {"seq a fps 500000000", {},
       "AnimationParserException: AnimationLoader : seq in t.anim, line 1 : '500000000' is not a number from -3600 "
       "to 1000"},
      {"fps nan", {}, "AnimationParserException: AnimationLoader : fps in t.anim, line 1 : 'nan' is not a number "
                      "from -3600 to 1000"},
      {"seq a\nfps -inf", {}, "AnimationParserException: AnimationLoader : fps in t.anim, line 2 : '-inf' is not a "
                              "number from -3600 to 1000"},
      {"seq a fps -0.00001", {},
       "AnimationParserException: AnimationLoader : seq in t.anim, line 1 : a sequence of 0.00001 seconds is shorter "
       "than 0.001"},
      {"seq a fps 1000\nseq b fps -2", {}, "fps60 | a fps1000: | b fps-2: /"},
      {"seq a looprandomwait 1 1e12", {},
       "AnimationParserException: AnimationLoader : seq in t.anim, line 1 : '1e12' is not a number from 0 to 3600"},
      {"seq a looprandomwait -1 1", {},
       "AnimationParserException: AnimationLoader : seq in t.anim, line 1 : '-1' is not a number from 0 to 3600"},
      {"load x\nseq a\nadd x repeat 0", {},
       "AnimationParserException: AnimationLoader : add in t.anim, line 3 : '0' is not a number from 1 to 10000"},
      {"load x\nseq a\nadd x repeat 2147483647", {},
       "AnimationParserException: AnimationLoader : add in t.anim, line 3 : '2147483647' is not a number from 1 to "
       "10000"},
  };
  for (const LoaderCase& c : cases) EXPECT_EQ(run(c.text, c.params), c.expected) << c.text;
}

TEST_F(LoaderTest, SubstitutionThatGrowsWithoutBoundStops) {
  std::string text = "define a xxxxxxxx\n";
  for (int i = 0; i < 20; ++i) text += "define a (a)(a)\n";
  EXPECT_EQ(run(text), "AnimationParserException: AnimationLoader : Line too long in t.anim, line 14");
}

// The text of an if / elif / else chain that names the branch it ran.
struct ConditionCase {
  // What follows "if " in the text, with each operator in front of its operands.
  const char* condition;
  std::vector<std::string> params;
  const char* expected;  // "yes", "no" or the error
};

// Words of digits compare as numbers, so 10 is greater than 3, and a word such as "ten" makes the
// comparison false instead of failing. A condition that is a single word must be true or false,
// and so must the operand of not, but "and true maybe" simply counts as false. Words left over
// after a complete condition are ignored.
TEST_F(LoaderTest, Conditions) {
  const ConditionCase cases[] = {
      {"== (0) up", {"up"}, "yes"},
      {"!= (0) up", {"up"}, "no"},
      {"and == (0) up == (1) big", {"up", "big"}, "yes"},
      {"and == (0) up == (1) big", {"up", "small"}, "no"},
      {"or == (0) a ( == (0) b )", {"b"}, "yes"},
      {"or == (0) a ( == (0) b )", {"c"}, "no"},
      {"> (1) 3", {"x", "10"}, "yes"},
      {"> (1) 3", {"x", "ten"}, "no"},
      {"<= 3 3", {}, "yes"},
      {"< 3 3", {}, "no"},
      {">= -2 3", {}, "no"},
      {"(0)", {"true"}, "yes"},
      {"(0)", {"yes"}, "AnimationParserException: AnimationLoader : Condition in t.anim, line 1 is 'yes', not true or false"},
      {"not (0)", {"yes"},
       "AnimationParserException: AnimationLoader : Condition in t.anim, line 1 : Condition doesn't evaluate to bool"},
      {"not not (0)", {"false"}, "no"},
      {"and true maybe", {}, "no"},
      {"or maybe true", {}, "yes"},
      {"== a a left over", {}, "yes"},
      {"== a", {},
       "AnimationParserException: AnimationLoader : Condition in t.anim, line 1 ends where a value should follow"},
  };
  for (const ConditionCase& c : cases) {
    // Exactly one of the two sequences is opened, so the description shows which branch ran.
    std::string text = std::string("if ") + c.condition + "\nseq yes\nelse\nseq no\nendif\n";
    std::string expected = c.expected;
    // Only the short answers are expanded, "yes" to "fps60 | yes fps60: /"; an expected error is
    // compared as it stands.
    if (expected == "yes" || expected == "no") expected = "fps60 | " + expected + " fps60: /";
    EXPECT_EQ(run(text, c.params), expected) << c.condition;
  }
}

// While a branch is skipped, nested blocks have to be counted, or the inner else and endif would
// be taken for those of the outer if. With "a" the inner if runs and its else is skipped; with the
// other values the whole inner block is skipped. The "include nope" would throw if it were ever
// run.
TEST_F(LoaderTest, SkippedBranchHoldsAWholeNestedBlock) {
  const std::string text =
      "if == (0) a\n"
      "  if == b b\n"
      "    seq n1\n"
      "  else\n"
      "    include nope\n"
      "  endif\n"
      "  seq inner\n"
      "elif == (0) b\n"
      "  define skipped yes\n"
      "  seq b\n"
      "elif == (0) c\n"
      "  seq c\n"
      "else\n"
      "  seq other\n"
      "endif\n"
      "seq after-(skipped)\n";
  // The define sits in the branch for "b", so only there does the last line become after-yes;
  // otherwise (skipped) stays as written. The sequences are listed by name, not in the order they
  // were opened.
  const struct {
    const char* param;
    const char* sequences;
  } cases[] = {
      {"a", "after-(skipped) fps60: | inner fps60: | n1 fps60:"},
      {"b", "after-yes fps60: | b fps60:"},
      {"c", "after-(skipped) fps60: | c fps60:"},
      {"z", "after-(skipped) fps60: | other fps60:"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(text, {c.param}), std::string("fps60 | ") + c.sequences + " /") << c.param;
    // Skipped lines count in the line number.
    std::string last = std::string(c.param) == "b" ? "after-yes" : "after-(skipped)";
    EXPECT_EQ(run(text + "add q\n", {c.param}),
              "AnimationParserException: AnimationLoader : add in t.anim, line 17 : image q not found (seq " + last +
                  ")")
        << c.param;
  }
}

// interpret() does one step and returns the number of lines it consumed. A heavy command such as
// load or hflip ends its step, while light ones run on until 101 lines are done. An mload is
// spread over one step per picture, and its line is counted with the first, so the steps for f2
// and f3 return 0.
TEST_F(LoaderTest, StepsEndAfterHeavyCommandsOrManyLightOnes) {
  std::string text = "load x\nrepeat 3 hflip x\nseq a\n";
  for (int i = 0; i < 250; ++i) text += "add x\n";
  text += "mload f$ 1 3\nmadd f$ 1 3\ndefine d 1\n";
  animtest::addText(res.services, "t.anim", text);

  SmartPtr<AnimationLoader> loader(new AnimationLoader());
  loader->startAnimation("t.anim");
  // Known before the first step: 3 lines, 250 adds and 3 more. The step results below add up to
  // the same 256.
  EXPECT_EQ(loader->getLineCount(), 256);
  std::vector<int> lines;
  while (!loader->isFinished()) lines.push_back(loader->interpret());
  // load; repeat 3 hflip (one step); seq and 100 adds; 101 adds; 49 adds,
  // mload and its f1; f2; f3; madd (all three) and define.
  EXPECT_EQ(lines, (std::vector<int>{1, 1, 101, 101, 50, 0, 0, 2}));
  EXPECT_EQ(loader->getLinesLeft(), 0);
  SmartPtr<Animation> stepped = loader->getAnimation();
  // The 250 single adds and the three frames of madd.
  EXPECT_EQ(stepped->getFrameCount("a"), 253);

  // hflip ran three times: the image is mirrored once.
  SmartPtr<Image> x = loader->getImages().get("x");
  // Mirroring is only noted on the image, not drawn at once. Each hflip toggles the note, so three
  // leave it set and two would have cancelled out.
  bool h = false, v = false;
  x->getPendingFlips(h, v);
  EXPECT_TRUE(h);
  EXPECT_FALSE(v);

  // Loading in one call must give the same description as stepping through the text.
  SmartPtr<AnimationLoader> whole(new AnimationLoader());
  EXPECT_EQ(describe(*whole->load("t.anim")), describe(*stepped));
}

TEST_F(LoaderTest, PixelCommandsWorkOnCopiesAndInsposOnTheImage) {
  // Left half opaque red, right half blue with alpha 128, so mirroring, swapped channels and
  // scaled alpha each show in a corner pixel.
  res.services.add("p", imagetest::makePng(4, 2, 6, [](int x, int) {
                     return x < 2 ? Color(255, 0, 0, 255) : Color(0, 0, 255, 128);
                   }));
  // Each command gets its own clone of p, so its effect can be checked apart from the others and p
  // compared afterwards.
  animtest::addText(res.services, "t.anim",
                    "load p\nclone p m\nhflip m\nclone p r\nremap bgr r\nclone p a\nmultiplyalpha 0.5 a\n"
                    "clone p i\ninspos right+1 center-1 i\nseq s\nadd p\nadd i\n");
  SmartPtr<AnimationLoader> loader(new AnimationLoader());
  SmartPtr<Animation> anim = loader->load("t.anim");
  const auto& images = loader->getImages();
  SmartPtr<Image> p = images.get("p");
  EXPECT_EQ(p, res.services.getImage("p"));  // the cached picture itself, untouched
  Color left = p->getCanvasPixel(0, 0);
  EXPECT_EQ(left.r, 255);

  SmartPtr<Image> m = images.get("m");
  // Draws the pending mirroring into the pixels; the checks on the corners need that first.
  m->materialize();
  EXPECT_EQ(m->getCanvasPixel(0, 0).b, 255);
  EXPECT_EQ(m->getCanvasPixel(3, 0).r, 255);
  // remap bgr swaps red and blue, so the opaque red pixel turns blue.
  Color r = images.get("r")->getCanvasPixel(0, 0);
  EXPECT_EQ(r.b, 255);
  EXPECT_EQ(r.r, 0);
  // 0.5 x 255 = 127: 255 x 127 / 256 and 128 x 127 / 256, rounded down.
  EXPECT_EQ(images.get("a")->getCanvasPixel(0, 0).a, 126);
  EXPECT_EQ(images.get("a")->getCanvasPixel(3, 0).a, 63);
  EXPECT_EQ(p->getCanvasPixel(3, 0).a, 128);

  SmartPtr<Image> i = images.get("i");
  // right is the width, so right+1 is 4 + 1 = 5. center of the height 2 is 1, and minus 1 gives 0.
  EXPECT_EQ(i->getInsX(), 5);
  EXPECT_EQ(i->getInsY(), 0);
  EXPECT_EQ(anim->getFrameImage("s", 1), i);  // the frame shares the object
  EXPECT_EQ(p->getInsX(), 0);
}

TEST_F(LoaderTest, PositionsFarOutsideStayInRange) {
  SmartPtr<Image> x = res.services.getImage("x");
  // The sum of 4000000000 doesn't fit an int and is held at INT_MAX instead of wrapping round.
  EXPECT_EQ(resolvePosition("2000000000+2000000000", x.get(), true), INT_MAX);
  // The contents of the 2 x 2 picture are centred on 1, and 1 - 2147483647 still fits, so this
  // result is exact.
  EXPECT_EQ(resolvePosition("contents_center-2147483647", x.get(), false), 1 - INT_MAX);
  // 2 - 3 = -1: positions left of the picture are valid and not raised to 0.
  EXPECT_EQ(resolvePosition("right-3", x.get(), true), -1);

  // The insertion point is limited to 1 << 20 in either direction, then mirrored by hflip as width
  // minus x. The blit at the end draws c onto y at extreme positions and only has to finish
  // without an error.
  animtest::addText(res.services, "t.anim",
                    "load x\nload y\nclone x c\ninspos 2000000000+2000000000 -2147483648 c\nhflip c\n"
                    "blit y c 2147483647 contents_center+2147483647\n");
  SmartPtr<AnimationLoader> loader(new AnimationLoader());
  loader->load("t.anim");
  SmartPtr<Image> c = loader->getImages().get("c");
  EXPECT_EQ(c->getInsX(), 2 - (1 << 20));
  EXPECT_EQ(c->getInsY(), -(1 << 20));
}

TEST_F(LoaderTest, LoadTakesACopyWhenTheCachedImageHasAnInsertionPoint) {
  SmartPtr<Image> cached = res.services.getImage("x");
  // Set on the cached picture itself, as other users of the same picture might have done. The load
  // has to give the text a copy with its insertion point at 0 and leave the cached one as it is;
  // without a point set, load hands out the cached object.
  cached->setInsPointXY(1, 1);
  animtest::addText(res.services, "t.anim", "load x\n");
  SmartPtr<AnimationLoader> loader(new AnimationLoader());
  loader->load("t.anim");
  SmartPtr<Image> loaded = loader->getImages().get("x");
  EXPECT_NE(loaded, cached);
  EXPECT_EQ(loaded->getInsX(), 0);
  EXPECT_EQ(cached->getInsX(), 1);
}

TEST_F(LoaderTest, BlitDrawsOntoACopy) {
  res.services.add("bg", imagetest::makePng(4, 4, 6, imagetest::solid(Color(0, 0, 0, 255))));
  res.services.add("dot", imagetest::makePng(1, 1, 6, imagetest::solid(Color(255, 255, 255, 255))));
  // On the 4 x 4 background right-1 is 4 - 1 = 3, so blit puts the single white pixel at (3, 2).
  // The neighbour (2, 2) has to stay black.
  animtest::addText(res.services, "t.anim", "load bg\nload dot\nclone bg b\nblit b dot right-1 2\nclone bg r\n"
                                            "rblit r dot 0 0\n");
  SmartPtr<AnimationLoader> loader(new AnimationLoader());
  loader->load("t.anim");
  const auto& images = loader->getImages();
  EXPECT_EQ(images.get("b")->getCanvasPixel(3, 2).r, 255);
  EXPECT_EQ(images.get("b")->getCanvasPixel(2, 2).r, 0);
  EXPECT_EQ(images.get("bg")->getCanvasPixel(3, 2).r, 0);
  // rblit: bg drawn onto a copy of dot, stored under r.
  EXPECT_EQ(images.get("r")->getWidth(), 1);
  // The result has the size of dot, and its one pixel is covered by the black corner of bg. The
  // dot in the image table stays white.
  EXPECT_EQ(images.get("r")->getCanvasPixel(0, 0).r, 0);
  EXPECT_EQ(images.get("dot")->getCanvasPixel(0, 0).r, 255);
}

}  // namespace
