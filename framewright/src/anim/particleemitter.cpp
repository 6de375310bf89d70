// ParticleEmitter: the emitter file, the cache of files read, emission and
// the frame steps of emitters and of a mode's free particles.
#include <cmath>
#include <cstdlib>

#include "anim/particle.h"
#include "core/contentlimits.h"
#include "core/gameapp.h"
#include "graphics/geometry.h"
#include "qel2/error.h"
#include "qel2/resource.h"
#include "qel2/tokenfilereader.h"
#include "qel2/trace.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

namespace {

constexpr float kPi = 3.14159265358979f;
// Emitters carried by particles run inside their particle's step; a file
// that nests itself would otherwise recurse without end.
constexpr int kMaxNesting = 16;
// Number of onUpdate calls now on the stack, shared by every emitter; NestingGuard alone changes
// it.
int g_nesting = 0;

// Counts one level of nesting for as long as it lives. The constructor throws before it adds to
// the count, and a constructor that throws gets no destructor call, so the count stays balanced.
// Sixteen levels may be open at once; the seventeenth throws.
class NestingGuard {
 public:
  NestingGuard() {
    if (g_nesting >= kMaxNesting) QTHROW(Qel::FatalErrorException, "Emitter nesting too deep");
    ++g_nesting;
  }
  ~NestingGuard() { --g_nesting; }
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;
};

using ContentLimits::truncToInt;

// The table is built on first use. clearCache is registered after the table's construction, and
// exit handlers run in reverse order, so it still finds the table alive at exit.
Qel::Hash<String, ParticleEmitter*>& cache() {
  static Qel::Hash<String, ParticleEmitter*> s_cache(97);
  static bool s_registered = false;
  if (!s_registered) {
    s_registered = true;
    std::atexit(&ParticleEmitter::clearCache);
  }
  return s_cache;
}

// Every number of the file is finite and within the file's bound.
float number(const Qel::TokenLine& tokens, int index) {
  return ContentLimits::checkedFloat(tokens.get(index), -ContentLimits::MAX_EMITTER_VALUE,
                                     ContentLimits::MAX_EMITTER_VALUE, tokens.get(0).getChars());
}

int integer(const Qel::TokenLine& tokens, int index, int lo, int hi) {
  return ContentLimits::checkedInt(tokens.get(index), lo, hi, tokens.get(0).getChars());
}

// Two numbers of a range, the smaller first; the other way round is the
// line's error.
void checkRange(const Qel::TokenLine& tokens, float lo, float hi) {
  // Written as a negation so that a NaN, for which every comparison is false, is rejected as well.
  // Equal bounds pass and give a fixed value.
  if (!(lo <= hi))
    QTHROWF(Qel::FatalErrorException, "'%s': %g is above %g (a range goes from the smaller number to the larger)",
            tokens.get(0).getChars(), static_cast<double>(lo), static_cast<double>(hi));
}

// Checks the pair at index and index + 1 but returns just the first number. Callers read the
// second with number(), and since all arguments are evaluated before the call, a reversed range
// throws before the setter changes anything.
float rangeStart(const Qel::TokenLine& tokens, int index) {
  checkRange(tokens, number(tokens, index), number(tokens, index + 1));
  return number(tokens, index);
}

int particleCount(const Qel::TokenLine& tokens) { return integer(tokens, 1, 0, ContentLimits::MAX_PARTICLES); }

// The optional layer offset of the particle-type commands.
int layerOffset(const Qel::TokenLine& tokens) {
  // Token 0 is the command and token 1 the name, so a line with an offset has three tokens;
  // without one the type stays on the emitter's own layer.
  return tokens.size() == 3 ? integer(tokens, 2, -ContentLimits::MAX_LAYER, ContentLimits::MAX_LAYER) : 0;
}

float draw(float min, float max) { return static_cast<float>(ParticleEmitter::getRandom().getDouble(min, max)); }

}  // namespace

// One generator serves all emitters. The order of the draws decides which value each setting gets,
// so moving a draw in emitOne changes the outcome for a given generator state.
Qel::Random& ParticleEmitter::getRandom() {
  static Qel::Random s_random;
  return s_random;
}

// The owner is passed on to the particles and nested emitters made in emitOne. The copies in the
// cache have a null owner because they just hold settings.
ParticleEmitter::ParticleEmitter(ISpriteHolder* owner) : m_pOwner(owner) {}

ParticleEmitter::~ParticleEmitter() {
  QTRACE();
  // Particles may be held elsewhere and outlive this emitter, so they are told to let go of it
  // before its members disappear.
  detachParticles();
  clearTypes();
  clearBezierSegments();
  m_pCountdown = SmartPtr<Timer>();
}

void ParticleEmitter::clearTypes() { m_lTypes.deleteAll(); }

void ParticleEmitter::clearCache() {
  QTRACE();
  Qel::Hash<String, ParticleEmitter*>& c = cache();
  // The pointers are copied out and the table emptied before the first emitter is released, so
  // nothing that runs during a release can find a dying entry. The temporary SmartPtr in the loop
  // is what lets each raw pointer go.
  List<ParticleEmitter*> emitters = c.getValues();
  c.clear();
  for (int i = 0; i < emitters.size(); ++i) SmartPtr<ParticleEmitter> release(emitters.get(i));
}

bool ParticleEmitter::isCached(const char* name) { return cache().hasKey(name); }

// --- loading ---

