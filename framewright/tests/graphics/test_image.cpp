/*
 * Exercises pictures from their files to their pixels: decoding with masks, colour keys and side
 * files, canvas geometry, blits, pixel edits, and the surface beneath that shares, drops and
 * reloads pixels. The fixture installs in-memory resources; a test adds files under their names,
 * loads through the image factory or the resource cache, and checks what the pixels read. Keeping,
 * prefetching and dropping of pictures are switched through static functions of Surface, so their
 * state outlives a single image and has to be put back before a test ends. Some tests fork or
 * measure the process's memory and rely on Linux for it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <functional>
#include <tuple>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "graphics/image.h"
#include "imagetestutil.h"
#include "platform/ivideodriver.h"
#include "platform/picturedecoder.h"
#include "platform/sdlimage.h"
#include "platform/surface.h"
#include "qel2/error.h"
#include "graphics/shape.h"

using imagetest::makeBmp;
using imagetest::makeImage;
using imagetest::makePng;
using imagetest::solid;
using Qel::SmartPtr;

namespace {

// The colour carries its coordinates, so a shifted or mirrored pixel shows: (2, 1) gives (80, 40,
// 77).
Color gradient(int x, int y) { return Color(x * 40, y * 40, 77, 255); }

// The masks put red in the lowest byte of the 32-bit pixel and alpha in the highest.
SDL_Surface* makeRGBASurfaceOf(int w, int h) {
  return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000);
}

// For colours that SDL blended, whose rounding may differ by a step or two per channel.
void expectNear(Color actual, Color expected, int tolerance) {
  EXPECT_NEAR(actual.r, expected.r, tolerance);
  EXPECT_NEAR(actual.g, expected.g, tolerance);
  EXPECT_NEAR(actual.b, expected.b, tolerance);
  EXPECT_NEAR(actual.a, expected.a, tolerance);
}

// Runs f and returns the message of the exception E it throws. An exception of another type passes
// through and fails the test; with none, the returned text matches no expected message, so the
// caller's comparison reports it. E is named by the caller and F deduced, hence their order.
template <class E, class F>
std::string messageOf(F f) {
  try {
    f();
  } catch (E& e) {
    return e.getMessage();
  }
  return "<no exception>";
}

class ImageTest : public ::testing::Test {
 protected:
  // The factory hands out a plain pointer, which goes into a SmartPtr at once so that a failing
  // check cannot leak it.
  SmartPtr<Image> load(const char* name) { return SmartPtr<Image>(factory()->load(name)); }
  ImageFactory* factory() { return getResourceServices()->getImageFactory(); }
  // Gives null when the image is not an SDLImage; the tests use the result unchecked.
  SDLImage* sdl(const SmartPtr<Image>& image) { return dynamic_cast<SDLImage*>(image.get()); }

  // Members are built in the order declared, and res refers into scope, so scope has to come
  // first.
  imagetest::ScopedResourceServices scope;
  imagetest::MemoryResourceServices& res = scope.services;
};

// Alpha-mask side files

struct MaskCase {
  const char* label;
  int maskW, maskH;
  int kind;  // 0 grey PNG, 1 RGB PNG, 2 BMP, 3 RGBA PNG (its alpha channel)
};

class ImageMaskTest : public ImageTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(ImageMaskTest, MaskGivesAlphaOnlyWhereBothHavePixels) {
  const MaskCase& mc = GetParam();
  // Runs from 30 to 238 over the mask sizes used, so it never equals the 255 expected outside the
  // mask, and neighbouring pixels differ.
  auto grey = [](int x, int y) { return (x + 1) * 30 + y * 7; };
  imagetest::PixelFn maskPixel = [&](int x, int y) {
    int g = grey(x, y);
    // The RGBA mask is black with the value in its alpha, so a loader that took the colour instead
    // would give 0. In the other kinds the value is in the colour and alpha is full.
    return mc.kind == 3 ? Color(0, 0, 0, g) : Color(g, g, g, 255);
  };
  std::string mask = mc.kind == 2 ? makeBmp(mc.maskW, mc.maskH, maskPixel)
                                  : makePng(mc.maskW, mc.maskH, mc.kind == 0 ? 0 : mc.kind == 1 ? 2 : 6, maskPixel);
  res.add("bg.png", makePng(4, 3, 2, gradient));
  res.add("bg.alpha.png", mask);

  SmartPtr<Image> image = load("bg");
  ASSERT_TRUE(image->hasAlpha());
  // The picture file has 24 bits per pixel; applying a mask must widen it to hold alpha.
  EXPECT_EQ(image->getPixelFormat().bitsPerPixel, 32);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      Color c = image->getCanvasPixel(x, y);
      // A smaller mask leaves the rest of the picture opaque, and the surplus of a larger one is
      // ignored.
      bool masked = x < mc.maskW && y < mc.maskH;
      EXPECT_EQ(c, Color(x * 40, y * 40, 77, masked ? grey(x, y) : 255)) << mc.label << " at " << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ImageMaskTest,
                         ::testing::Values(MaskCase{"grey", 4, 3, 0}, MaskCase{"rgb", 4, 3, 1},
                                           MaskCase{"bmp", 4, 3, 2}, MaskCase{"rgba", 4, 3, 3},
                                           MaskCase{"smaller", 2, 2, 1}, MaskCase{"larger", 7, 5, 1},
                                           MaskCase{"smaller grey", 3, 1, 0}, MaskCase{"larger bmp", 6, 6, 2}));

TEST_F(ImageTest, PictureWithoutMaskKeepsItsOwnAlphaOrIsOpaque) {
  res.add("op.png", makePng(2, 2, 2, gradient));
  res.add("tr.png", makePng(2, 2, 6, [](int x, int y) { return Color(1, 2, 3, x * 100 + y); }));
  SmartPtr<Image> op = load("op");
  SmartPtr<Image> tr = load("tr");
  EXPECT_FALSE(op->hasAlpha());
  EXPECT_EQ(op->getPixelFormat().bitsPerPixel, 24);
  EXPECT_EQ(op->getCanvasPixel(1, 1), gradient(1, 1));
  EXPECT_TRUE(tr->hasAlpha());
  // The alpha comes from the file itself: 1 * 100 + 1 = 101.
  EXPECT_EQ(tr->getCanvasPixel(1, 1), Color(1, 2, 3, 101));
}

TEST_F(ImageTest, AlphaPictureIsNotMaskedAgain) {
  res.add("bg.alpha.png", makePng(2, 2, 2, solid(Color(200, 200, 200, 255))));
  res.add("bg.alpha.alpha.png", makePng(2, 2, 0, solid(Color(0, 0, 0, 255))));
  SmartPtr<Image> image = load("bg.alpha");
  EXPECT_FALSE(image->hasAlpha());
  // The name must not even be looked up. Had the black mask been applied, the picture would also
  // have become fully transparent.
  for (const std::string& name : res.lookups) EXPECT_EQ(name.find(".alpha.alpha"), std::string::npos);
}

TEST_F(ImageTest, LoadFailures) {
  EXPECT_EQ(messageOf<Qel::BadParmException>([&] { load("nope"); }),
            "Surface::loadFromFiles : resource nope not found");
  res.add("junk.png", "not a picture at all");
  std::string msg = messageOf<Qel::ResourceException>([&] { load("junk"); });
  // rfind with position 0 asks whether the message starts with this text. What follows the bracket
  // is left out of the comparison.
  EXPECT_EQ(msg.rfind("Surface::loadFromResource : Can't load junk.png [", 0), 0u) << msg;
}

TEST_F(ImageTest, ColourKeysBecomeTransparentPixels) {
  // A palette picture with one transparent entry, and an RGB picture with a
  // transparency key: SDL_image gives both a colour key.
  const std::vector<Color> palette = {Color(255, 0, 255, 255), Color(10, 20, 30, 255), Color(200, 100, 0, 255)};
  // The list of alphas follows the palette, so entry 1, with alpha 0, is the transparent one.
  res.add("pal.png", imagetest::makePalettePng(5, 3, palette, {255, 0, 255}, [](int x, int y) { return (x + y) % 3; }));
  const Color key(0, 255, 0, 255);
  res.add("rgb.png", makePng(5, 3, 2, [&](int x, int) { return x == 2 ? key : Color(x * 50, 7, 9, 255); }, &key));
  SmartPtr<Image> pal = load("pal");
  EXPECT_TRUE(pal->hasAlpha());
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      const int index = (x + y) % 3;
      const Color want = index == 1 ? Color(0, 0, 0, 0) : palette[index];
      // For a transparent pixel only the alpha is compared; its colour after the conversion is
      // left open.
      EXPECT_EQ(pal->getCanvasPixel(x, y).a, want.a) << x << "," << y;
      if (want.a) {
        EXPECT_EQ(pal->getCanvasPixel(x, y), want) << x << "," << y;
      }
    }
  SmartPtr<Image> rgb = load("rgb");
  EXPECT_TRUE(rgb->hasAlpha());
  EXPECT_EQ(rgb->getCanvasPixel(2, 1).a, 0);
  EXPECT_EQ(rgb->getCanvasPixel(4, 1), Color(200, 7, 9, 255));
  // Not converted, the key stays a key.
  SmartPtr<Image> raw(factory()->loadConverted("pal", false));
  EXPECT_FALSE(raw->hasAlpha());
  // In the unconverted picture transparency exists just as this surface flag and its key, which is
  // why hasAlpha answers false.
  EXPECT_NE(sdl(raw)->getSurface()->getSDLSurface()->flags & SDL_SRCCOLORKEY, 0u);
}

// A TGA file has no signature at its start to recognise it by, so the loader must go by the name.
// The ending counts in capitals too.
TEST_F(ImageTest, TgaPicturesLoadByTheirName) {
  res.add("shot.tga", imagetest::makeTga(3, 2, [](int x, int y) { return Color(x * 80, y * 90, 40, 255); }));
  res.add("upper.TGA", imagetest::makeTga(2, 2, solid(Color(1, 2, 3, 255))));
  SmartPtr<Image> shot = load("shot");
  ASSERT_EQ(shot->getWidth(), 3);
  ASSERT_EQ(shot->getHeight(), 2);
  EXPECT_EQ(shot->getCanvasPixel(2, 1), Color(160, 90, 40, 255));
  EXPECT_EQ(shot->getCanvasPixel(0, 0), Color(0, 0, 40, 255));
  EXPECT_EQ(load("upper.TGA")->getCanvasPixel(1, 1), Color(1, 2, 3, 255));
}

// Display formats SDL cannot convert to: eight bits with an empty palette.
class BadFormatServices : public imagetest::MemoryResourceServices {
 public:
  VideoPixelFormat getDisplayFormat(bool) override { return VideoPixelFormat{8, 0, 0, 0, 0}; }
};

TEST_F(ImageTest, FailedConversionsSayWhy) {
  BadFormatServices bad;
  bad.add("op.png", makePng(2, 2, 2, gradient));
  // Replaces the services the fixture installed, so that loads and conversions ask bad for the
  // display format.
  setResourceServices(&bad);
  EXPECT_EQ(messageOf<Qel::FatalErrorException>([&] { load("op"); }),
            "SDL_ConvertSurface failed : Empty destination palette");
  SmartPtr<Surface> surface = new Surface(makeRGBASurfaceOf(2, 2));
  EXPECT_EQ(messageOf<Qel::FatalErrorException>([&] { surface->convertToAlphaFormat(); }),
            "SDL_ConvertSurface failed : Empty destination palette");
  EXPECT_EQ(messageOf<Qel::FatalErrorException>([&] { surface->convertForDisplay(); }),
            "Surface::displayFormat() failed : Empty destination palette");
  // Put back before bad goes out of scope, or the global pointer would dangle. The checks above
  // are EXPECTs for that reason: an ASSERT would return past this line.
  setResourceServices(&res);
}

TEST_F(ImageTest, ExistsTriesOnlyItsThreeSuffixes) {
  res.add("onlysub.subimage", "sheet 0 0 1 1");
  res.add("bare", makePng(1, 1, 2, gradient));
  res.add("t.tga", "x");
  res.add("p.png", makePng(1, 1, 2, gradient));
  EXPECT_TRUE(factory()->exists("onlysub"));
  EXPECT_TRUE(factory()->exists("p"));
  // A picture whose name has no suffix loads, and yet exists does not find it. A caller cannot
  // take false to mean that load would fail.
  EXPECT_FALSE(factory()->exists("bare"));
  EXPECT_FALSE(factory()->exists("t"));
  EXPECT_EQ(load("bare")->getWidth(), 1);
}

// Side files ".spec" and ".subimage"

TEST_F(ImageTest, SpecSetsVirtualCanvas) {
  res.add("pic.png", makePng(50, 40, 2, gradient));
  // Of two vcanvas lines the later one counts.
  res.add("pic.spec", "# canvas\nvcanvas 300 300 1 1\nvcanvas 200 100 10 20\n");
  SmartPtr<Image> image = load("pic");
  EXPECT_EQ(image->getWidth(), 200);
  EXPECT_EQ(image->getHeight(), 100);
  EXPECT_EQ(image->getDataOffset(), Point(10, 20));
  EXPECT_EQ(image->getDataWidth(), 50);
  EXPECT_EQ(image->getDataHeight(), 40);
  EXPECT_EQ(image->getInsPoint(), Point(0, 0));
  // Canvas coordinates less the data offset give the stored pixel: (12, 21) - (10, 20) = (2, 1).
  EXPECT_EQ(image->getCanvasPixel(12, 21), gradient(2, 1));
  // Canvas points beyond the stored pixels read as opaque black.
  EXPECT_EQ(image->getCanvasPixel(0, 0), Color(0, 0, 0, 255));
}

TEST_F(ImageTest, SpecErrors) {
  res.add("a.png", makePng(2, 2, 2, gradient));
  res.add("a.spec", "vcanvas 2 2 0 0\n# note\nframe 1 2 3 4\n");
  res.add("b.png", makePng(2, 2, 2, gradient));
  res.add("b.spec", "vcanvas 200 100 10\n");
  // Lines as an editor counts them, the comment line included.
  EXPECT_EQ(messageOf<Qel::FatalErrorException>([&] { load("a"); }), "Unknown token frame at a.spec, line 3");
  EXPECT_EQ(messageOf<Qel::FatalErrorException>([&] { load("b"); }),
            "b.spec:1: 'vcanvas' needs 4 numbers (width height x y), has 3");
}

TEST_F(ImageTest, SubImagesShareTheOneLoadedSheet) {
  res.add("sheet.png", makePng(6, 4, 6, [](int x, int y) { return Color(x * 10, y * 10, 5, 255); }));
  res.add("a.subimage", "sheet 2 1 3 2");
  // The parent is named in another case and with an extra space; it must still resolve to the
  // sheet already loaded.
  res.add("b.subimage", "SHEET  0 0 2 2\n");
  SmartPtr<Image> a = res.getImage("a");
  SmartPtr<Image> b = res.getImage("b");
  // Three loads: a, its parent sheet, and b, which finds the sheet in the cache.
  EXPECT_EQ(res.cacheLoads, 3);
  SmartPtr<Image> sheet = res.getImage("sheet");
  EXPECT_EQ(sdl(a)->getSurface().get(), sdl(sheet)->getSurface().get());
  EXPECT_EQ(sdl(b)->getSurface().get(), sdl(sheet)->getSurface().get());
  EXPECT_EQ(a->getWidth(), 3);
  EXPECT_EQ(a->getHeight(), 2);
  EXPECT_TRUE(a->isShared());
  // The region starts at (2, 1) of the sheet, so its first pixel is the sheet's (20, 10, 5).
  EXPECT_EQ(a->getCanvasPixel(0, 0), Color(20, 10, 5, 255));
  EXPECT_EQ(a->getCanvasPixel(2, 1), Color(40, 20, 5, 255));
  EXPECT_EQ(a->getName(), "a");
}

TEST_F(ImageTest, SubImageOutsideTheSheetHasNoPixels) {
  res.add("sheet.png", makePng(6, 4, 6, solid(Color(9, 9, 9, 255))));
  res.add("c.subimage", "sheet 10 10 4 3");
  SmartPtr<Image> c = res.getImage("c");
  EXPECT_EQ(c->getWidth(), 4);
  EXPECT_EQ(c->getHeight(), 3);
  EXPECT_EQ(c->getDataWidth(), 0);
  EXPECT_EQ(c->getDataHeight(), 0);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(c->getCanvasPixel(x, y), Color(0, 0, 0, 255));
      // A canvas point without stored pixels counts as transparent although its colour reads as
      // opaque black. Hit tests therefore cannot be replaced by a look at the alpha of
      // getCanvasPixel.
      EXPECT_TRUE(c->isTransparentAtXY(x, y, 0));
    }
}

TEST_F(ImageTest, SubImageFileWithTooFewTokens) {
  res.add("sheet.png", makePng(6, 4, 6, solid(Color(9, 9, 9, 255))));
  res.add("d.subimage", "sheet 1 2 3");
  EXPECT_EQ(messageOf<Qel::FatalErrorException>([&] { res.getImage("d"); }),
            "d.subimage: needs 'parent x y width height', has 4 words");
}

TEST_F(ImageTest, SubImageCyclesAreResourceErrorsNamingTheChain) {
  res.add("self.subimage", "self 0 0 1 1");
  res.add("a.subimage", "b 0 0 1 1");
  res.add("b.subimage", "C 0 0 1 1");
  res.add("c.subimage", "a 0 0 1 1");
  EXPECT_EQ(messageOf<Qel::ResourceException>([&] { res.getImage("self"); }), "Sub-image cycle : self -> self");
  // Asked for as A, the chain still begins with a: names are compared and reported in lower case.
  // The name that closes the cycle is repeated at the end.
  EXPECT_EQ(messageOf<Qel::ResourceException>([&] { res.getImage("A"); }), "Sub-image cycle : a -> b -> c -> a");
  // A long chain without a cycle stops too.
  for (int i = 0; i < 40; ++i)
    res.add(("n" + std::to_string(i) + ".subimage").c_str(), "n" + std::to_string(i + 1) + " 0 0 1 1");
  // Forty links run from n0 to n40, which does not exist. The depth limit has to stop the chain
  // before that missing name is reached, since the error would then be a different one.
  EXPECT_EQ(messageOf<Qel::ResourceException>([&] { res.getImage("n0"); }).rfind("Sub-images nested deeper than 32 : n0 -> n1 -> ", 0), 0u);
  // The chain is unwound: a good sub-image loads afterwards.
  res.add("sheet.png", makePng(6, 4, 6, solid(Color(9, 9, 9, 255))));
  // If a failed load left its names on the chain, this one would start too deep or see a false
  // cycle.
  res.add("good.subimage", "sheet 1 1 2 2");
  EXPECT_EQ(res.getImage("good")->getWidth(), 2);
}

TEST_F(ImageTest, NegativeSizesInSideFilesAreDataErrors) {
  res.add("sheet.png", makePng(6, 4, 6, solid(Color(9, 9, 9, 255))));
  res.add("w.subimage", "sheet 0 0 -2 2");
  res.add("h.subimage", "sheet 0 0 2 -1");
  res.add("v.png", makePng(2, 2, 2, gradient));
  res.add("v.spec", "vcanvas 10 10 0 0\nvcanvas -5 10 -1 -1\n");
  res.add("ok.png", makePng(2, 2, 2, gradient));
  res.add("ok.spec", "vcanvas 4 4 -1 -2\n");  // offsets may be negative
  EXPECT_EQ(messageOf<Qel::BadStreamFormatException>([&] { res.getImage("w"); }),
            "Negative size -2 x 2 in w.subimage");
  EXPECT_EQ(messageOf<Qel::BadStreamFormatException>([&] { res.getImage("h"); }),
            "Negative size 2 x -1 in h.subimage");
  EXPECT_EQ(messageOf<Qel::BadStreamFormatException>([&] { load("v"); }), "Negative size -5 x 10 at v.spec, line 2");
  EXPECT_EQ(load("ok")->getDataOffset(), Point(-1, -2));
  // A canvas value far beyond any picture would overflow the edges.
  res.add("far.png", makePng(2, 2, 2, gradient));
  res.add("far.spec", "vcanvas 3 300 1 1\nvcanvas 100 10 5 99999999999\n");
  // The number in the file does not fit an int and is held at INT_MAX, which is the value the
  // message shows.
  EXPECT_EQ(messageOf<Qel::BadStreamFormatException>([&] { load("far"); }),
            "Canvas value 2147483647 out of range at far.spec, line 2");
}

// Geometry

TEST_F(ImageTest, DataRectFlipsAndAlignment) {
  // An image with geometry and no pixels is enough here, since canvas, insertion point and
  // rectangles do not need a surface.
  SmartPtr<Image> image(factory()->createEmpty());
  image->setCanvas(2, 3, 10, 10);
  image->setInsPointXY(5, 5);
  // Rectangles are relative to the insertion point: the data offset (2, 3) less (5, 5) is (-3,
  // -2).
  EXPECT_EQ(image->getDataRect().getTopLeft(), Point(-3, -2));
  EXPECT_EQ(image->getBounds(), Rect(-5, -5, 5, 5));

  SmartPtr<Image> f = makeImage(50, 10, true, solid(Color(1, 1, 1, 255)));
  f->setCanvas(20, 0, 100, 10);
  f->setInsPointXY(10, 4);
  f->flipH();
  // Mirrored in a canvas 100 wide, the insertion point goes to 100 - 10 = 90 and the block, 50
  // wide at 20, to 100 - 20 - 50 = 30.
  EXPECT_EQ(f->getInsX(), 90);
  EXPECT_EQ(f->getDataOffset().x, 30);
  bool h, v;
  f->getPendingFlips(h, v);
  EXPECT_TRUE(h);
  EXPECT_FALSE(v);
  f->flipV();
  f->flipV();
  f->flipH();
  f->getPendingFlips(h, v);
  // Flips in the same direction cancel in pairs, so no work is pending and the geometry must be
  // back at its starting values.
  EXPECT_FALSE(h || v);
  EXPECT_EQ(f->getInsPoint(), Point(10, 4));
  EXPECT_EQ(f->getDataOffset(), Point(20, 0));
}

TEST_F(ImageTest, AlignInsPoint) {
  struct Case {
    int flags;
    Point expected;
  } cases[] = {{0x02 | 0x10, Point(99, 49)}, {0x04 | 0x20, Point(50, 25)},  {0x01 | 0x08, Point(0, 0)},
               {0, Point(0, 0)},             {0x42 | 0x10, Point(29, 19)}, {0x44 | 0x20, Point(20, 15)},
               {0x40, Point(10, 10)}};
  SmartPtr<Image> image = makeImage(20, 10, false, gradient);
  image->setCanvas(10, 10, 100, 50);
  // Rows with 0x40 set are measured on the stored block, 20 by 10 at (10, 10), the others on the
  // whole canvas. So 0x02 | 0x10 gives the last canvas pixel (99, 49), and with 0x40 added the
  // last pixel of the block, (29, 19).
  for (const Case& c : cases) {
    // Moved away first, so that a call which leaves the point alone would show; flags of 0 must
    // set it to (0, 0).
    image->setInsPointXY(7, 7);
    image->alignInsPoint(c.flags);
    EXPECT_EQ(image->getInsPoint(), c.expected) << c.flags;
  }
}

TEST_F(ImageTest, PendingFlipIsAppliedByMaterialize) {
  Color row[3] = {Color(255, 0, 0, 255), Color(0, 255, 0, 255), Color(0, 0, 255, 255)};
  SmartPtr<Image> image = makeImage(3, 2, false, [&](int x, int y) { return y == 0 ? row[x] : Color(9, 9, 9, 255); });
  image->flipH();
  EXPECT_EQ(image->getCanvasPixel(0, 0), row[0]);  // not mirrored yet
  image->flipV();
  image->materialize();
  // After both flips the coloured row lies at the bottom and runs backwards: blue comes first.
  EXPECT_EQ(image->getCanvasPixel(0, 1), row[2]);
  EXPECT_EQ(image->getCanvasPixel(2, 1), row[0]);
  EXPECT_EQ(image->getCanvasPixel(0, 0), Color(9, 9, 9, 255));

  // A blit materializes a flipped source first.
  SmartPtr<Image> src = makeImage(3, 1, false, [&](int x, int) { return row[x]; });
  src->flipH();
  SmartPtr<Image> dst = makeImage(3, 1, false, solid(Color(0, 0, 0, 255)));
  dst->blit(src.get(), 3, 0);  // the insertion point was mirrored to (3, 0)
  EXPECT_EQ(dst->getCanvasPixel(0, 0), row[2]);
  EXPECT_EQ(dst->getCanvasPixel(2, 0), row[0]);
}

// Blits

TEST_F(ImageTest, BlendBlitOntoOpaqueImage) {
  SmartPtr<Image> dst = makeImage(4, 4, false, solid(Color(0, 0, 255, 255)));
  SmartPtr<Image> src = makeImage(2, 2, true, solid(Color(255, 0, 0, 128)));
  src->setInsPointXY(1, 1);
  dst->blit(src.get(), 2, 2);  // top-left lands on (1, 1)
  // Half cover: red 255 * 128 / 255 = 128, and 127 of the blue stays.
  expectNear(dst->getCanvasPixel(1, 1), Color(128, 0, 127, 255), 2);
  expectNear(dst->getCanvasPixel(2, 2), Color(128, 0, 127, 255), 2);
  EXPECT_EQ(dst->getCanvasPixel(0, 0), Color(0, 0, 255, 255));
  EXPECT_EQ(dst->getCanvasPixel(3, 3), Color(0, 0, 255, 255));
}

TEST_F(ImageTest, BlendKeepsDestinationAlphaAndCopyTakesSourceAlpha) {
  SmartPtr<Image> src = makeImage(1, 1, true, solid(Color(255, 0, 0, 128)));
  SmartPtr<Image> blended = makeImage(1, 1, true, solid(Color(0, 0, 255, 50)));
  // blendFrom mixes the colours and leaves the destination's alpha of 50 alone, whereas copyFrom
  // below replaces all four channels.
  blended->blendFrom(src.get(), 0, 0);
  EXPECT_EQ(blended->getCanvasPixel(0, 0).a, 50);
  expectNear(blended->getCanvasPixel(0, 0), Color(128, 0, 127, 50), 2);
  SmartPtr<Image> copied = makeImage(1, 1, true, solid(Color(0, 0, 255, 50)));
  copied->copyFrom(src.get(), 0, 0);
  EXPECT_EQ(copied->getCanvasPixel(0, 0), Color(255, 0, 0, 128));
  // The source still blends afterwards.
  SDL_Surface* s = dynamic_cast<SDLImage*>(src.get())->getSurface()->getSDLSurface();
  // SDL keeps the destination's alpha while this flag is set on the source, so a plain copy has to
  // do without it. It must be set again afterwards, or later blits of the same source would stop
  // blending.
  EXPECT_TRUE(s->flags & SDL_SRCALPHA);
}

TEST_F(ImageTest, CompositeValues) {
  struct Case {
    Color src, dst, expected;
  } cases[] = {
      {Color(200, 100, 0, 128), Color(0, 50, 100, 255), Color(100, 75, 49, 255)},
      {Color(200, 100, 0, 0), Color(0, 50, 100, 255), Color(0, 50, 100, 255)},
      {Color(200, 100, 60, 90), Color(0, 50, 100, 0), Color(200, 100, 60, 90)},
      {Color(10, 20, 30, 100), Color(110, 120, 130, 100), Color(60, 70, 80, 200)},
      {Color(1, 2, 3, 255), Color(110, 120, 130, 255), Color(1, 2, 3, 255)},
  };
  // Over an empty destination the source is taken whole. At 100 over 100 the alphas add up to 200
  // and the colours meet halfway, (10 + 110) / 2 = 60. Over an opaque destination alpha stays at
  // 255, and blue in the first row is cut down from 49.8 to 49.
  for (const Case& c : cases) {
    SmartPtr<Image> dst = makeImage(2, 1, true, solid(c.dst));
    SmartPtr<Image> src = makeImage(1, 1, true, solid(c.src));
    // Drawn on the second pixel, so that the first shows whether the blit wrote outside its area.
    dst->blit(src.get(), 1, 0);
    EXPECT_EQ(dst->getCanvasPixel(1, 0), c.expected) << c.src.toString().getChars();
    EXPECT_EQ(dst->getCanvasPixel(0, 0), c.dst);
  }
}

// Pictures of any byte order composite to the same values, also when the
// source and the destination differ in it.
TEST_F(ImageTest, CompositeValuesInEveryByteOrder) {
  // Channel masks of a 32-bit pixel. The three layouts put alpha in the highest or the lowest byte
  // and order the colours differently.
  struct Layout {
    uint32_t r, g, b, a;
  } layouts[] = {{0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000},
                 {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
                 {0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF}};
  const auto make = [](const Layout& l, int w, Color c) {
    // Built straight on an SDL surface, because makeImage offers no choice of masks.
    SmartPtr<Image> image(new SDLImage(SDL_CreateRGBSurface(SDL_SWSURFACE, w, 1, 32, l.r, l.g, l.b, l.a)));
    image->lock();
    for (int x = 0; x < w; ++x) image->setPixel(x, 0, c);
    image->unlock();
    return image;
  };
  const Color src(10, 20, 30, 100), dst(110, 120, 130, 100), expected(60, 70, 80, 200);
  for (const Layout& from : layouts) {
    for (const Layout& to : layouts) {
      SmartPtr<Image> d = make(to, 3, dst);
      // The same values as a row of CompositeValues. Two source pixels go to x = 1 and 2, so a
      // loop that is right for just its first pixel would be caught.
      d->blit(make(from, 2, src).get(), 1, 0);
      EXPECT_EQ(d->getCanvasPixel(0, 0), dst);
      EXPECT_EQ(d->getCanvasPixel(1, 0), expected);
      EXPECT_EQ(d->getCanvasPixel(2, 0), expected);
    }
  }
}

TEST_F(ImageTest, BlitGrowsStoredPixelsInsideTheCanvasOnly) {
  SmartPtr<Image> dst = makeImage(5, 5, true, solid(Color(7, 7, 7, 255)));
  // The stored block is 5 by 5 at (10, 10); the rest of the 40 by 40 canvas has no pixels behind
  // it yet.
  dst->setCanvas(10, 10, 40, 40);
  SmartPtr<Image> src = makeImage(4, 4, true, solid(Color(200, 0, 0, 255)));

  dst->blit(src.get(), 100, 100);
  EXPECT_EQ(dst->getDataWidth(), 5);
  // Four pixels wide at x = -4, the source ends right at the canvas edge. Nothing is visible, so
  // nothing may grow.
  dst->blit(src.get(), -4, 3);
  EXPECT_EQ(dst->getDataWidth(), 5);

  dst->blit(src.get(), 0, 0);
  EXPECT_EQ(dst->getDataOffset(), Point(0, 0));
  // The new storage spans both blocks, from 0 to the old right edge at 15.
  EXPECT_EQ(dst->getDataWidth(), 15);
  EXPECT_EQ(dst->getDataHeight(), 15);
  EXPECT_EQ(dst->getWidth(), 40);
  EXPECT_EQ(dst->getCanvasPixel(3, 3), Color(200, 0, 0, 255));
  EXPECT_EQ(dst->getCanvasPixel(12, 12), Color(7, 7, 7, 255));
  // The part that neither the old block nor the source covers is filled with clear pixels.
  EXPECT_EQ(dst->getCanvasPixel(6, 6), Color(0, 0, 0, 0));

  // The source would end at 42 by 41; storage grows to 40 by 40 and no further.
  dst->blit(src.get(), 38, 37);  // clipped at the canvas edge
  EXPECT_EQ(dst->getDataWidth(), 40);
  EXPECT_EQ(dst->getDataHeight(), 40);
  EXPECT_EQ(dst->getCanvasPixel(39, 39), Color(200, 0, 0, 255));
  EXPECT_EQ(dst->getCanvasPixel(12, 12), Color(7, 7, 7, 255));
}

TEST_F(ImageTest, BlitIntoSubImageLeavesTheParent) {
  SmartPtr<Image> sheet = makeImage(4, 4, false, solid(Color(5, 5, 5, 255)));
  // The last argument chooses between a view of the sheet's surface, false, and a copy of its own,
  // true.
  SmartPtr<Image> sub = sheet->copyRegion(1, 1, 2, 2, false);
  SmartPtr<Image> red = makeImage(1, 1, false, solid(Color(255, 0, 0, 255)));
  // A blit into a view first gives it pixels of its own, so the sheet keeps its colour.
  sub->blit(red.get(), 0, 0);
  EXPECT_FALSE(sub->isShared());
  EXPECT_EQ(sub->getCanvasPixel(0, 0), Color(255, 0, 0, 255));
  EXPECT_EQ(sheet->getCanvasPixel(1, 1), Color(5, 5, 5, 255));

  // A pixel write goes to the shared surface.
  SmartPtr<Image> view = sheet->copyRegion(1, 1, 2, 2, false);
  // Unlike a blit, setting a pixel does not detach the view: its (1, 1) is the sheet's (2, 2), and
  // the sheet changes with it.
  view->setCanvasPixel(1, 1, Color(0, 9, 0, 255));
  EXPECT_EQ(sheet->getCanvasPixel(2, 2), Color(0, 9, 0, 255));
  SmartPtr<Image> own = sheet->copyRegion(1, 1, 2, 2, true);
  own->setCanvasPixel(0, 0, Color(0, 0, 9, 255));
  EXPECT_EQ(sheet->getCanvasPixel(1, 1), Color(5, 5, 5, 255));

  // A view of an opaque sheet blits its pixels exactly.
  SmartPtr<Image> dst = makeImage(2, 2, false, solid(Color(0, 0, 0, 255)));
  dst->blit(view.get(), 0, 0);
  EXPECT_EQ(dst->getCanvasPixel(1, 1), Color(0, 9, 0, 255));
  EXPECT_EQ(dst->getCanvasPixel(0, 0), Color(5, 5, 5, 255));
}

TEST_F(ImageTest, HitShapeIsCachedPerParameterSet) {
  SmartPtr<Image> image = makeImage(8, 8, true, solid(Color(0, 0, 0, 255)));
  SmartPtr<Shape> a = image->getHitShape(2, 10, 0.5f);
  EXPECT_EQ(image->getHitShape(2, 10, 0.5f).get(), a.get());
  EXPECT_NE(image->getHitShape(4, 10, 0.5f).get(), a.get());
  SmartPtr<Shape> b = image->getHitShape(4, 10, 0.5f);
  image->fill(Color(0, 0, 0, 0));  // written pixels drop the shape
  // Shape b is still held, so its memory cannot be used again for the new shape, and differing
  // pointers do mean a rebuild.
  EXPECT_NE(image->getHitShape(4, 10, 0.5f).get(), b.get());
}

TEST_F(ImageTest, CloneKeepsInsertionPointAndName) {
  res.add("pic.png", makePng(3, 3, 2, gradient));
  SmartPtr<Image> image = load("pic");
  image->setInsPointXY(2, 1);
  SmartPtr<Image> copy = image->clone(false);
  EXPECT_EQ(copy->getInsPoint(), Point(2, 1));
  EXPECT_EQ(copy->getName(), "pic");
  EXPECT_TRUE(copy->isShared());
  EXPECT_EQ(copy->getCanvasPixel(2, 2), gradient(2, 2));
}

// Re-cutting and pixel edits

TEST_F(ImageTest, TrimKeepsCanvasAndPixels) {
  auto block = [](int x, int y) {
    return (x >= 2 && x <= 4 && y >= 1 && y <= 3) ? Color(x, y, 50, 255) : Color(0, 0, 0, 0);
  };
  SmartPtr<Image> image = makeImage(6, 5, true, block);
  image->trim();
  // The visible block covers columns 2 to 4 and rows 1 to 3, hence the offset (2, 1) and a size of
  // 3 by 3. The canvas around it keeps its size.
  EXPECT_EQ(image->getDataOffset(), Point(2, 1));
  EXPECT_EQ(image->getDataWidth(), 3);
  EXPECT_EQ(image->getDataHeight(), 3);
  EXPECT_EQ(image->getWidth(), 6);
  EXPECT_EQ(image->getHeight(), 5);
  EXPECT_EQ(image->getCanvasPixel(4, 3), Color(4, 3, 50, 255));

  // Stored pixels elsewhere in the canvas: the box stays in canvas terms.
  SmartPtr<Image> moved = makeImage(6, 5, true, block);
  moved->setCanvas(5, 5, 20, 20);
  moved->trim();
  // The old offset is added to the trimmed box: 5 + 2 = 7 and 5 + 1 = 6.
  EXPECT_EQ(moved->getDataOffset(), Point(7, 6));
  EXPECT_EQ(moved->getCanvasPixel(9, 8), Color(4, 3, 50, 255));

  // The pixels have a colour but no alpha; trimming goes by alpha, so nothing remains stored.
  SmartPtr<Image> empty = makeImage(6, 5, true, solid(Color(1, 1, 1, 0)));
  empty->trim();
  EXPECT_EQ(empty->getDataWidth(), 0);
  EXPECT_EQ(empty->getDataHeight(), 0);
  EXPECT_EQ(empty->getWidth(), 6);
  EXPECT_TRUE(empty->isTransparentAtXY(2, 2, 0));

  SmartPtr<Image> opaque = makeImage(3, 2, false, gradient);
  // Without an alpha channel no pixel is transparent and there is nothing to cut.
  opaque->trim();
  EXPECT_EQ(opaque->getDataWidth(), 3);
  EXPECT_EQ(opaque->getDataHeight(), 2);
}

TEST_F(ImageTest, PixelEdits) {
  SmartPtr<Image> image = makeImage(2, 1, true, [](int x, int) { return Color(10, 20, 30, x ? 0 : 255); });
  // A factor of 255 must leave alpha exactly as it was. Dividing by 256 throughout would turn 255
  // into 254 and fade a picture a little at each call.
  image->multiplyAlpha(255);
  EXPECT_EQ(image->getCanvasPixel(0, 0).a, 255);
  image->multiplyAlpha(128);
  // 255 * 128 / 256 is 127.5, cut to 127.
  EXPECT_EQ(image->getCanvasPixel(0, 0).a, 127);
  EXPECT_EQ(image->getCanvasPixel(1, 0).a, 0);
  // The arguments name the source channel for red, green and blue: red takes channel 2, the old
  // blue, and the other two take the old red.
  image->remapChannels(2, 0, 0);
  EXPECT_EQ(image->getCanvasPixel(0, 0), Color(30, 10, 10, 127));

  SmartPtr<Image> target = makeImage(4, 4, true, solid(Color(1, 2, 3, 255)));
  SmartPtr<Image> mask = makeImage(2, 2, false, solid(Color(100, 0, 0, 255)));
  target->applyAlphaMask(mask.get(), 1);
  // Mode 1 multiplies the alpha already there: 255 * 100 / 256 is cut to 99. The mask has no alpha
  // channel, so its red supplies the value. Pixels beyond the mask keep their alpha.
  EXPECT_EQ(target->getCanvasPixel(1, 1), Color(1, 2, 3, 99));
  EXPECT_EQ(target->getCanvasPixel(2, 2).a, 255);
  target->applyAlphaMask(mask.get(), 0);
  // Mode 0 replaces the alpha, so the 99 from the first call becomes 100 instead of shrinking
  // further.
  EXPECT_EQ(target->getCanvasPixel(0, 1).a, 100);
  // This mask has an alpha channel, and that is what counts: its red is 0, yet the result is 33.
  // It is larger than the target, and the surplus has to be left out.
  SmartPtr<Image> big = makeImage(6, 6, true, solid(Color(0, 0, 0, 33)));
  target->applyAlphaMask(big.get(), 0);
  EXPECT_EQ(target->getCanvasPixel(3, 3).a, 33);
}

TEST_F(ImageTest, BlankImagesAndConversion) {
  SmartPtr<Image> tiny(factory()->create(0, 0, true));
  // A request for no size gives one clear pixel, so later code has a surface to work on.
  EXPECT_EQ(tiny->getWidth(), 1);
  EXPECT_EQ(tiny->getHeight(), 1);
  EXPECT_EQ(tiny->getCanvasPixel(0, 0), Color(0, 0, 0, 0));
  EXPECT_TRUE(tiny->isTransparentAtXY(0, 0, 0));

  SmartPtr<Image> image = makeImage(2, 2, true, [](int x, int y) { return Color(x * 50, y * 50, 9, 200); });
  image->setInsPointXY(1, 1);
  SmartPtr<Image> opaque(image->convertTo(VideoPixelFormat{24, 0, 0xFF0000u, 0x00FF00u, 0x0000FFu}));
  EXPECT_FALSE(opaque->hasAlpha());
  EXPECT_EQ(opaque->getPixelFormat().redMask, 0xFF0000u);
  // Alpha is dropped without blending the colour toward black, although the pixel was not opaque.
  EXPECT_EQ(opaque->getCanvasPixel(1, 1), Color(50, 50, 9, 255));
  EXPECT_EQ(opaque->getInsPoint(), Point(1, 1));

  uint32_t pixels[4] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0x80FFFFFFu};
  // Two pixels of 32 bits make a row of 8 bytes. With red in the lowest byte, 0xFF00FF00 reads as
  // opaque green and 0x80FFFFFF as white with alpha 128.
  SmartPtr<Image> over(
      factory()->createFromPixels(pixels, 2, 2, 32, 8, 0x000000FFu, 0x0000FF00u, 0x00FF0000u, 0xFF000000u));
  EXPECT_EQ(over->getCanvasPixel(1, 0), Color(0, 255, 0, 255));
  EXPECT_EQ(over->getCanvasPixel(1, 1), Color(255, 255, 255, 128));
}

// Kept pictures

// Keeping on for a test's length.
struct KeepingPictures {
  // The setting is global. Putting it in a constructor and destructor turns it off again even when
  // an ASSERT leaves the test early, which also drops the kept pictures, so nothing passes on to
  // the next test.
  KeepingPictures() { Surface::setKeepingLoadedPictures(true); }
  ~KeepingPictures() { Surface::setKeepingLoadedPictures(false); }
};

// A kept picture loads again as its files decode: a masked picture, an
// opaque one, a palette picture with its colour key left unconverted.
TEST_F(ImageTest, KeptPicturesLoadAgainAsTheirFilesDecode) {
  res.add("bg.png", makePng(3, 2, 2, gradient));
  res.add("bg.alpha.png", makePng(3, 2, 0, [](int x, int y) { return Color(x * 60 + y, 0, 0, 255); }));
  res.add("op.png", makePng(4, 3, 2, gradient));
  const std::vector<Color> palette = {Color(255, 0, 255, 255), Color(10, 20, 30, 255), Color(200, 100, 0, 255)};
  res.add("pal.png", imagetest::makePalettePng(5, 3, palette, {255, 0, 255}, [](int x, int y) { return (x + y) % 3; }));
  const struct {
    const char* name;
    bool convert;
  } cases[] = {{"bg", true}, {"op", true}, {"pal", false}, {"pal", true}};
  const auto surfaceOf = [&](const SmartPtr<Image>& image) { return sdl(image)->getSurface()->getSDLSurface(); };
  for (const auto& c : cases) {
    // Loaded before keeping is turned on, so this is a plain decode to compare with.
    SmartPtr<Image> decoded(factory()->loadConverted(c.name, c.convert));
    KeepingPictures keeping;
    SmartPtr<Image> first(factory()->loadConverted(c.name, c.convert));
    // Spoils the first holder's pixel. If the kept picture shared that write, the pixel comparison
    // below would find (1, 1, 1, 1).
    first->setCanvasPixel(0, 0, Color(1, 1, 1, 1));
    SmartPtr<Image> kept(factory()->loadConverted(c.name, c.convert));
    SDL_Surface* a = surfaceOf(decoded);
    SDL_Surface* b = surfaceOf(kept);
    ASSERT_NE(a, b);
    // Beyond the pixels, the surfaces must agree in size, flags, channel masks, colour key and
    // surface alpha, because SDL chooses how to blit from these.
    EXPECT_EQ(std::make_tuple(b->w, b->h, b->flags, b->format->BitsPerPixel, b->format->Rmask, b->format->Gmask,
                              b->format->Bmask, b->format->Amask, b->format->colorkey, b->format->alpha),
              std::make_tuple(a->w, a->h, a->flags, a->format->BitsPerPixel, a->format->Rmask, a->format->Gmask,
                              a->format->Bmask, a->format->Amask, a->format->colorkey, a->format->alpha))
        << c.name;
    EXPECT_EQ(b->format->palette != nullptr, a->format->palette != nullptr) << c.name;
    for (int y = 0; y < a->h; ++y)
      for (int x = 0; x < a->w; ++x)
        EXPECT_EQ(kept->getCanvasPixel(x, y), decoded->getCanvasPixel(x, y)) << c.name << " " << x << "," << y;
  }
  // A file that changed is decoded anew.
  KeepingPictures keeping;
  load("op");
  // The name stays the same and the content changes, so a kept picture has to be matched by more
  // than its name.
  res.add("op.png", makePng(4, 3, 2, solid(Color(9, 9, 9, 255))));
  EXPECT_EQ(load("op")->getCanvasPixel(0, 0), Color(9, 9, 9, 255));
}

// Later loads share the kept pixels; a holder that writes pixels gets a
// copy first, one that sets its surface alpha shows the shared pixels under
// an alpha of its own, and the others keep what was decoded, also once
// keeping is off.
TEST_F(ImageTest, KeptPicturesAreSharedUntilWritten) {
  res.add("op.png", makePng(4, 3, 2, gradient));
  SmartPtr<Image> a, b;
  {
    KeepingPictures keeping;
    // The image returned is dropped at once; the call is there to fill the store that the next two
    // loads share.
    load("op");
    a = load("op");
    b = load("op");
    SmartPtr<Surface> sa = sdl(a)->getSurface(), sb = sdl(b)->getSurface();
    EXPECT_TRUE(sa->sharesPixels());
    EXPECT_TRUE(sb->sharesPixels());
    a->setCanvasPixel(1, 1, Color(1, 2, 3, 255));
    // Surface alpha belongs to the SDL surface and not to the pixels, so it can be changed without
    // copying them.
    b->setSurfaceAlpha(70);
    EXPECT_FALSE(sa->sharesPixels());
    EXPECT_TRUE(sb->sharesPixels());
    SmartPtr<Image> c = load("op");
    SmartPtr<Surface> sc = sdl(c)->getSurface();
    EXPECT_TRUE(sc->sharesPixels());
    // Equal pixel pointers prove that b and c look at the same memory, though b shows it at alpha
    // 70 and c at 255.
    EXPECT_EQ(sb->getSDLSurfaceForRead()->pixels, sc->getSDLSurfaceForRead()->pixels);
    EXPECT_NE(sa->getSDLSurfaceForRead()->pixels, sb->getSDLSurfaceForRead()->pixels);
    EXPECT_EQ(a->getCanvasPixel(1, 1), Color(1, 2, 3, 255));
    EXPECT_EQ(b->getCanvasPixel(1, 1), gradient(1, 1));
    EXPECT_EQ(c->getCanvasPixel(1, 1), gradient(1, 1));
    EXPECT_EQ(b->getSurfaceAlpha(), 70);
    EXPECT_EQ(c->getSurfaceAlpha(), 255);
    // The flag must not leak from b to the other holders, or an opaque picture would be drawn
    // through the blending path.
    EXPECT_EQ(sc->getSDLSurfaceForRead()->flags & SDL_SRCALPHA, 0u);
    // Drawn at its alpha as a picture decoded alone is.
    SmartPtr<Image> alone(factory()->loadConverted("op", true));
    alone->setSurfaceAlpha(70);
    SmartPtr<Image> shown = makeImage(4, 3, false, solid(Color(0, 90, 200, 255)));
    SmartPtr<Image> expected = makeImage(4, 3, false, solid(Color(0, 90, 200, 255)));
    shown->blit(b.get(), 0, 0);
    expected->blit(alone.get(), 0, 0);
    // Guards the comparison below: if surface alpha were ignored, both blits would give the plain
    // picture and still agree.
    EXPECT_NE(expected->getCanvasPixel(1, 1), gradient(1, 1));
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) EXPECT_EQ(shown->getCanvasPixel(x, y), expected->getCanvasPixel(x, y)) << x << "," << y;
    // Its pixels written, it has its own, the alpha kept.
    b->setCanvasPixel(2, 2, Color(7, 7, 7, 255));
    EXPECT_FALSE(sb->sharesPixels());
    EXPECT_EQ(b->getCanvasPixel(2, 2), Color(7, 7, 7, 255));
    EXPECT_EQ(c->getCanvasPixel(2, 2), gradient(2, 2));
    EXPECT_EQ(b->getSurfaceAlpha(), 70);
  }
  // A masked picture's clone and the alpha it has already set again write
  // nothing.
  {
    res.add("bg.png", makePng(3, 2, 2, gradient));
    res.add("bg.alpha.png", makePng(3, 2, 0, [](int x, int y) { return Color(x * 60 + y, 0, 0, 255); }));
    KeepingPictures keeping;
    load("bg");
    SmartPtr<Image> masked = load("bg");
    SmartPtr<Image> copy = masked->clone(false);
    // Sets the value the picture already has, which must not be taken for a write.
    masked->setSurfaceAlpha(masked->getSurfaceAlpha());
    EXPECT_TRUE(sdl(masked)->getSurface()->sharesPixels());
    EXPECT_TRUE(sdl(copy)->getSurface()->sharesPixels());
    masked->setSurfaceAlpha(40);
    EXPECT_TRUE(sdl(masked)->getSurface()->sharesPixels());
    // The alpha of 40 given to one holder must not reach a later load.
    EXPECT_EQ(load("bg")->getSurfaceAlpha(), 255);
  }
  // Keeping off drops the kept pixels, not those still held.
  SmartPtr<Image> held;
  {
    KeepingPictures keeping;
    load("op");
    held = load("op");
    EXPECT_TRUE(sdl(held)->getSurface()->sharesPixels());
  }
  // Leaving the block emptied the store, so held is the last owner of the pixels and no longer
  // shares them. No copy is needed for its write below.
  EXPECT_FALSE(sdl(held)->getSurface()->sharesPixels());
  EXPECT_EQ(held->getCanvasPixel(2, 1), gradient(2, 1));
  held->setCanvasPixel(2, 1, Color(5, 5, 5, 255));
  EXPECT_EQ(held->getCanvasPixel(2, 1), Color(5, 5, 5, 255));
}

// Prefetched pictures

// Pictures decoded ahead on the worker threads load as those decoded in
// place, byte for byte: an RGBA, an RGB with its mask, a palette picture
// with a colour key (converted or not), a TGA, a BMP, and a file that does
// not decode, which fails as it does in place.
TEST_F(ImageTest, PrefetchedPicturesLoadAsTheyDecodeInPlace) {
  // The masks with 255 keep the channels in byte range over pictures much larger than gradient is
  // compared on.
  const auto pattern = [](int x, int y) { return Color((x * 37 + y * 11) & 255, (x * 5 + y * 29) & 255, 90, 255); };
  res.add("rgba.png", makePng(61, 17, 6, [](int x, int y) { return Color(x * 4, y * 9, 200, (x * y * 7) & 255); }));
  res.add("bg.png", makePng(40, 23, 2, pattern));
  res.add("bg.alpha.png", makePng(40, 23, 0, [](int x, int y) { return Color((x * 6 + y) & 255, 0, 0, 255); }));
  const std::vector<Color> palette = {Color(255, 0, 255, 255), Color(10, 20, 30, 255), Color(200, 100, 0, 255)};
  res.add("pal.png", imagetest::makePalettePng(9, 5, palette, {255, 0, 255}, [](int x, int y) { return (x + y) % 3; }));
  res.add("t.tga", imagetest::makeTga(13, 7, pattern));
  res.add("b.bmp", makeBmp(11, 6, pattern));
  res.add("bad.png", "not a picture");
  const struct {
    const char* name;
    bool convert;
  } cases[] = {{"rgba", true}, {"bg", true}, {"pal", false}, {"pal", true},
               {"t.tga", true}, {"b.bmp", false}, {"bad", true}};
  // Returns the image, or an empty pointer with the message in failure, so a file that cannot be
  // decoded is compared in the same way as one that can. Catching the base class lets either load
  // fail with its own type.
  const auto loadOrFail = [&](const char* name, bool convert, std::string& failure) {
    try {
      return SmartPtr<Image>(factory()->loadConverted(name, convert));
    } catch (const Qel::Exception& e) {
      failure = e.getMessage();
      return SmartPtr<Image>();
    }
  };
  for (const auto& c : cases) {
    std::string inPlaceFailure, prefetchedFailure;
    // Loaded before anything is queued, so this picture is decoded in the calling thread and
    // serves as the reference.
    SmartPtr<Image> inPlace = loadOrFail(c.name, c.convert, inPlaceFailure);
    // The name without a file must add nothing to the queue and raise no error.
    Surface::prefetchPictures({c.name, "missing"});
    // The picture, and the mask of one that has it.
    EXPECT_EQ(PictureDecoder::pending(), std::string(c.name) == "bg" ? 2 : 1) << c.name;
    SmartPtr<Image> prefetched = loadOrFail(c.name, c.convert, prefetchedFailure);
    // The load must have taken what was queued, the mask included, and a result that failed to
    // decode as well.
    EXPECT_EQ(PictureDecoder::pending(), 0) << c.name;
    EXPECT_EQ(prefetchedFailure, inPlaceFailure) << c.name;
    // The one file that cannot be decoded ends here: there are no surfaces to compare, so both
    // sides must be empty and the message not blank.
    if (isNULL(inPlace)) {
      EXPECT_FALSE(inPlaceFailure.empty()) << c.name;
      EXPECT_TRUE(isNULL(prefetched)) << c.name;
      continue;
    }
    ASSERT_TRUE(notNULL(prefetched)) << c.name;
    SDL_Surface* a = sdl(inPlace)->getSurface()->getSDLSurface();
    SDL_Surface* b = sdl(prefetched)->getSurface()->getSDLSurface();
    ASSERT_NE(a, b);
    EXPECT_EQ(std::make_tuple(b->w, b->h, b->pitch, b->flags, b->format->BitsPerPixel, b->format->Rmask,
                              b->format->Gmask, b->format->Bmask, b->format->Amask, b->format->colorkey,
                              b->format->alpha),
              std::make_tuple(a->w, a->h, a->pitch, a->flags, a->format->BitsPerPixel, a->format->Rmask,
                              a->format->Gmask, a->format->Bmask, a->format->Amask, a->format->colorkey,
                              a->format->alpha))
        << c.name;
    ASSERT_EQ(b->format->palette != nullptr, a->format->palette != nullptr) << c.name;
    if (a->format->palette) {
      ASSERT_EQ(b->format->palette->ncolors, a->format->palette->ncolors) << c.name;
      // The whole colour table is compared, since equal pixel bytes in a palette picture mean
      // little if their colours differ.
      EXPECT_EQ(std::memcmp(b->format->palette->colors, a->format->palette->colors,
                            sizeof(SDL_Color) * static_cast<size_t>(a->format->palette->ncolors)),
                0)
          << c.name;
    }
    // Just the bytes of the visible pixels are compared. A row may be padded up to pitch, and the
    // content of the padding is not defined.
    const size_t row = static_cast<size_t>(a->w) * a->format->BytesPerPixel;
    for (int y = 0; y < a->h; ++y)
      EXPECT_EQ(std::memcmp(static_cast<uint8_t*>(b->pixels) + static_cast<size_t>(y) * b->pitch,
                            static_cast<uint8_t*>(a->pixels) + static_cast<size_t>(y) * a->pitch, row),
                0)
          << c.name << " row " << y;
  }
  Surface::dropPrefetchedPictures();
}

// Pictures no load took are dropped with the workers; their loads then
// decode in place.
TEST_F(ImageTest, DroppedPrefetchesLoadInPlace) {
  res.add("op.png", makePng(4, 3, 2, gradient));
  Surface::prefetchPictures({"op"});
  EXPECT_EQ(PictureDecoder::pending(), 1);
  // Must also deal with a picture that a worker is decoding at this moment; afterwards nothing may
  // be pending.
  Surface::dropPrefetchedPictures();
  EXPECT_EQ(PictureDecoder::pending(), 0);
  EXPECT_EQ(load("op")->getCanvasPixel(2, 1), gradient(2, 1));
}

// A kept picture, and its mask, is not decoded again ahead of its load.
TEST_F(ImageTest, KeptPicturesAreNotPrefetched) {
  res.add("bg.png", makePng(5, 4, 2, gradient));
  res.add("bg.alpha.png", makePng(5, 4, 0, [](int x, int y) { return Color(x * 50 + y, 0, 0, 255); }));
  res.add("op.png", makePng(4, 3, 2, gradient));
  KeepingPictures keeping;
  // The image itself is released, but the store now has bg and its mask.
  load("bg");
  Surface::prefetchPictures({"bg", "op"});
  // Just op is queued: with bg or its mask decoded again the count would be 2 or 3.
  EXPECT_EQ(PictureDecoder::pending(), 1);
  EXPECT_EQ(load("op")->getCanvasPixel(2, 1), gradient(2, 1));
  EXPECT_EQ(PictureDecoder::pending(), 0);
  Surface::dropPrefetchedPictures();
}

// A process forked while the workers decode (the player bot's kills fork
// the game) has none of them: its loads still get every picture, and it
// drops the rest of the queue without waiting for threads it does not have.
TEST_F(ImageTest, AForkedProcessLoadsWhatWasPrefetched) {
  const auto pattern = [](int x, int y) { return Color((x * 3 + y) & 255, (y * 7) & 255, x & 255, 255); };
  std::vector<std::string> names;
  for (int i = 0; i < 24; ++i) {
    names.push_back("p" + std::to_string(i));
    // Two dozen pictures of this size take the workers a while, so the fork below is likely to
    // fall while some are being decoded.
    res.add((names.back() + ".png").c_str(), makePng(240 + i, 160, 2, pattern));
  }
  Surface::prefetchPictures(names);
  // fork copies the calling thread alone. The queue is copied as it stands, including pictures
  // marked as in work by threads that do not exist in the child.
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    alarm(120);  // a hang fails as a signal, not as the suite's time-out
    // A failed EXPECT in the child would stay in the child's memory, so wrong pixels are counted
    // and reported through the exit status.
    int wrong = 0;
    // Loads every second picture, so that the drop afterwards still finds some left in the queue.
    for (size_t i = 0; i < names.size(); i += 2)
      if (load(names[i].c_str())->getCanvasPixel(201, 97) != pattern(201, 97)) ++wrong;
    Surface::dropPrefetchedPictures();
    // _exit leaves without destructors, exit handlers or a second GoogleTest report, all of which
    // belong to the parent.
    _exit(wrong == 0 && PictureDecoder::pending() == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child killed by the alarm did not exit normally, so WIFEXITED is false and the message names
  // the signal.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status)) : "exit " + std::to_string(WEXITSTATUS(status)));
  // The parent still has its workers and must get all its pictures, whatever the child did with
  // its copy of the queue.
  for (const std::string& name : names) EXPECT_EQ(load(name.c_str())->getCanvasPixel(201, 97), pattern(201, 97));
  EXPECT_EQ(PictureDecoder::pending(), 0);
}

// Forked while the workers wait for pictures: the child's notices to them
// do not wait for workers it does not have.
TEST_F(ImageTest, AProcessForkedWhileTheWorkersWaitDropsTheQueue) {
  res.add("w.png", makePng(12, 8, 2, gradient));
  Surface::prefetchPictures({"w"});
  while (PictureDecoder::idleWorkers() == 0) std::this_thread::yield();
  // At least one worker was seen idle, so the child inherits a condition variable that still
  // counts waiters, without the threads behind it.
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    alarm(120);  // a hang fails as a signal, not as the suite's time-out
    // The first notice moves the waiters the condition counts to the group
    // that the next one waits for.
    Surface::dropPrefetchedPictures();
    // Fills the queue once more so that the second drop has work to discard and another notice to
    // send.
    Surface::prefetchPictures({"w"});
    Surface::dropPrefetchedPictures();
    _exit(PictureDecoder::pending() == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status)) : "exit " + std::to_string(WEXITSTATUS(status)));
  Surface::dropPrefetchedPictures();
}

// Kept pictures read without copying

TEST_F(ImageTest, ReadingAKeptPictureLeavesItShared) {
  // Column 0 is clear and the rest opaque, so the hit tests and the column scan have both answers
  // to give.
  const auto pixel = [](int x, int y) { return Color(x * 40, y * 40, 77, x == 0 ? 0 : 255); };
  res.add("tr.png", makePng(4, 3, 6, pixel));
  KeepingPictures keeping;
  // The first load fills the store; the second, into a, shares its pixels.
  load("tr");
  SmartPtr<Image> a = load("tr");
  SmartPtr<Surface> sa = sdl(a)->getSurface();
  // The pictures drawn or masked are written here. The canvas has its own pixels, so a is only
  // ever a source.
  SmartPtr<Image> canvas(factory()->create(4, 3, true));
  // A pixel, hit tests, the hit shape, a row scan, a blit, a composite and
  // an alpha mask taken from it.
  const std::vector<std::function<void()>> reads = {
      [&] { EXPECT_EQ(a->getCanvasPixel(1, 1), pixel(1, 1)); },
      [&] {
        EXPECT_TRUE(a->isTransparentAtXY(0, 1, 10));
        EXPECT_FALSE(a->isTransparentAtXY(2, 1, 10));
      },
      [&] { EXPECT_TRUE(notNULL(a->getHitShape(1, 10, 0.5f))); },
      [&] { EXPECT_TRUE(a->isColumnTransparent(0, 10)); },
      [&] { canvas->blendFrom(a.get(), 0, 0); },
      [&] { canvas->compositeFrom(a.get(), 0, 0, 4, 3, 0, 0); },
      [&] { canvas->applyAlphaMask(a.get(), 1); },
  };
  for (size_t i = 0; i < reads.size(); ++i) {
    SCOPED_TRACE(i);
    reads[i]();
    // Checked after each step, so the trace shows which reader made a private copy.
    EXPECT_TRUE(sa->sharesPixels());
  }
  // Red is compared by itself because the mask step changes the canvas's alpha.
  EXPECT_EQ(canvas->getCanvasPixel(2, 1).r, pixel(2, 1).r);
  // A write still copies first.
  a->setCanvasPixel(1, 1, Color(1, 2, 3, 255));
  EXPECT_FALSE(sa->sharesPixels());
  EXPECT_EQ(a->getCanvasPixel(1, 1), Color(1, 2, 3, 255));
  // A fresh load shows that the write to a did not reach the kept pixels.
  EXPECT_EQ(load("tr")->getCanvasPixel(1, 1), pixel(1, 1));
}

// Dropping and reloading

TEST_F(ImageTest, DroppedPixelsReloadWithMaskAndSurfaceAlpha) {
  res.add("bg.png", makePng(3, 2, 2, gradient));
  res.add("bg.alpha.png", makePng(3, 2, 0, [](int x, int y) { return Color(x * 60 + y, 0, 0, 255); }));
  res.add("op.png", makePng(3, 2, 2, gradient));

  SmartPtr<Image> masked = load("bg");
  SmartPtr<Surface> ms = sdl(masked)->getSurface();
  ms->dropPixelsIfReloadable();
  EXPECT_FALSE(ms->hasPixels());
  // Width and alpha must be answered from what the surface remembers, since asking for them should
  // not bring the pixels back.
  EXPECT_EQ(ms->getWidth(), 3);
  EXPECT_TRUE(masked->hasAlpha());
  // Reading a pixel reloads the file and its mask: 2 * 60 + 1 = 121 for alpha and 2 * 40 = 80 for
  // red.
  EXPECT_EQ(masked->getCanvasPixel(2, 1), Color(80, 40, 77, 121));
  EXPECT_TRUE(ms->hasPixels());

  SmartPtr<Image> op = load("op");
  op->setSurfaceAlpha(100);
  SmartPtr<Surface> os = sdl(op)->getSurface();
  os->dropPixelsIfReloadable();
  EXPECT_FALSE(os->hasPixels());
  EXPECT_EQ(op->getSurfaceAlpha(), 100);
  EXPECT_EQ(op->getCanvasPixel(1, 1), gradient(1, 1));
  SDL_Surface* s = os->getSDLSurface();
  // The file knows nothing of the alpha of 100 set at run time, so the reload has to put both the
  // value and its flag on the new SDL surface.
  EXPECT_EQ(s->format->alpha, 100);
  EXPECT_TRUE(s->flags & SDL_SRCALPHA);

  // Written pixels stay in memory for good.
  op->fill(Color(1, 2, 3, 255));
  os->dropPixelsIfReloadable();
  EXPECT_TRUE(os->hasPixels());
  EXPECT_EQ(op->getCanvasPixel(0, 0), Color(1, 2, 3, 255));
}

// Loaded pixels that nothing asked for are dropped for the frame given;
// pixels read or written since their load stay.
TEST_F(ImageTest, IdlePixelsAreDroppedUnlessReadOrWritten) {
  for (const char* name : {"idle.png", "read.png", "written.png"}) res.add(name, makePng(3, 2, 2, gradient));
  // Loads are stamped with the current frame, which is what dropIdlePixels compares with.
  res.frame = 4;
  SmartPtr<Image> idle = load("idle"), read = load("read"), written = load("written");
  EXPECT_EQ(read->getCanvasPixel(1, 1), gradient(1, 1));
  written->setCanvasPixel(0, 0, Color(1, 2, 3, 255));
  Surface::dropIdlePixels(4);
  // Frame 4 is the frame of the load itself, so even the unused picture stays; one frame later it
  // goes.
  EXPECT_TRUE(sdl(idle)->getSurface()->hasPixels());
  Surface::dropIdlePixels(5);
  EXPECT_FALSE(sdl(idle)->getSurface()->hasPixels());
  EXPECT_TRUE(sdl(read)->getSurface()->hasPixels());
  EXPECT_EQ(written->getCanvasPixel(0, 0), Color(1, 2, 3, 255));
  // A dropped picture is not lost: reading it brings it back from its file.
  EXPECT_EQ(idle->getCanvasPixel(2, 1), gradient(2, 1));
}

// Resident bytes of this process.
long residentBytes() {
  long pages = 0, resident = 0;
  // The first two fields of statm are the total and the resident size, both in pages, hence the
  // multiplication by the page size.
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

// Eight megabytes freed amid the heap (the block made after them kept),
// left resident by the C library.
void leaveFreedBlocksInTheHeap() {
  std::vector<char*> blocks;
  for (int i = 0; i <= 128; ++i) {
    // Blocks of 64 KB stay under the size at which glibc by default maps memory separately, so
    // they come from the heap and freeing them does not unmap them.
    blocks.push_back(static_cast<char*>(std::malloc(64 << 10)));
    // Writing to the memory makes its pages resident; untouched, they would not show in the
    // measurement.
    std::memset(blocks.back(), 1, 64 << 10);
  }
  // Survives the call, because the last block has to stay allocated above the freed ones: the C
  // library gives free memory at the top of the heap back by itself. The next call releases it.
  static char* kept = nullptr;
  std::free(kept);
  kept = blocks.back();
  blocks.pop_back();
  for (char* b : blocks) std::free(b);
}

TEST_F(ImageTest, TheHeapIsTrimmedOnceWhenPicturesStopLoadingForASecond) {
  for (const char* name : {"first.png", "last.png"}) res.add(name, makePng(3, 2, 2, gradient));
  res.frame = 10;
  SmartPtr<Image> first = load("first");
  // Ninety frames after the first load, so any trim due for that load is over before the measured
  // part begins.
  Surface::releaseDroppedMemory(100);
  res.frame = 200;
  SmartPtr<Image> last = load("last");
  constexpr long kMegabyte = 1 << 20;
  leaveFreedBlocksInTheHeap();
  long before = residentBytes();
  // The last load was in frame 200, so 259 is 59 frames later and 260 is 60, the point at which
  // the trim is due.
  Surface::releaseDroppedMemory(259);
  EXPECT_GT(residentBytes(), before - kMegabyte) << "trimmed before loads settled";
  Surface::releaseDroppedMemory(260);
  // Eight megabytes were freed; asking for just four back leaves room for what else the process
  // does with its memory.
  EXPECT_LT(residentBytes(), before - 4 * kMegabyte) << "not trimmed once loads settled";
  leaveFreedBlocksInTheHeap();
  before = residentBytes();
  // The heap is full of freed blocks again, but without a new load the trim must not repeat.
  Surface::releaseDroppedMemory(400);
  EXPECT_GT(residentBytes(), before - kMegabyte) << "trimmed again with no load since";
}

// Hit tests of pictures whose pixels were dropped after their upload answer
// as the pixels would, and leave them dropped; so do hit masks and shapes.
TEST_F(ImageTest, HitTestsOfDroppedPixelsLeaveThemDropped) {
  // Alpha runs from 0 to 210 in steps of 30, on either side of the thresholds 0, 60 and 200.
  auto alpha = [](int x, int y) { return Color(9, 9, 9, (x * 3 + y * 5) % 8 * 30); };
  res.add("sheet.png", makePng(6, 4, 6, alpha));
  res.add("part.subimage", "sheet 2 1 3 2");
  SmartPtr<Image> sheet = res.getImage("sheet");
  SmartPtr<Image> part = res.getImage("part");
  SmartPtr<Surface> surface = sdl(sheet)->getSurface();
  const int thresholds[] = {0, 60, 200};
  // What each picture's hit tests answer with the pixels in memory.
  auto answers = [&](const SmartPtr<Image>& image) {
    std::vector<bool> out;
    // Goes one pixel past the canvas on all sides, so points outside it are compared as well.
    for (int t : thresholds)
      for (int y = -1; y <= image->getHeight(); ++y)
        for (int x = -1; x <= image->getWidth(); ++x) out.push_back(image->isTransparentAtXY(x, y, t));
    return out;
  };
  const std::vector<bool> sheetWith = answers(sheet), partWith = answers(part);
  // If all answers were true, the comparisons after the drop would prove little.
  EXPECT_NE(std::count(sheetWith.begin(), sheetWith.end(), true), static_cast<long>(sheetWith.size()));
  EXPECT_EQ(part->isTransparentAtXY(0, 0, 0), alpha(2, 1).a == 0);

  surface->dropPixelsIfReloadable();
  EXPECT_EQ(answers(sheet), sheetWith);
  EXPECT_EQ(answers(part), partWith);
  // The answers above must have come from something kept beside the pixels, not from a reload.
  EXPECT_FALSE(surface->hasPixels());
  EXPECT_TRUE(notNULL(sheet->getHitMask(0, 1)));
  EXPECT_TRUE(notNULL(part->getHitShape(1, 10, 0.5f)));
  EXPECT_FALSE(surface->hasPixels());
  // A colour read keeps what it read back.
  EXPECT_EQ(sheet->getCanvasPixel(1, 0), alpha(1, 0));
  EXPECT_TRUE(surface->hasPixels());

  // Written pixels are hit tested as written.
  sheet->fill(Color(1, 2, 3, 0));
  surface->dropPixelsIfReloadable();
  EXPECT_TRUE(surface->hasPixels());
  EXPECT_TRUE(sheet->isTransparentAtXY(1, 1, 0));
  // The part looks at the same surface, so it sees the fill too. Its (1, 1) is the sheet's (3, 2),
  // which had an alpha of 90 before and so was not transparent at threshold 0.
  EXPECT_TRUE(part->isTransparentAtXY(1, 1, 0));
}

TEST_F(ImageTest, ResizeKeepsSurfaceAlphaOfOpaqueImages) {
  SmartPtr<Image> dst = makeImage(2, 2, false, solid(Color(5, 5, 5, 255)));
  dst->setSurfaceAlpha(90);
  dst->setCanvas(2, 2, 8, 8);
  SmartPtr<Image> src = makeImage(1, 1, false, solid(Color(9, 9, 9, 255)));
  // The block at (2, 2) has to grow to reach (0, 0), so storage becomes 4 by 4 on a new surface.
  // The surface alpha of 90 must be carried over to it.
  dst->blit(src.get(), 0, 0);
  EXPECT_EQ(dst->getDataWidth(), 4);
  EXPECT_EQ(dst->getSurfaceAlpha(), 90);
}

}  // namespace
