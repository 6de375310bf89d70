/*
 * Checks how the text of an emitter file turns into settings or an error message, and how loaded
 * files are cached by name. A table case goes through read, which clears the cache, loads the text
 * and compares the result with a new emitter. Both are flattened into "name=value" strings, so an
 * expectation lists just what the text changed. The later tests call the emitter directly for
 * limits in code, defaults, the shared countdown and reloading.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "anim/particle.h"
#include "anim/particletestkit.h"

using particletest::errorText;
using Qel::SmartPtr;

namespace {

// %g keeps six significant digits and drops trailing zeros, so 0.1f prints as 0.1 and 2.0 as 2.
// The expected strings depend on this form; its longest result fits the buffer easily.
std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof(buf), "%g", v);
  return buf;
}

std::string pair(float a, float b) { return num(a) + "," + num(b); }

// Every setting as "name=value", in a fixed order.
std::vector<std::string> settings(const ParticleEmitter& e) {
  std::vector<std::string> out;
  // Shared output variables: the next getter overwrites them, so a push_back has to follow its own
  // getter before another one is called.
  float a, b, c, d, j, r;
  out.push_back("kind=" + std::to_string(e.getEmissionKind()));
  out.push_back("rate=" + num(e.getEmissionRate()));
  e.getEmissionDelay(a, b);
  out.push_back("delay=" + pair(a, b));
  e.getLifetimeRange(a, b);
  out.push_back("life=" + pair(a, b));
  out.push_back("alpha=" + num(e.getMaxAlpha()));
  bool fading = e.getFadeFractions(a, b);
  // The flag goes in front of the numbers, so "fade=1:0.25,0.75" shows both that fading is on and
  // its fractions.
  out.push_back("fade=" + std::to_string(fading) + ":" + pair(a, b));
  e.getStartScaleRange(a, b);
  out.push_back("sscale=" + pair(a, b));
  e.getEndScaleRange(a, b);
  out.push_back("escale=" + pair(a, b));
  out.push_back("scalekind=" + std::to_string(e.getScaleKind()));
  out.push_back("max=" + std::to_string(e.getMaxParticles()));
  out.push_back("min=" + std::to_string(e.getMinParticles()));
  out.push_back("type=" + std::to_string(e.getType()));
  e.getRadiusRange(a, b);
  out.push_back("radius=" + pair(a, b));
  int da, db;
  e.getEmitAngleRange(da, db);
  out.push_back("emitangle=" + std::to_string(da) + "," + std::to_string(db));
  e.getStartAngleRange(a, b);
  out.push_back("sangle=" + pair(a, b));
  e.getEndAngleRange(a, b);
  out.push_back("eangle=" + pair(a, b));
  out.push_back("anglekind=" + std::to_string(e.getAngleKind()));
  out.push_back("relative=" + std::to_string(e.getRelativePosition()));
  e.getDelayRange(a, b);
  out.push_back("pdelay=" + pair(a, b));
  out.push_back("speedtype=" + std::to_string(e.getSpeedType()));
  // Three ranges in one call. A speedrange line with four numbers leaves the third pair at 0,0.
  e.getSpeedRange(a, b, c, d, j, r);
  out.push_back("speed=" + pair(a, b) + "," + pair(c, d) + "," + pair(j, r));
  out.push_back("accelkind=" + std::to_string(e.getAccelerationKind()));
  e.getAccelerationRange(a, b, c, d);
  out.push_back("accel=" + pair(a, b) + "," + pair(c, d));
  out.push_back("effectscale=" + num(e.getEffectScale()));
  bool rot = e.getRotateWithDirection(a, b);
  out.push_back("rotdir=" + std::to_string(rot) + ":" + pair(a, b));
  out.push_back("blend=" + std::to_string(e.getBlendingMode()));
  // The image is reduced to yes or no. The number tells the commands apart: palette gives 1,
  // randomtint gives 0.
  out.push_back("palette=" + std::string(e.getPalette() ? "yes" : "no") + ":" + std::to_string(e.getPaletteMode()));
  std::string types;
  for (int i = 0; i < e.getTypeCount(); ++i) {
    const ParticleType* t = e.getType(i);
    // Indexed by the type's kind, so the order must match the values of that enumeration. A
    // random-frame type is printed as rframe whatever its kind.
    static const char* const kKinds[] = {"img", "anim", "emitter"};
    // The plus sign is a fixed separator, so an offset of -1 reads "emitter+-1".
    types += std::string(i ? " " : "") + (t->randomFrame ? "rframe" : kKinds[t->kind]) + "+" +
             std::to_string(t->layerOffset);
  }
  out.push_back("types=" + types);
  std::string segs;
  for (int i = 0; i < e.getBezierSegmentCount(); ++i) {
    const BezierSegmentInfo* s = e.getBezierSegment(i);
    // The first and the last of the eight coordinates are enough to show that the points were read
    // in order: "1 0 0 0 0 0 0 8" gives 1,8.
    segs += std::string(i ? " " : "") + pair(s->p1.x, s->p4.y) + ":" + num(s->duration) + ":" +
            std::to_string(s->adjustMode) + ":" + num(s->adjustValue);
  }
  out.push_back("segs=" + segs);
  return out;
}

// The settings that differ from a new emitter's, blank-separated.
std::string differences(const ParticleEmitter& e) {
  // A null mode will do, since this emitter is just asked for its settings and emits nothing.
  ParticleEmitter fresh(nullptr);
  std::vector<std::string> base = settings(fresh);
  std::vector<std::string> mine = settings(e);
  std::string out;
  // Entries are matched by index. This holds because settings pushes the same names in the same
  // order for any emitter; an entry added there under a condition would shift the rest.
  for (size_t i = 0; i < mine.size(); ++i)
    if (mine[i] != base[i]) out += (out.empty() ? "" : " ") + mine[i];
  return out;
}

class EmitterFileTest : public particletest::ParticleFixture {
 protected:
  // The file is read anew each time, as "fx.emitter".
  std::string read(const std::string& text) {
    // Without this a second text under the same name would be ignored and the first one's settings
    // returned.
    ParticleEmitter::clearCache();
    std::string name = "fx.emitter";
    try {
      return differences(*load(name.c_str(), text));
    } catch (const Qel::Exception& e) {
      // An exception becomes text with its type in front, so one table can hold good and bad lines
      // alike.
      return errorText(e);
    }
  }

};

// One file text with what read should return for it: the changed settings, or an error. An empty
// expectation means the emitter is left as a new one.
struct FileCase {
  const char* text;
  const char* expected;
};

// Commands and keywords are matched whatever their case; an unknown command is reported in lower
// case, an unknown value as written. Errors carry the file name and a line number counted from 1.
// Text after # and blank lines are skipped. Later lines override earlier ones, so blendmode
// additive followed by normal ends with no difference at all.
TEST_F(EmitterFileTest, LinesGiveSettingsOrMessages) {
  // Order within a text matters in several cases. emissiondelay switches the emission kind to 1,
  // and a later emissionrate switches it back but keeps the delay. A scale range alone selects
  // kind 1, yet leaves a kind 2 set before it. speedrange likewise selects type 2 unless polar was
  // chosen first. The check on radiusrange applies while the type is radial, so "type rect" has to
  // come before a size of 20 by 10. Start and end angles may run downwards, and emit angles are
  // cut to whole degrees: 90.9 gives 90.
  const FileCase cases[] = {
      // Particle types and their layer offset (only with exactly three tokens).
      {"image dot", "types=img+0"},
      {"image dot 5", "types=img+5"},
      {"image dot 5 6", "types=img+0"},
      {"animation spark.anim 2\nrandomframe spark.anim 3\nemitter sub.emitter -1",
       "types=anim+2 rframe+3 emitter+-1"},
      {"image", "FatalErrorException: fx.emitter:1: 'image' needs 1 argument, has 0"},
      // Palettes.
      {"palette pal", "palette=yes:1"},
      {"randomtint pal", "palette=yes:0"},
      // Emission.
      {"emissionrate 10\nmaxparticles 5\nminparticles 3", "rate=10 max=5 min=3"},
      {"emissiondelay 1 2", "kind=1 delay=1,2"},
      {"emissiondelay 1 2\nemissionrate 4", "rate=4 delay=1,2"},
      {"lifetimerange 1 2 # comment", "life=1,2"},
      {"lifetimerange 2 1", "FatalErrorException: fx.emitter:1: 'lifetimerange': 2 is above 1 (a range goes from the smaller number to the larger)"},
      {"maxalpha 0.5\neffectscale 2\nrelativeposition", "alpha=0.5 relative=1 effectscale=2"},
      {"fadefracrange 0.25 0.75", "fade=1:0.25,0.75"},
      {"fadefracrange 0.5 1.5", "FatalErrorException: fx.emitter:1: Expecting fractions"},
      {"fadefracrange -0.1 1", "FatalErrorException: fx.emitter:1: Expecting fractions"},
      // Scale.
      {"startscalerange 1 2", "sscale=1,2 scalekind=1"},
      {"endscalerange 0.5 3", "escale=0.5,3 scalekind=1"},
      {"SCALEKIND LIFETIMEFIXED\nstartscalerange 1 2", "sscale=1,2 scalekind=2"},
      {"ScaleKind Huge", "FatalErrorException: fx.emitter:1: Unknown ScaleKind Huge"},
      {"startscalerange 2 1", "FatalErrorException: fx.emitter:1: 'startscalerange': 2 is above 1 (a range goes from the smaller number to the larger)"},
      {"endscalerange 2 1", "FatalErrorException: fx.emitter:1: 'endscalerange': 2 is above 1 (a range goes from the smaller number to the larger)"},
      // Emitter shape: the radius check only while radial.
      {"radiusrange 20 10", "FatalErrorException: fx.emitter:1: 'radiusrange': 20 is above 10 (a range goes from the smaller number to the larger)"},
      {"type rect\nrectsize 20 10", "type=1 radius=20,10"},
      {"Type RADIAL\nradiusrange 5 10", "radius=5,10"},
      {"type circle", "FatalErrorException: fx.emitter:1: 'type': 'circle' is neither 'radial' nor 'rect'"},
      {"emitanglerange 0 90.9", "emitangle=0,90"},
      {"emitanglerange 90 0", "FatalErrorException: fx.emitter:1: 'emitanglerange': 90 is above 0 (a range goes from the smaller number to the larger)"},
      // Rotation.
      {"startanglerange 30 10\nendanglerange 5 1", "sangle=30,10 eangle=5,1 anglekind=1"},
      {"anglekind lifetimefixed", "anglekind=2"},
      {"anglekind spin", "FatalErrorException: fx.emitter:1: Unknown AngleKind spin"},
      {"rotatewithdirection", "rotdir=1:0,0"},
      {"rotatewithdirection 90", "rotdir=1:90,90"},
      {"rotatewithdirection 10 20", "rotdir=1:10,20"},
      {"delayrange 0.5 1", "pdelay=0.5,1"},
      {"delayrange 2 1", "FatalErrorException: fx.emitter:1: 'delayrange': 2 is above 1 (a range goes from the smaller number to the larger)"},
      // Speed and acceleration.
      {"speedrange 1 2 3 4", "speedtype=2 speed=1,2,3,4,0,0"},
      {"speedrange 1 2 3 4 5", "speedtype=2 speed=1,2,3,4,5,0"},
      {"speedtype Polar\nspeedrange 1 2 3 4 5 6", "speedtype=3 speed=1,2,3,4,5,6"},
      {"speedtype radial", "speedtype=1"},
      {"speedtype none", "FatalErrorException: fx.emitter:1: Unknown SpeedType none"},
      {"speedrange 2 1 0 0", "FatalErrorException: fx.emitter:1: 'speedrange': 2 is above 1 (a range goes from the smaller number to the larger)"},
      {"speedrange 0 0 2 1", "FatalErrorException: fx.emitter:1: 'speedrange': 2 is above 1 (a range goes from the smaller number to the larger)"},
      {"accelerationrange 1 2 3 4", "accelkind=2 accel=1,2,3,4"},
      {"accelerationrange 2 1 0 0", "FatalErrorException: fx.emitter:1: 'accelerationrange': 2 is above 1 (a range goes from the smaller number to the larger)"},
      {"accelerationrange 0 0 2 1", "FatalErrorException: fx.emitter:1: 'accelerationrange': 2 is above 1 (a range goes from the smaller number to the larger)"},
      // Path segments: 10 or 12 tokens; 11 miss the value.
      {"beziersegment 1 0 0 0 0 0 0 8 2", "segs=1,8:2:0:0"},
      {"beziersegment 1 0 0 0 0 0 0 8 2 ADJUST_ROTATIONAL 5", "segs=1,8:2:2:5"},
      {"beziersegment 1 0 0 0 0 0 0 8 2 adjust_first_point 5\nbeziersegment 0 0 0 0 0 0 0 0 1 other 3",
       "segs=1,8:2:1:5 0,0:1:0:3"},
      {"beziersegment 1 0 0 0 0 0 0 8 2 adjust_first_point",
       "FatalErrorException: fx.emitter:1: 'beziersegment' needs 11 arguments, has 10"},
      {"beziersegment 1 0 0 0 0 0 0 8", "FatalErrorException: fx.emitter:1: 'beziersegment' needs 9 arguments, has 8"},
      // Blending.
      {"blendingmode ADDITIVE", "blend=1"},
      {"blendmode additive\nblendmode normal", ""},
      {"blendmode Glow", "FatalErrorException: fx.emitter:1: Unknown BlendingMode Glow"},
      // Commands.
      {"Bogus 1", "FatalErrorException: fx.emitter:1: Unknown command : bogus"},
      {"# only a comment\n\n", ""},
  };
  // The text is added to a failure, as the table has no case names. EXPECT rather than ASSERT lets
  // the remaining cases run.
  for (const FileCase& c : cases) EXPECT_EQ(read(c.text), c.expected) << c.text;
}

// Numbers that would make a frame's work, a position or a layer unbounded are
// refused when the file is read.
TEST_F(EmitterFileTest, NumbersOutOfBoundsAreRefusedWhenRead) {
  const FileCase cases[] = {
      {"minparticles 200000", "FatalErrorException: fx.emitter:1: minparticles: '200000' is not a number from 0 to 5000"},
      {"maxparticles 2147483647", "FatalErrorException: fx.emitter:1: maxparticles: '2147483647' is not a number from 0 to 5000"},
      {"maxparticles -1", "FatalErrorException: fx.emitter:1: maxparticles: '-1' is not a number from 0 to 5000"},
      {"maxparticles 5000", "max=5000"},
      {"lifetimerange nan 1", "FatalErrorException: fx.emitter:1: lifetimerange: 'nan' is not a number from -1e+06 to 1e+06"},
      {"speedrange 0 inf 0 0", "FatalErrorException: fx.emitter:1: speedrange: 'inf' is not a number from -1e+06 to 1e+06"},
      {"effectscale 1e12", "FatalErrorException: fx.emitter:1: effectscale: '1e12' is not a number from -1e+06 to 1e+06"},
      {"emissionrate -inf", "FatalErrorException: fx.emitter:1: emissionrate: '-inf' is not a number from -1e+06 to 1e+06"},
      {"speedtype bezier\nbeziersegment 1e30 0 0 0 0 0 0 8 2",
       "FatalErrorException: fx.emitter:2: beziersegment: '1e30' is not a number from -1e+06 to 1e+06"},
      {"beziersegment 1 0 0 0 0 0 0 8 2 adjust_rotational 1e39",
       "FatalErrorException: fx.emitter:1: beziersegment: '1e39' is not a number from -1e+06 to 1e+06"},
      {"image dot 2147483647", "FatalErrorException: fx.emitter:1: image: '2147483647' is not a number from -1000000 to 1000000"},
      {"emitanglerange -2147483647 0",
       "FatalErrorException: fx.emitter:1: emitanglerange: '-2147483647' is not a number from -1000000 to 1000000"},
  };
  for (const FileCase& c : cases) EXPECT_EQ(read(c.text), c.expected) << c.text;
}

// A burst is bounded even when asked of code: emit(-1) takes the maximum.
TEST_F(EmitterFileTest, BurstBeyondTheBoundIsRefused) {
  SmartPtr<ParticleEmitter> e = load("burst.emitter", "image dot\nmaxparticles 3\n");
  e->emit(-1);
  EXPECT_EQ(e->getParticleCount(), 3);
  // The setter accepts a number the file reader would refuse; the bound is applied when the burst
  // is asked for.
  e->setMaxParticles(200000);
  try {
    e->emit(-1);
    FAIL() << "no exception";
  } catch (const Qel::FatalErrorException& ex) {
    EXPECT_STREQ(ex.getMessage(), "Emitter burst of 200000 particles, more than 5000");
  }
  // The refusal comes before any particle is made, so the three from the first burst are all there
  // is.
  EXPECT_EQ(e->getParticleCount(), 3);
}

TEST_F(EmitterFileTest, NewEmitterDefaults) {
  ParticleEmitter e(nullptr);
  float a, b, c, d, j, r;
  // The variables start uninitialised, so the comparison with zeros also needs the getter to write
  // all six.
  e.getSpeedRange(a, b, c, d, j, r);
  EXPECT_EQ(std::vector<float>({a, b, c, d, j, r}), std::vector<float>(6, 0.0f));
  e.getAccelerationRange(a, b, c, d);
  EXPECT_EQ(std::vector<float>({a, b, c, d}), std::vector<float>(4, 0.0f));
  int lo, hi;
  e.getEmitAngleRange(lo, hi);
  EXPECT_EQ(hi, 360);
  e.getLifetimeRange(a, b);
  // In seconds: particles of an emitter without a lifetimerange line last for hours.
  EXPECT_EQ(a, 10000.0f);
  EXPECT_EQ(e.getMaxParticles(), 100);
  EXPECT_TRUE(e.isVisible());
}

TEST_F(EmitterFileTest, NameIsReadOnceAndCopiesShareTheCountdown) {
  // Equal bounds leave nothing to chance: the countdown is exactly 1 s.
  SmartPtr<ParticleEmitter> first = load("a.emitter", "maxparticles 7\nemissiondelay 1 1\nimage dot\n");
  // Position and layer are changed on the first emitter to show that a later load under the name
  // starts from the file's state, not from this object.
  first->setPositionXY(40, 50);
  first->setLayer(9);
  // The text changes, but the name is not read again.
  SmartPtr<ParticleEmitter> second = load("a.emitter", "maxparticles 3\n");
  // max=7 comes from the first text; the 3 in the second was never read.
  EXPECT_EQ(differences(*second), "kind=1 delay=1,1 max=7 types=img+0");
  EXPECT_EQ(second->getPosition(), Point(0, 0));
  EXPECT_EQ(second->getLayer(), 0);
  ASSERT_TRUE(first->getCountdown());
  // The same countdown object, not an equal one. Emitters loaded under one name therefore
  // influence each other's timing.
  EXPECT_EQ(first->getCountdown(), second->getCountdown());
  // Each advances the one countdown: after 0.5 s each, the second one fires.
  first->onUpdate(0.5f);
  // The first update takes the countdown from 1 s to 0.5 s, the second to 0, and the emitter that
  // reaches 0 emits. Swapping the two calls would swap the counts below.
  second->onUpdate(0.5f);
  EXPECT_EQ(first->getParticleCount(), 0);
  EXPECT_EQ(second->getParticleCount(), 1);
}

TEST_F(EmitterFileTest, FailedLoadKeepsNothingAndIsReadAgain) {
  EXPECT_EQ(read("maxparticles 7\nbogus"), "FatalErrorException: fx.emitter:2: Unknown command : bogus");
  EXPECT_FALSE(ParticleEmitter::isCached("fx.emitter"));
  // New text under the same name. It takes effect without clearing the cache, because the failed
  // load left no entry.
  addText("fx.emitter", "maxparticles 7\n");
  SmartPtr<ParticleEmitter> e(new ParticleEmitter(mode));
  e->loadEmitter("fx.emitter");
  EXPECT_EQ(e->getMaxParticles(), 7);
  EXPECT_TRUE(ParticleEmitter::isCached("fx.emitter"));
  try {
    // A missing file is reported by another exception type than a bad line, so callers can tell
    // them apart.
    e->loadEmitter("missing.emitter");
    FAIL() << "no exception";
  } catch (const Qel::ResourceException& ex) {
    EXPECT_STREQ(ex.getMessage(), "GameApp::getResource() : Resource 'missing.emitter' not found");
  }
}

TEST_F(EmitterFileTest, ClearCacheForgetsEveryName) {
  // The returned emitter is dropped at once; what counts is the entry it leaves under the name.
  load("a.emitter", "maxparticles 7\n");
  ParticleEmitter::clearCache();
  EXPECT_FALSE(ParticleEmitter::isCached("a.emitter"));
  // 3 proves that the new text was read; a surviving entry would give 7.
  EXPECT_EQ(load("a.emitter", "maxparticles 3\n")->getMaxParticles(), 3);
}

}  // namespace