void ParticleEmitter::loadEmitter(const char* name) {
  QTRACE();
  Qel::TraceFrame::setNote(name);
  Qel::Hash<String, ParticleEmitter*>& c = cache();
  // A name is read once. On a miss the commands run directly on this emitter and a copy goes into
  // the cache; if a command throws, c.set is not reached and the next load reads the file again.
  if (!c.hasKey(name)) {
    SmartPtr<Qel::Resource> resource = GameApp::getInstance()->getResource(name);
    String text = resource->toString();
    {
      Qel::TokenFileReader reader(text.getChars());
      reader.setName(name);
      reader.forEachLine([this](const Qel::TokenLine& tokens) { applyCommand(tokens); });
    }
    ParticleEmitter* cached = new ParticleEmitter(nullptr);
    cached->copySettingsFrom(this);
    c.set(name, cached);
  }
  // This also overwrites position and layer with those of the cached copy, so a caller has to set
  // them after loading, as emitOne does with setLayer.
  copySettingsFrom(c.get(name));
}

// Runs one line of the file at once, in file order. Command words ignore case. Particle types and
// Bezier segments pile up with each line, while the other commands overwrite what an earlier line
// set. An unknown command throws.
void ParticleEmitter::applyCommand(const Qel::TokenLine& tokens) {
  QTRACE();
  String command = tokens.get(0).lower();
  GameApp* app = GameApp::getInstance();
  if (command == "image") {
    addImageType(app->getImage(tokens.get(1).getChars()), layerOffset(tokens));
  } else if (command == "animation") {
    addAnimationType(app->getAnimation(tokens.get(1).getChars()), false, layerOffset(tokens));
  } else if (command == "randomframe") {
    addAnimationType(app->getAnimation(tokens.get(1).getChars()), true, layerOffset(tokens));
  } else if (command == "emitter") {
    addEmitterType(tokens.get(1).getChars(), layerOffset(tokens));
  } else if (command == "palette") {
    setPalette(app->getImage(tokens.get(1).getChars()));
  } else if (command == "randomtint") {
    setRandomTint(app->getImage(tokens.get(1).getChars()));
  } else if (command == "type") {
    setType(tokens.get(1));
  } else if (command == "emissionrate") {
    setEmissionRate(number(tokens, 1));
  } else if (command == "emissiondelay") {
    setEmissionDelay(number(tokens, 1), number(tokens, 2));
  } else if (command == "lifetimerange") {
    setLifetimeRange(rangeStart(tokens, 1), number(tokens, 2));
  } else if (command == "maxalpha") {
    setMaxAlpha(number(tokens, 1));
  } else if (command == "fadefracrange") {
    setFadeFractions(number(tokens, 1), number(tokens, 2));
  } else if (command == "startscalerange") {
    setStartScaleRange(rangeStart(tokens, 1), number(tokens, 2));
  } else if (command == "endscalerange") {
    setEndScaleRange(rangeStart(tokens, 1), number(tokens, 2));
  } else if (command == "scalekind") {
    setScaleKind(tokens.get(1));
  } else if (command == "maxparticles") {
    setMaxParticles(particleCount(tokens));
  } else if (command == "minparticles") {
    setMinParticles(particleCount(tokens));
  } else if (command == "radiusrange" || command == "rectsize") {
    // For a radial emitter the numbers are an inner and an outer radius and must be in order;
    // otherwise they are a width and a height, so "rectsize 200 50" is fine. The test sees the
    // type set so far, hence a "type" line belongs before this one.
    if (m_iType == TYPE_RADIAL) checkRange(tokens, number(tokens, 1), number(tokens, 2));
    setRadiusRange(number(tokens, 1), number(tokens, 2));
  } else if (command == "emitanglerange") {
    // Angles are whole degrees here, so the file's floating-point bound is narrowed to an int for
    // the check.
    const int degrees = static_cast<int>(ContentLimits::MAX_EMITTER_VALUE);
    const int from = integer(tokens, 1, -degrees, degrees);
    const int to = integer(tokens, 2, -degrees, degrees);
    checkRange(tokens, static_cast<float>(from), static_cast<float>(to));
    setEmitAngleRange(from, to);
  } else if (command == "startanglerange") {
    setStartAngleRange(number(tokens, 1), number(tokens, 2));
  } else if (command == "endanglerange") {
    setEndAngleRange(number(tokens, 1), number(tokens, 2));
  } else if (command == "anglekind") {
    setAngleKind(tokens.get(1));
  } else if (command == "relativeposition") {
    setRelativePosition(true);
  } else if (command == "delayrange") {
    setDelayRange(rangeStart(tokens, 1), number(tokens, 2));
  } else if (command == "speedtype") {
    setSpeedType(tokens.get(1));
  } else if (command == "beziersegment") {
    // Tokens 1 to 8 are the x and y of four points: i = 2 reads tokens 5 and 6. Token 9 is the
    // duration. An adjust word in token 10 brings its value in token 11, and both are read
    // together.
    Point p[4];
    for (int i = 0; i < 4; ++i) p[i] = Point(number(tokens, 1 + 2 * i), number(tokens, 2 + 2 * i));
    float duration = number(tokens, 9);
    int mode = BezierSegmentInfo::ADJUST_NONE;
    float value = 0.0f;
    if (tokens.size() > 10) {
      mode = parseAdjustMode(tokens.get(10));
      value = number(tokens, 11);
    }
    addBezierSegment(p[0], p[1], p[2], p[3], duration, mode, value);
  } else if (command == "blendingmode" || command == "blendmode") {
    setBlendingMode(tokens.get(1));
  } else if (command == "speedrange") {
    // Jitter and radius may be left off and are then 0; emitOne uses them for the polar speed type
    // alone.
    float jitter = tokens.size() > 5 ? number(tokens, 5) : 0.0f;
    float radius = tokens.size() > 6 ? number(tokens, 6) : 0.0f;
    setSpeedRange(rangeStart(tokens, 1), number(tokens, 2), rangeStart(tokens, 3), number(tokens, 4), jitter, radius);
  } else if (command == "accelerationrange") {
    setAccelerationRange(rangeStart(tokens, 1), number(tokens, 2), rangeStart(tokens, 3), number(tokens, 4));
  } else if (command == "effectscale") {
    setEffectScale(number(tokens, 1));
  } else if (command == "rotatewithdirection") {
    // A single number gives a fixed offset: "rotatewithdirection 90" makes both bounds 90. With no
    // number both are 0.
    float lo = tokens.size() > 1 ? number(tokens, 1) : 0.0f;
    float hi = tokens.size() > 2 ? number(tokens, 2) : lo;
    setRotateWithDirection(true, lo, hi);
  } else {
    QTHROW(Qel::FatalErrorException, String("Unknown command : ") + command);
  }
}

