/*
 * Checks how animations get into a resource pack and how the application caches them. The pack
 * tests let AnimationSaver write into a pack held in memory, either in steps or in one call;
 * finish() then puts it in a file and opens it, and only after that can entries be read. The round
 * trip loads the saved text again and compares it with the original down to the pixels. The cache
 * tests use a GameApp with a memory source to check keys, composed names and what remains after a
 * failed load.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "anim/animationrw.h"
#include "anim/animtestutil.h"
#include "core/gameapp.h"
#include "imagetestutil.h"
#include "qel2/file.h"
#include "qel2/memstream.h"
#include "qel2/resourcefile.h"
#include "temphome.h"

using animtest::describe;
using animtest::errorText;
using Qel::List;
using Qel::SmartPtr;
using Qel::String;

namespace {

// A pack compiled in memory, then written to a file and opened.
class PackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    out = SmartPtr<Qel::MemStream>(new Qel::MemStream());
    pack = SmartPtr<Qel::ResourceFileCompiler>(new Qel::ResourceFileCompiler(SmartPtr<Qel::Stream>(out.get())));
    // The pack has to be begun before a saver can add entries to it.
    pack->begin();
  }
  // Completes the pack, then copies the memory stream to a file and opens that. Call it once,
  // after the last saver is done. The fixture keeps ownership of the returned file.
  Qel::ResourceFile* finish() {
    pack->finish();
    std::string path = home / "saved.dat";
    TempHome::write(path, std::string(reinterpret_cast<const char*>(out->getData()), out->size()));
    opened.reset(new Qel::ResourceFile(path.c_str()));
    return opened.get();
  }
  // Needs finish() first, since opened is null until then.
  std::string entry(const char* name) { return SmartPtr<Qel::Resource>(opened->getResource(name))->toString().getChars(); }

  imagetest::ScopedResourceServices res;
  TempHome home;
  SmartPtr<Qel::MemStream> out;
  SmartPtr<Qel::ResourceFileCompiler> pack;
  // Declared after home and so destroyed before it.
  std::unique_ptr<Qel::ResourceFile> opened;
};

// Splits without the line ends; a line end at the very end of the text adds no empty string.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST_F(PackTest, HeaderOfASequenceWithoutFramesFinishesIt) {
  SmartPtr<Animation> anim(new Animation(60));
  anim->addSequence("idle", true, 12, 0, 0);
  anim->setDefaultSequence("idle");
  SmartPtr<AnimationSaver> saver(new AnimationSaver());
  saver->begin(anim, pack, "idle.anim");
  EXPECT_FALSE(saver->isFinished());
  // With no frames to follow, the header is the only step. The saver then counts as finished, and
  // the pack holds the text entry alone, without pictures.
  EXPECT_EQ(saver->writeStep(), 1);
  EXPECT_TRUE(saver->isFinished());
  Qel::ResourceFile* saved = finish();
  EXPECT_EQ(saved->getResourceNames().size(), 1);
  EXPECT_EQ(lines(entry("idle.anim")), (std::vector<std::string>{"fps 60.00", "default idle", "seq idle loop fps 12.00"}));
}

// Frames 0 and 2 share the picture red, so it is stored once and the third add line names
// hero_0_0.bbb again. The walk sequence runs at the animation's own rate, and its seq line has no
// fps, unlike the idle sequence in the test above.
TEST_F(PackTest, FramesStepByStepAndEachImageOnce) {
  SmartPtr<Image> red = animtest::pictureOf(Color(255, 0, 0, 255));
  SmartPtr<Image> blue = animtest::pictureOf(Color(0, 0, 255, 255));
  SmartPtr<Animation> anim(new Animation(30));
  anim->setProp("author", "me");
  anim->addFrame("walk", red, 1);
  anim->addFrame("walk", blue, 4);
  anim->addFrame("walk", red, 1);
  anim->setFrameProp("walk", 1, "sound", "step");
  anim->setFrameProp("walk", -1, "kind", "move");
  anim->setDefaultSequence("walk");

  SmartPtr<AnimationSaver> saver(new AnimationSaver());
  saver->begin(anim, pack, "hero");
  std::vector<int> steps;
  while (!saver->isFinished()) steps.push_back(saver->writeStep());
  // Header, its property and the first frame; a frame with its property; a
  // frame; the end of the sequence.
  EXPECT_EQ(steps, (std::vector<int>{3, 2, 1, 0}));
  Qel::ResourceFile* saved = finish();
  EXPECT_EQ(animtest::sorted(saved->getResourceNames()),
            (std::vector<std::string>{"hero", "hero_0_0.bbb", "hero_0_1.bbb"}));
  // The order of the lines carries meaning, since a prop belongs to what was opened last: author
  // to the animation, kind to the sequence and sound to the frame with repeat 4.
  EXPECT_EQ(lines(entry("hero")),
            (std::vector<std::string>{"fps 30.00", "default walk", "prop author me", "seq walk", "prop kind move",
                                      "add hero_0_0.bbb", "add hero_0_1.bbb repeat 4", "prop sound step",
                                      "add hero_0_0.bbb"}));
}

TEST_F(PackTest, RoundTripGivesBackTheAnimation) {
  // Pictures with alpha, one of them mirrored by the text.
  res.services.add("body", imagetest::makePng(3, 2, 6, [](int x, int y) {
                     // Colour changes with the column and with the row, so a mirrored or shifted
                     // picture can't pass for the original. Column 2 is fully transparent; the
                     // others have alpha 90 in the upper row and 170 in the lower.
                     return Color(40 * x, 100 + 50 * y, 7, x == 2 ? 0 : 90 + 80 * y);
                   }));
  res.services.add("head", imagetest::makePng(2, 2, 6, imagetest::solid(Color(1, 2, 3, 255))));
  // back is mirrored, to check that the saver stores the picture as shown. rest is a second name
  // for idle and has to come back with the same frames.
  animtest::addText(res.services, "hero.anim",
                    "fps 20\nprop author me\nload body\nload head\nclone body back\nhflip back\n"
                    "seq walk loop\nprop kind move\nadd body\nadd back repeat 3\nprop sound step\nadd head\n"
                    "seq idle fps 5 looprandomwait 1.5 4\nadd head repeat 2\nadd body\nalias rest\n"
                    "default idle\n");
  SmartPtr<AnimationLoader> loader(new AnimationLoader());
  SmartPtr<Animation> original = loader->load("hero.anim");

  SmartPtr<AnimationSaver> saver(new AnimationSaver());
  saver->save(original, pack, "hero");
  Qel::ResourceFile* saved = finish();

  // Read back from a source holding the pack's entries, with "load" lines
  // for the image entries in front of the text.
  imagetest::ScopedResourceServices back;
  List<String> names = saved->getResourceNames();
  std::string loads;
  for (int i = 0; i < names.size(); ++i) {
    SmartPtr<Qel::Resource> r(saved->getResource(names[i]));
    // Built with an explicit size, because the bytes of a picture may contain zeros.
    std::string bytes(reinterpret_cast<const char*>(r->getData()), r->getSize());
    back.services.add(names[i].getChars(), bytes);
  }
  std::string text = entry("hero");
  // Picture names taken from the add lines, from column 4 to the next space: "add hero_0_1.bbb
  // repeat 4" gives hero_0_1.bbb. Without a space the rest of the line is taken. The set keeps one
  // of each, so no picture is loaded twice.
  std::set<std::string> entries;
  for (const std::string& line : lines(text))
    if (line.rfind("add ", 0) == 0) entries.insert(line.substr(4, line.find(' ', 4) - 4));
  for (const std::string& e : entries) loads += "load " + e + "\n";
  // The loads go in front, as add finds only images already in the loader's table.
  back.services.add("copy.anim", loads + text);
  SmartPtr<AnimationLoader> reader(new AnimationLoader());
  SmartPtr<Animation> copy = reader->load("copy.anim");

  EXPECT_EQ(entries.size(), 3u);  // body, back and head once each
  EXPECT_EQ(copy->getDefaultSequence(), "idle");
  EXPECT_EQ(animtest::sorted(copy->getSequenceNames()), (std::vector<std::string>{"idle", "rest", "walk"}));
  // Settings, repeats, properties and pictures of every frame.
  for (const char* seq : {"walk", "idle", "rest"}) {
    // An assertion, because the loop below uses the copy's frame indexes on the original as well.
    ASSERT_EQ(copy->getFrameCount(seq), original->getFrameCount(seq)) << seq;
    EXPECT_EQ(copy->getSequenceFps(seq), original->getSequenceFps(seq)) << seq;
    EXPECT_EQ(copy->getSequenceLoop(seq), original->getSequenceLoop(seq)) << seq;
    float a = 0, b = 0, c = 0, d = 0;
    copy->getSequenceLoopRandomWait(seq, &a, &b);
    original->getSequenceLoopRandomWait(seq, &c, &d);
    EXPECT_EQ(a, c) << seq;
    EXPECT_EQ(b, d) << seq;
    EXPECT_EQ(animtest::props(*copy->getSequence(seq)), animtest::props(*original->getSequence(seq)));
    for (int i = 0; i < copy->getFrameCount(seq); ++i) {
      EXPECT_EQ(copy->getFrameRepeat(seq, i), original->getFrameRepeat(seq, i)) << seq << i;
      EXPECT_EQ(animtest::props(*copy->getFrame(seq, i)), animtest::props(*original->getFrame(seq, i)));
      // The picture as shown, alpha included.
      SmartPtr<Image> was = original->getFrameImage(seq, i)->clone(true);
      // Draws the pending mirroring of back before the pixels are read. It works on the clone, so
      // the original's frame keeps its state. The copy's image is read directly: its stored pixels
      // must already be mirrored.
      was->materialize();
      SmartPtr<Image> now = copy->getFrameImage(seq, i);
      ASSERT_EQ(now->getWidth(), was->getWidth());
      ASSERT_EQ(now->getHeight(), was->getHeight());
      for (int y = 0; y < was->getHeight(); ++y)
        for (int x = 0; x < was->getWidth(); ++x) {
          Color p = was->getCanvasPixel(x, y), q = now->getCanvasPixel(x, y);
          // As vectors, all four channels are compared in one check and printed together on
          // failure. This includes the colours in the transparent column.
          EXPECT_EQ(std::vector<int>({q.r, q.g, q.b, q.a}), std::vector<int>({p.r, p.g, p.b, p.a}))
              << seq << " " << i << " at " << x << "," << y;
        }
    }
  }
  EXPECT_EQ(copy->getFps(), 20.0f);
  EXPECT_EQ(animtest::props(*copy), animtest::props(*original));
}

// --- the application's animation cache ---

class CacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app = new GameApp();
    source = new Qel::MemoryResourceProvider();
    app->addResourceProvider(source, false);
    // The image cache gets the application's own factory as its loader, so that "load x" in a text
    // can fetch its picture.
    app->getImageCache().setLoader(app->getImageFactory());
    add("x", imagetest::makePng(2, 2, 6, imagetest::solid(Color(9, 9, 9, 255))));
    add("walk.anim", "seq walk(0)\nload x\nadd x\n");
  }
  void TearDown() override { delete app; }
  // Also called in the middle of a test, to make a resource available after a first attempt has
  // failed.
  void add(const char* name, const std::string& bytes) {
    auto* r = new Qel::Resource(static_cast<int>(bytes.size()), nullptr, true);
    std::memcpy(r->getData(), bytes.data(), bytes.size());
    source->addResource(name, r);
  }

  // Outlives the application: TearDown deletes app before the members of the fixture are
  // destroyed.
  TempHome home;
  GameApp* app = nullptr;
  Qel::MemoryResourceProvider* source = nullptr;
};

TEST_F(CacheTest, KeysAndNames) {
  // Without parameters the (0) in the text stays as written, so the sequence is called walk(0).
  SmartPtr<Animation> plain = app->getAnimation("walk.anim");
  EXPECT_EQ(plain->getName(), "walk.anim");
  EXPECT_TRUE(plain->hasSequence("walk(0)"));
  EXPECT_EQ(app->getAnimation("walk.anim"), plain);

  // Parameters are joined to the file name with hyphens, giving the name and cache key
  // walk.anim-L-fast. The plain animation and this one are therefore separate entries, and the
  // composed name alone finds it again.
  SmartPtr<Animation> left = app->getAnimation("walk.anim", nullptr, List<String>("L", "fast"));
  EXPECT_EQ(left->getName(), "walk.anim-L-fast");
  EXPECT_TRUE(left->hasSequence("walkL"));
  EXPECT_NE(left, plain);
  EXPECT_EQ(app->getAnimation("walk.anim-L-fast"), left);

  // A given key takes the place of the composed name.
  SmartPtr<Animation> keyed = app->getAnimation("walk.anim", "hero", List<String>("R"));
  EXPECT_EQ(keyed->getName(), "hero");
  EXPECT_TRUE(keyed->hasSequence("walkR"));
  // There is no resource called hero and no parameter is passed, so the answer can only come from
  // the cache.
  EXPECT_EQ(app->getAnimation("hero", "hero", List<String>()), keyed);
  EXPECT_EQ(keyed->getFrameImage("walkR", 0), app->getImage("x"));  // through the image cache
}

TEST_F(CacheTest, AFailedLoadCachesNothing) {
  // The picture y doesn't exist yet, so the load fails on its second line.
  add("broken.anim", "seq a\nload y\nadd y\n");
  std::string first;
  try {
    app->getAnimation("broken.anim");
  } catch (const Qel::Exception& e) {
    first = errorText(e);
  }
  // Tests only the start of the message; the full text is shown if it differs.
  EXPECT_EQ(first.rfind("FatalErrorException: [image] y", 0), 0u) << first;
  add("y", imagetest::makePng(1, 1, 6, imagetest::solid(Color(1, 1, 1, 255))));
  // With y now present, the same call has to read the text again. An entry left over from the
  // failure would give an incomplete animation here.
  SmartPtr<Animation> anim = app->getAnimation("broken.anim");
  EXPECT_EQ(anim->getFrameCount("a"), 1);
}

}  // namespace