// Copies the settings but leaves owner, visibility and live particles of this emitter alone. Since
// loads are served from cached copies, a new setting that is not copied here would be missing
// after a load from the cache.
void ParticleEmitter::copySettingsFrom(ParticleEmitter* pSrc) {
  QTRACE();
  QASSERT(pSrc);
  // Copying onto itself would delete the segments and types below before they could be read.
  if (pSrc == this) return;
  m_iEmissionKind = pSrc->m_iEmissionKind;
  m_fEmissionRate = pSrc->m_fEmissionRate;
  m_fBurstDelayMin = pSrc->m_fBurstDelayMin;
  m_fBurstDelayMax = pSrc->m_fBurstDelayMax;
  m_fAccumulator = pSrc->m_fAccumulator;
  m_pCountdown = pSrc->m_pCountdown;
  m_iMinParticles = pSrc->m_iMinParticles;
  m_iMaxParticles = pSrc->m_iMaxParticles;
  m_iType = pSrc->m_iType;
  m_fMinRadius = pSrc->m_fMinRadius;
  m_fMaxRadius = pSrc->m_fMaxRadius;
  m_iScaleKind = pSrc->m_iScaleKind;
  m_fScaleStartMin = pSrc->m_fScaleStartMin;
  m_fScaleStartMax = pSrc->m_fScaleStartMax;
  m_fScaleEndMin = pSrc->m_fScaleEndMin;
  m_fScaleEndMax = pSrc->m_fScaleEndMax;
  m_iSpeedType = pSrc->m_iSpeedType;
  m_fSpeedXMin = pSrc->m_fSpeedXMin;
  m_fSpeedXMax = pSrc->m_fSpeedXMax;
  m_fSpeedYMin = pSrc->m_fSpeedYMin;
  m_fSpeedYMax = pSrc->m_fSpeedYMax;
  m_fPolarJitter = pSrc->m_fPolarJitter;
  m_fPolarRadius = pSrc->m_fPolarRadius;
  m_iAccelKind = pSrc->m_iAccelKind;
  m_fAccelXMin = pSrc->m_fAccelXMin;
  m_fAccelXMax = pSrc->m_fAccelXMax;
  m_fAccelYMin = pSrc->m_fAccelYMin;
  m_fAccelYMax = pSrc->m_fAccelYMax;
  m_fMinDelay = pSrc->m_fMinDelay;
  m_fMaxDelay = pSrc->m_fMaxDelay;
  m_fAngleMin = pSrc->m_fAngleMin;
  m_fAngleMax = pSrc->m_fAngleMax;
  m_iX = pSrc->m_iX;
  m_iY = pSrc->m_iY;
  m_iLayer = pSrc->m_iLayer;
  m_fLifetimeMin = pSrc->m_fLifetimeMin;
  m_fLifetimeMax = pSrc->m_fLifetimeMax;
  m_fMaxAlpha = pSrc->m_fMaxAlpha;
  m_bFading = pSrc->m_bFading;
  m_fFadeInFraction = pSrc->m_fFadeInFraction;
  m_fFadeOutFraction = pSrc->m_fFadeOutFraction;
  m_bRelativePosition = pSrc->m_bRelativePosition;
  m_fEffectScale = pSrc->m_fEffectScale;
  m_iAngleKind = pSrc->m_iAngleKind;
  m_fStartAngleMin = pSrc->m_fStartAngleMin;
  m_fStartAngleMax = pSrc->m_fStartAngleMax;
  m_fEndAngleMin = pSrc->m_fEndAngleMin;
  m_fEndAngleMax = pSrc->m_fEndAngleMax;
  m_bRotateWithDirection = pSrc->m_bRotateWithDirection;
  m_fRotationOffsetMin = pSrc->m_fRotationOffsetMin;
  m_fRotationOffsetMax = pSrc->m_fRotationOffsetMax;
  m_pPalette = pSrc->m_pPalette;
  m_iBlendingMode = pSrc->m_iBlendingMode;
  m_iPaletteMode = pSrc->m_iPaletteMode;

  // Segments and types are cloned one by one, because each emitter deletes the entries of its own
  // lists.
  clearBezierSegments();
  for (int i = 0; i < pSrc->m_lSegments.size(); ++i) m_lSegments.add(new BezierSegmentInfo(*pSrc->m_lSegments.get(i)));
  clearTypes();
  for (int i = 0; i < pSrc->m_lTypes.size(); ++i) {
    ParticleType* pDef = pSrc->m_lTypes.get(i);
    QASSERT(pDef);
    m_lTypes.add(new ParticleType(*pDef));
  }
}

// --- settings ---

void ParticleEmitter::setVisible(bool visible) {
  // The flag is kept as well as applied, since emitOne gives it to particles born later. A
  // particle can lack a sprite, hence the test in the loop.
  m_bVisible = visible;
  for (int i = 0; i < m_lParticles.size(); ++i) {
    SmartPtr<Sprite> sprite = m_lParticles.get(i)->getSprite();
    if (sprite) sprite->setVisible(visible);
  }
}

void ParticleEmitter::setPosition(const Point& p) {
  // The position is held in whole numbers, so the fraction of p is lost and slow movement has to
  // be accumulated by the caller.
  m_iX = truncToInt(p.x);
  m_iY = truncToInt(p.y);
}

void ParticleEmitter::setPositionXY(int x, int y) {
  m_iX = x;
  m_iY = y;
}

void ParticleEmitter::getPosition(int& x, int& y) const {
  x = m_iX;
  y = m_iY;
}

Point ParticleEmitter::getPosition() const { return Point(static_cast<float>(m_iX), static_cast<float>(m_iY)); }

void ParticleEmitter::addImageType(SmartPtr<Image> image, int layerOffset) {
  ParticleType* t = new ParticleType();
  t->kind = ParticleType::IMAGE;
  t->image = image;
  t->layerOffset = layerOffset;
  m_lTypes.add(t);
}

void ParticleEmitter::addAnimationType(SmartPtr<Animation> animation, bool randomFrame, int layerOffset) {
  ParticleType* t = new ParticleType();
  t->kind = ParticleType::ANIMATION;
  t->animation = animation;
  t->randomFrame = randomFrame;
  t->layerOffset = layerOffset;
  m_lTypes.add(t);
}

// Stores just the file name. The file is loaded in emitOne when a particle is born, so a file that
// names itself loads without trouble and is stopped by the nesting guard when it runs.
void ParticleEmitter::addEmitterType(const char* emitterFile, int layerOffset) {
  ParticleType* t = new ParticleType();
  t->kind = ParticleType::EMITTER;
  t->emitterFile = emitterFile;
  t->layerOffset = layerOffset;
  m_lTypes.add(t);
}

// The emitter owns the new segment. The order of the calls is the order of the path, and an
// adjusted segment relies on one added before it.
void ParticleEmitter::addBezierSegment(Point p1, Point p2, Point p3, Point p4, float duration, int adjustMode,
                                       float adjustValue) {
  BezierSegmentInfo* s = new BezierSegmentInfo();
  s->p1 = p1;
  s->p2 = p2;
  s->p3 = p3;
  s->p4 = p4;
  s->duration = duration;
  s->adjustMode = adjustMode;
  s->adjustValue = adjustValue;
  m_lSegments.add(s);
}

void ParticleEmitter::clearBezierSegments() { m_lSegments.deleteAll(); }

// A word that matches neither mode means no adjustment and raises no error, unlike the words taken
// by the setters below.
int ParticleEmitter::parseAdjustMode(const String& word) {
  String w = word.lower();
  if (w == "adjust_first_point") return BezierSegmentInfo::ADJUST_FIRST_POINT;
  if (w == "adjust_rotational") return BezierSegmentInfo::ADJUST_ROTATIONAL;
  return BezierSegmentInfo::ADJUST_NONE;
}

// Also switches to continuous emission, as setEmissionDelay switches to timed, so the later of the
// two calls decides. The rate counts emissions per unit of dt.
void ParticleEmitter::setEmissionRate(float rate) {
  m_fEmissionRate = rate;
  m_iEmissionKind = EMIT_CONTINUOUS;
}

void ParticleEmitter::setEmissionDelay(float min, float max) {
  m_iEmissionKind = EMIT_TIMED;
  m_fBurstDelayMin = min;
  m_fBurstDelayMax = max;
  // The first wait is drawn here; onUpdate draws a new one after each timed emission.
  m_pCountdown = SmartPtr<Timer>(new Timer(draw(min, max), 0));
}

// The bounds are filled in whatever the emission kind; the result tells whether they are in use.
bool ParticleEmitter::getEmissionDelay(float& min, float& max) const {
  min = m_fBurstDelayMin;
  max = m_fBurstDelayMax;
  return m_iEmissionKind == EMIT_TIMED;
}

void ParticleEmitter::setLifetimeRange(float min, float max) {
  m_fLifetimeMin = min;
  m_fLifetimeMax = max;
  QASSERT(m_fLifetimeMin <= m_fLifetimeMax);
}

void ParticleEmitter::getLifetimeRange(float& min, float& max) const {
  min = m_fLifetimeMin;
  max = m_fLifetimeMax;
}

void ParticleEmitter::setFadeFractions(float fadeIn, float fadeOut) {
  // The negated test turns away NaN too. Each fraction is checked alone, so their sum may exceed
  // 1. emitOne multiplies them by the lifetime drawn for the particle.
  if (!(fadeIn >= 0.0f && fadeIn <= 1.0f && fadeOut >= 0.0f && fadeOut <= 1.0f))
    QTHROW(Qel::FatalErrorException, "Expecting fractions");
  m_fFadeInFraction = fadeIn;
  m_fFadeOutFraction = fadeOut;
  m_bFading = true;
}

bool ParticleEmitter::getFadeFractions(float& fadeIn, float& fadeOut) const {
  fadeIn = m_fFadeInFraction;
  fadeOut = m_fFadeOutFraction;
  return m_bFading;
}

void ParticleEmitter::setStartScaleRange(float min, float max) {
  m_fScaleStartMin = min;
  m_fScaleStartMax = max;
  // A range switches scaling on if no kind was chosen, but leaves a kind set earlier in place, so
  // "scalekind lifetimefixed" works before or after the range.
  if (m_iScaleKind == KIND_NONE) m_iScaleKind = KIND_RANGES;
  QASSERT(m_fScaleStartMin <= m_fScaleStartMax);
}

void ParticleEmitter::getStartScaleRange(float& min, float& max) const {
  min = m_fScaleStartMin;
  max = m_fScaleStartMax;
}

void ParticleEmitter::setEndScaleRange(float min, float max) {
  m_fScaleEndMin = min;
  m_fScaleEndMax = max;
  if (m_iScaleKind == KIND_NONE) m_iScaleKind = KIND_RANGES;
  QASSERT(m_fScaleEndMin <= m_fScaleEndMax);
}

void ParticleEmitter::getEndScaleRange(float& min, float& max) const {
  min = m_fScaleEndMin;
  max = m_fScaleEndMax;
}

void ParticleEmitter::setScaleKind(const String& word) {
  String w = word.lower();
  if (w == "none")
    m_iScaleKind = KIND_NONE;
  else if (w == "ranges")
    m_iScaleKind = KIND_RANGES;
  else if (w == "lifetimefixed")
    m_iScaleKind = KIND_LIFETIMEFIXED;
  else
    QTHROW(Qel::FatalErrorException, String("Unknown ScaleKind ") + word);
}

void ParticleEmitter::setRadiusRange(float min, float max) {
  m_fMinRadius = min;
  m_fMaxRadius = max;
  // In a rectangular emitter these two fields are width and height, which have no order to keep.
  if (m_iType == TYPE_RADIAL) QASSERT(m_fMinRadius <= m_fMaxRadius);
}

void ParticleEmitter::getRadiusRange(float& min, float& max) const {
  min = m_fMinRadius;
  max = m_fMaxRadius;
}

void ParticleEmitter::setEmitAngleRange(int minDegrees, int maxDegrees) {
  // Kept in radians for the sine and cosine in emitOne: 90 degrees become about 1.5708.
  m_fAngleMin = static_cast<float>(minDegrees) * kPi / 180.0f;
  m_fAngleMax = static_cast<float>(maxDegrees) * kPi / 180.0f;
  QASSERT(m_fAngleMin <= m_fAngleMax);
}

void ParticleEmitter::getEmitAngleRange(int& minDegrees, int& maxDegrees) const {
  // Rounded, because the trip through float radians can come back slightly below the whole degree,
  // and plain truncation would then give 89 for 90.
  minDegrees = truncToInt(std::lround(m_fAngleMin * 180.0f / kPi));
  maxDegrees = truncToInt(std::lround(m_fAngleMax * 180.0f / kPi));
}

void ParticleEmitter::setStartAngleRange(float min, float max) {
  m_fStartAngleMin = min;
  m_fStartAngleMax = max;
  // As with scaling, a range selects KIND_RANGES just when no kind is set.
  if (m_iAngleKind == KIND_NONE) m_iAngleKind = KIND_RANGES;
}

void ParticleEmitter::getStartAngleRange(float& min, float& max) const {
  min = m_fStartAngleMin;
  max = m_fStartAngleMax;
}

void ParticleEmitter::setEndAngleRange(float min, float max) {
  m_fEndAngleMin = min;
  m_fEndAngleMax = max;
  if (m_iAngleKind == KIND_NONE) m_iAngleKind = KIND_RANGES;
}

void ParticleEmitter::getEndAngleRange(float& min, float& max) const {
  min = m_fEndAngleMin;
  max = m_fEndAngleMax;
}

void ParticleEmitter::setAngleKind(const String& word) {
  String w = word.lower();
  if (w == "none")
    m_iAngleKind = KIND_NONE;
  else if (w == "ranges")
    m_iAngleKind = KIND_RANGES;
  else if (w == "lifetimefixed")
    m_iAngleKind = KIND_LIFETIMEFIXED;
  else
    QTHROW(Qel::FatalErrorException, String("Unknown AngleKind ") + word);
}

void ParticleEmitter::setDelayRange(float min, float max) {
  m_fMinDelay = min;
  m_fMaxDelay = max;
  QASSERT(m_fMinDelay <= m_fMaxDelay);
}

void ParticleEmitter::getDelayRange(float& min, float& max) const {
  min = m_fMinDelay;
  max = m_fMaxDelay;
}

void ParticleEmitter::setSpeedType(const String& word) {
  String w = word.lower();
  if (w == "radial")
    m_iSpeedType = SPEED_RADIAL;
  else if (w == "absolute")
    m_iSpeedType = SPEED_ABSOLUTE;
  else if (w == "polar")
    m_iSpeedType = SPEED_POLAR;
  else if (w == "bezier")
    m_iSpeedType = SPEED_BEZIER;
  else
    QTHROW(Qel::FatalErrorException, String("Unknown SpeedType ") + word);
}

void ParticleEmitter::setBlendingMode(const String& word) {
  String w = word.lower();
  if (w == "normal")
    m_iBlendingMode = 0;
  else if (w == "additive")
    m_iBlendingMode = 1;
  else
    QTHROW(Qel::FatalErrorException, String("Unknown BlendingMode ") + word);
}

void ParticleEmitter::setSpeedRange(float xMin, float xMax, float yMin, float yMax, float jitter, float radius) {
  m_fSpeedXMin = xMin;
  m_fSpeedXMax = xMax;
  m_fSpeedYMin = yMin;
  m_fSpeedYMax = yMax;
  m_fPolarJitter = jitter;
  m_fPolarRadius = radius;
  // A speed range alone means absolute speed; a speed type chosen earlier is kept, and one chosen
  // later replaces this default.
  if (m_iSpeedType == SPEED_NONE) m_iSpeedType = SPEED_ABSOLUTE;
  QASSERT(m_fSpeedXMin <= m_fSpeedXMax);
  QASSERT(m_fSpeedYMin <= m_fSpeedYMax);
}

void ParticleEmitter::getSpeedRange(float& xMin, float& xMax, float& yMin, float& yMax, float& jitter,
                                    float& radius) const {
  xMin = m_fSpeedXMin;
  xMax = m_fSpeedXMax;
  yMin = m_fSpeedYMin;
  yMax = m_fSpeedYMax;
  jitter = m_fPolarJitter;
  radius = m_fPolarRadius;
}

void ParticleEmitter::setAccelerationRange(float xMin, float xMax, float yMin, float yMax) {
  m_fAccelXMin = xMin;
  m_fAccelXMax = xMax;
  m_fAccelYMin = yMin;
  m_fAccelYMax = yMax;
  // 2 is the kind for which emitOne draws an acceleration; at 0 the particle is given none.
  if (m_iAccelKind == 0) m_iAccelKind = 2;
  QASSERT(m_fAccelXMin <= m_fAccelXMax);
  QASSERT(m_fAccelYMin <= m_fAccelYMax);
}

void ParticleEmitter::getAccelerationRange(float& xMin, float& xMax, float& yMin, float& yMax) const {
  xMin = m_fAccelXMin;
  xMax = m_fAccelXMax;
  yMin = m_fAccelYMin;
  yMax = m_fAccelYMax;
}

// While this is on, emitOne ignores the start and end angle ranges.
void ParticleEmitter::setRotateWithDirection(bool on, float offsetMin, float offsetMax) {
  m_bRotateWithDirection = on;
  m_fRotationOffsetMin = offsetMin;
  m_fRotationOffsetMax = offsetMax;
}

bool ParticleEmitter::getRotateWithDirection(float& offsetMin, float& offsetMax) const {
  offsetMin = m_fRotationOffsetMin;
  offsetMax = m_fRotationOffsetMax;
  return m_bRotateWithDirection;
}

void ParticleEmitter::setType(const String& word) {
  String w = word.lower();
  if (w == "radial")
    m_iType = TYPE_RADIAL;
  else if (w == "rect")
    m_iType = TYPE_RECT;
  else
    QTHROWF(Qel::FatalErrorException, "'type': '%s' is neither 'radial' nor 'rect'", word.getChars());
}

// Shares m_pPalette with setRandomTint, so the later call wins. Mode 1 hands the whole image to
// each particle; mode 0 picks one random pixel of it as the tint.
void ParticleEmitter::setPalette(SmartPtr<Image> palette) {
  m_pPalette = palette;
  m_iPaletteMode = 1;
}

void ParticleEmitter::setRandomTint(SmartPtr<Image> palette) {
  m_pPalette = palette;
  m_iPaletteMode = 0;
}

// --- frame step and emission ---

void ParticleEmitter::onUpdate(float dt) {
  // The order of a step is: work out how many emissions are due, fill up to the minimum, emit what
  // is due, then step the particles. Newborn particles are therefore stepped by dt in the frame of
  // their birth.
  QTRACE();
  NestingGuard guard;
  if (m_iEmissionKind == EMIT_CONTINUOUS) {
    // The fraction is carried over: a rate of 30 and a dt of 0.05 add 1.5, giving one emission now
    // and leaving 0.5 for later frames. Emissions held back by the maximum stay in the accumulator
    // as well.
    m_fAccumulator += m_fEmissionRate * dt;
  } else if (m_iEmissionKind == EMIT_TIMED) {
    // Timed emission uses the accumulator as a flag, 0 or 1, so one expiry leads to at most one
    // emission and nothing is saved up.
    m_fAccumulator = 0.0f;
    if (m_pCountdown && m_pCountdown->advance(dt)) m_fAccumulator = 1.0f;
  } else {
    QTHROWF(Qel::FatalErrorException, "Emition Kind %d Not supported", m_iEmissionKind);
  }

  // The fill looks neither at the accumulator nor at the maximum. It can pass the minimum, since
  // emitOne adds one particle per type: with a minimum of 5 and two types the list grows 2, 4, 6.
  while (m_lParticles.size() < m_iMinParticles) {
    int before = m_lParticles.size();
    emitOne();
    if (m_lParticles.size() == before) break;  // no particle type
  }

  // The limit is tested before each emission, not for each particle. With a maximum of 10, three
  // types and 9 particles alive, one more emission gives 12.
  while (m_fAccumulator >= 1.0f && m_lParticles.size() < m_iMaxParticles) {
    m_fAccumulator -= 1.0f;
    emitOne();
    if (m_iEmissionKind == EMIT_TIMED && m_pCountdown)
      m_pCountdown->setDuration(draw(m_fBurstDelayMin, m_fBurstDelayMax), true);
  }

  int i = 0;
  while (i < m_lParticles.size()) {
    // The SmartPtr keeps the particle alive until the end of the pass, even once removeAt has
    // taken it out of the list. After a removal the next particle slides into position i, so i
    // moves on just for survivors.
    SmartPtr<Particle> p = m_lParticles.get(i);
    p->update(dt);
    if (p->isDead())
      m_lParticles.removeAt(i);
    else
      ++i;
  }
}

// Emits at once, whatever the emission kind and however many particles are alive. The count is of
// emissions, so 3 with two types gives 6 particles; 0 does nothing, and -1 stands for the
// emitter's maximum.
void ParticleEmitter::emit(int count) {
  QTRACE();
  QASSERT(count >= -1);
  if (count == -1) count = m_iMaxParticles;
  // Tested after -1 has been replaced, so that the emitter's own maximum is bounded too.
  if (count > ContentLimits::MAX_PARTICLES)
    QTHROWF(Qel::FatalErrorException, "Emitter burst of %d particles, more than %d", count,
            ContentLimits::MAX_PARTICLES);
  for (int n = 0; n < count; ++n) emitOne();
}

// Makes one particle for each type. Place, lifetime, scale, speed, acceleration, delay and angles
// are drawn once before the loop, so the particles of one emission coincide and move together.
// Random frame, tint, direction offset and Bezier displacement are drawn inside the loop and
// differ.
void ParticleEmitter::emitOne() {
  QTRACE();
  Qel::Random& random = getRandom();
  float theta = 0.0f;
  double x, y;
  if (m_iType == TYPE_RADIAL) {
    theta = draw(m_fAngleMin, m_fAngleMax);
    // The radius is drawn evenly, not the area, so the particles lie denser towards the centre:
    // the band from 0 to 10 gets as many as the one from 10 to 20.
    float r = draw(m_fMinRadius, m_fMaxRadius) * m_fEffectScale;
    x = m_iX + r * std::cos(theta);
    y = m_iY + r * std::sin(theta);
  } else {
    // The rectangle is centred on the emitter, with m_fMinRadius as its width and m_fMaxRadius as
    // its height: a width of 100 gives offsets from -50 to 50 before the effect scale.
    x = m_iX + draw(-m_fMinRadius / 2.0f, m_fMinRadius / 2.0f) * m_fEffectScale;
    y = m_iY + draw(-m_fMaxRadius / 2.0f, m_fMaxRadius / 2.0f) * m_fEffectScale;
  }
  int px = truncToInt(x);
  int py = truncToInt(y);

  float lifetime = draw(m_fLifetimeMin, m_fLifetimeMax);
  float startScale = 1.0f, endScale = 1.0f;
  if (m_iScaleKind == KIND_RANGES) {
    startScale = draw(m_fScaleStartMin, m_fScaleStartMax) * m_fEffectScale;
    endScale = draw(m_fScaleEndMin, m_fScaleEndMax) * m_fEffectScale;
  } else if (m_iScaleKind == KIND_LIFETIMEFIXED) {
    // One draw from the start range serves both ends, so the size stays the same for the
    // particle's life and the end range is unused.
    startScale = endScale = draw(m_fScaleStartMin, m_fScaleStartMax) * m_fEffectScale;
  }
  float vx = 0.0f, vy = 0.0f;
  if (m_iSpeedType == SPEED_RADIAL) {
    // The two amounts are drawn separately, so the direction matches theta just when they are
    // equal. At 45 degrees, 100 and 50 give about 70.7 and 35.4.
    vx = draw(m_fSpeedXMin, m_fSpeedXMax) * std::cos(theta) * m_fEffectScale;
    vy = draw(m_fSpeedYMin, m_fSpeedYMax) * std::sin(theta) * m_fEffectScale;
  } else if (m_iSpeedType == SPEED_ABSOLUTE || m_iSpeedType == SPEED_POLAR) {
    vx = draw(m_fSpeedXMin, m_fSpeedXMax) * m_fEffectScale;
    vy = draw(m_fSpeedYMin, m_fSpeedYMax) * m_fEffectScale;
  }
  float ax = 0.0f, ay = 0.0f;
  if (m_iAccelKind == 2) {
    ax = draw(m_fAccelXMin, m_fAccelXMax) * m_fEffectScale;
    ay = draw(m_fAccelYMin, m_fAccelYMax) * m_fEffectScale;
  }
  float delay = draw(m_fMinDelay, m_fMaxDelay);
  float startAngle = 0.0f, endAngle = 0.0f;
  if (m_iAngleKind == KIND_RANGES) {
    startAngle = draw(m_fStartAngleMin, m_fStartAngleMax);
    endAngle = draw(m_fEndAngleMin, m_fEndAngleMax);
  } else if (m_iAngleKind == KIND_LIFETIMEFIXED) {
    startAngle = endAngle = draw(m_fStartAngleMin, m_fStartAngleMax);
  }

  // With no types the list does not grow, which is what ends the minimum loop in onUpdate.
  for (int i = 0; i < m_lTypes.size(); ++i) {
    const ParticleType* type = m_lTypes.get(i);
    // Added as doubles so that the sum cannot overflow an int before truncToInt narrows it.
    int layer = truncToInt(static_cast<double>(type->layerOffset) + m_iLayer);
    SmartPtr<Particle> particle;
    if (type->kind == ParticleType::EMITTER) {
      SmartPtr<ParticleEmitter> own(new ParticleEmitter(m_pOwner));
      // Loading replaces all settings, the layer included, so setLayer has to come after it.
      own->loadEmitter(type->emitterFile.getChars());
      own->setLayer(layer);
      particle = SmartPtr<Particle>(new Particle(m_pOwner, px, py, own.get()));
    } else {
      SmartPtr<Image> image = type->image;
      // One frame is picked for good, which turns the particle into a still image. A plain
      // animation leaves image null and takes the other constructor below.
      if (type->kind == ParticleType::ANIMATION && type->randomFrame)
        image = Qel::randomElement(type->animation->getImages());
      if (image)
        particle = SmartPtr<Particle>(new Particle(m_pOwner, px, py, image, layer));
      else
        particle = SmartPtr<Particle>(new Particle(m_pOwner, px, py, type->animation, layer));
      // Done for image and animation particles alone; a nested emitter works with the blending
      // mode of its own file.
      particle->setBlendingMode(m_iBlendingMode);
    }
    particle->attachToEmitter(this);
    particle->setRelative(m_bRelativePosition);

    particle->setLifetime(lifetime);
    particle->setMaxAlpha(m_fMaxAlpha);
    // The fractions become times here: a lifetime of 2 with fractions 0.25 and 0.5 gives fades of
    // 0.5 and 1.
    if (m_bFading) particle->setFade(lifetime * m_fFadeInFraction, lifetime * m_fFadeOutFraction);
    if (m_iScaleKind != KIND_NONE) particle->setScaleRange(startScale, endScale);
    // A Bezier path takes the place of a speed, so the speed ranges have no effect with it.
    if (m_iSpeedType == SPEED_BEZIER)
      buildPath(particle.get());
    else if (m_iSpeedType == SPEED_POLAR)
      particle->setPolarSpeed(vx, vy, m_fPolarJitter * m_fEffectScale, m_fPolarRadius);
    else if (m_iSpeedType != SPEED_NONE)
      particle->setSpeed(vx, vy);
    if (m_iAccelKind != 0) particle->setAcceleration(ax, ay);

    if (m_pPalette) {
      if (m_iPaletteMode == 1) {
        particle->setPalette(m_pPalette);
      } else if (particle->getSprite()) {
        // Both bounds can be drawn, hence the - 1. The pixel is then fetched by column first and
        // row second.
        int row = random.getInt(0, m_pPalette->getHeight() - 1);
        int column = random.getInt(0, m_pPalette->getWidth() - 1);
        particle->getSprite()->setTint(m_pPalette->getCanvasPixel(column, row));
      }
    }
    if (m_bRotateWithDirection)
      particle->setRotateWithDirection(true, draw(m_fRotationOffsetMin, m_fRotationOffsetMax));
    else if (m_iAngleKind != KIND_NONE)
      particle->setAngleRange(startAngle, endAngle);

    particle->setDelay(delay);
    // A step of no length, taken once everything including the delay is set, brings the particle
    // to its starting state before it joins the list. For a nested emitter this is also where its
    // own first particles can be born, and where nesting deepens.
    particle->update(0.0f);
    m_lParticles.add(particle);
    // Set after that step, so the emitter's flag has the last word.
    if (particle->getSprite()) particle->getSprite()->setVisible(m_bVisible);
  }
}

// Turns the stored segments into the particle's own path, varied at random. A positive adjust
// value moves a segment's end, and later segments use the moved end to join up with it. The stored
// segments are left unchanged, so each particle starts from the same shape.
void ParticleEmitter::buildPath(Particle* particle) {
  QTRACE();
  // The last moved end point and the place it was moved from; both mean something only once
  // endDisplaced is true.
  Point displaced, end;
  bool endDisplaced = false;
  float rotation = 0.0f;
  bool rotationComputed = false;
  for (int i = 0; i < m_lSegments.size(); ++i) {
    const BezierSegmentInfo* s = m_lSegments.get(i);
    Point p1 = s->p1, p2 = s->p2, p3 = s->p3, p4 = s->p4;
    // Only the start moves, to where the earlier segment really ended; the other three points stay
    // as written.
    if (s->adjustMode == BezierSegmentInfo::ADJUST_FIRST_POINT) {
      if (i == 0) QTHROW(Qel::FatalErrorException, "Particle Bezier: First Point adjust without previous segment");
      if (!endDisplaced)
        QTHROW(Qel::FatalErrorException, "Particle Bezier: First Point adjust without a previous P4 radius defined");
      p1 = displaced;
    } else if (s->adjustMode == BezierSegmentInfo::ADJUST_ROTATIONAL) {
      if (i == 0) QTHROW(Qel::FatalErrorException, "Particle Bezier: Rotational adjust without previous segment");
      if (!endDisplaced)
        QTHROW(Qel::FatalErrorException, "Particle Bezier: Rotational adjust without a previous P4 radius defined");
      // The angle that turns p1, seen from the unmoved end, towards the moved one: with p1 at 90
      // degrees and the moved end at 30 it is -60. It is kept for the rotational segments that
      // follow, until another end is moved.
      if (!rotationComputed) {
        rotation = (displaced - end).angle() - (p1 - end).angle();
        rotationComputed = true;
      }
      p1 = end + rotatePoint(p1 - end, rotation);
      p2 = end + rotatePoint(p2 - end, rotation);
      p3 = end + rotatePoint(p3 - end, rotation);
      p4 = end + rotatePoint(p4 - end, rotation);
    }
    // The value is a distance: the end lands that far from the stored p4 in a random direction.
    // Clearing rotationComputed makes the next rotational segment measure its angle from this new
    // end.
    if (s->adjustValue > 0.0f) {
      Point d = rotatePoint(Point(s->adjustValue, 0.0f), static_cast<float>(getRandom().getInt(0, 360)));
      p4 = s->p4 + d;
      displaced = p4;
      end = s->p4;
      endDisplaced = true;
      rotationComputed = false;
    }
    BezierCurve* curve = new BezierCurve();
    curve->setControlPoints(p1, p2, p3, p4);
    particle->addBezierCurve(curve, s->duration);
  }
}

// Gives up all live particles and returns them. Whoever keeps the list has to step them from then
// on, as updateParticleList does; if it is dropped, so are this emitter's references.
List<SmartPtr<Particle>> ParticleEmitter::detachParticles() {
  QTRACE();
  List<SmartPtr<Particle>> out = m_lParticles;
  m_lParticles.clear();
  for (int i = 0; i < out.size(); ++i) out.get(i)->detachFromEmitter();
  return out;
}

void ParticleEmitter::updateParticleList(List<SmartPtr<Particle>>& particles, float dt) {
  QTRACE();
  int i = 0;
  while (i < particles.size()) {
    SmartPtr<Particle> p = particles.get(i);
    p->update(dt);
    if (p->isDead()) {
      // What a dead particle's emitter still had alive joins the end of this list. Appending
      // leaves index i valid for the removal, and the loop rereads the size, so the newcomers are
      // reached in the same pass.
      if (p->getSubEmitter()) particles.addAll(p->getSubEmitter()->detachParticles());
      particles.removeAt(i);
    } else {
      ++i;
    }
  }
}
