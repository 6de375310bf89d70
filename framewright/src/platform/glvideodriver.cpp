#include "platform/glvideodriver.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/applog.h"
#include "graphics/sprite.h"
#include "platform/alphablocks.h"
#include "platform/glcontextloan.h"
#include "platform/glpreload.h"
#include "platform/iplatform.h"
#include "platform/sdlplatform.h"
#include "platform/surface.h"
#include "platform/videohost.h"
#include "qel2/error.h"
#include "qel2/phasetimer.h"
#include "qel2/trace.h"
// Last: Xlib defines macros such as None.
#include <GL/glx.h>
#include <SDL_syswm.h>

namespace {

// An OpenGL entry point by its core name, else by its extension's name.
void* glProc(const char* name, const char* extensionName) {
  void* p = SDL_GL_GetProcAddress(name);
  return p ? p : SDL_GL_GetProcAddress(extensionName);
}

// Every texture cell of the process, so one sweep can release them all.
std::vector<std::weak_ptr<unsigned int>> g_textureCells;
// Whether a GL context exists to delete textures in.
bool g_contextLive = false;
// Tile textures made and not yet deleted.
int g_liveTextures = 0;

// Textures of whole opaque pictures, whose every texel is uploaded, by
// name with their sides. One given back is kept until the end of the frame
// drawn next: a picture of the same sides made meanwhile (the next logo)
// takes it, and the renderer neither allocates nor clears new storage.
struct SpareTexture {
  unsigned int name;
  int width, height;
};
std::vector<SpareTexture> g_reusable;
std::vector<SpareTexture> g_spares;
constexpr size_t kMostSpares = 2;

std::vector<SpareTexture>::iterator findTexture(std::vector<SpareTexture>& list, unsigned int name) {
  return std::find_if(list.begin(), list.end(), [name](const SpareTexture& t) { return t.name == name; });
}

void dropSpareTextures() {
  for (const SpareTexture& spare : g_spares) {
    GLuint name = spare.name;
    if (g_contextLive) glDeleteTextures(1, &name);
  }
  g_spares.clear();
}

unsigned int takeSpareTexture(int width, int height) {
  auto spare = std::find_if(g_spares.begin(), g_spares.end(), [&](const SpareTexture& t) {
    return t.width == width && t.height == height;
  });
  if (spare == g_spares.end()) return 0;
  const unsigned int name = spare->name;
  g_spares.erase(spare);
  return name;
}

// Whether the context takes textures of any size (OpenGL 2.0 or the
// extension): a frame target then has the window's size, no padding.
bool texturesOfAnySize() {
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (version && std::atoi(version) >= 2) return true;
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  return extensions && std::strstr(extensions, "GL_ARB_texture_non_power_of_two");
}

// A side of a texture that may be of any size: one more than a power of
// two. The software renderer compiles its drawing states apart for sides of
// powers of two; with none, every picture and the frame target draw with
// the same states, compiled once.
int anySizeSide(int side, int largest) {
  const bool power = side > 0 && (side & (side - 1)) == 0;
  return power && side < largest ? side + 1 : side;
}

void deleteTexture(unsigned int& cell) {
  if (cell && g_contextLive) {
    GLuint name = cell;
    auto reusable = findTexture(g_reusable, name);
    if (reusable != g_reusable.end()) {
      if (g_spares.size() >= kMostSpares) {
        GLuint oldest = g_spares.front().name;
        glDeleteTextures(1, &oldest);
        g_spares.erase(g_spares.begin());
      }
      g_spares.push_back(*reusable);
      g_reusable.erase(reusable);
    } else {
      glDeleteTextures(1, &name);
    }
    --g_liveTextures;
  }
  cell = 0;
}

struct FramebufferFunctions {
  PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
  PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
  PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
  PFNGLFRAMEBUFFERTEXTURE2DPROC framebufferTexture2D = nullptr;
  PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
  PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers = nullptr;
  PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
  PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage = nullptr;
  PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
  // Optional: the one-to-one presentation copies with it when present.
  PFNGLBLITFRAMEBUFFERPROC blitFramebuffer = nullptr;

  bool load() {
    const auto get = glProc;
    genFramebuffers = reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(get("glGenFramebuffers", "glGenFramebuffersEXT"));
    deleteFramebuffers =
        reinterpret_cast<PFNGLDELETEFRAMEBUFFERSPROC>(get("glDeleteFramebuffers", "glDeleteFramebuffersEXT"));
    bindFramebuffer = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(get("glBindFramebuffer", "glBindFramebufferEXT"));
    framebufferTexture2D =
        reinterpret_cast<PFNGLFRAMEBUFFERTEXTURE2DPROC>(get("glFramebufferTexture2D", "glFramebufferTexture2DEXT"));
    genRenderbuffers =
        reinterpret_cast<PFNGLGENRENDERBUFFERSPROC>(get("glGenRenderbuffers", "glGenRenderbuffersEXT"));
    deleteRenderbuffers =
        reinterpret_cast<PFNGLDELETERENDERBUFFERSPROC>(get("glDeleteRenderbuffers", "glDeleteRenderbuffersEXT"));
    bindRenderbuffer = reinterpret_cast<PFNGLBINDRENDERBUFFERPROC>(get("glBindRenderbuffer", "glBindRenderbufferEXT"));
    renderbufferStorage =
        reinterpret_cast<PFNGLRENDERBUFFERSTORAGEPROC>(get("glRenderbufferStorage", "glRenderbufferStorageEXT"));
    framebufferRenderbuffer = reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFERPROC>(
        get("glFramebufferRenderbuffer", "glFramebufferRenderbufferEXT"));
    checkFramebufferStatus = reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSPROC>(
        get("glCheckFramebufferStatus", "glCheckFramebufferStatusEXT"));
    blitFramebuffer = reinterpret_cast<PFNGLBLITFRAMEBUFFERPROC>(get("glBlitFramebuffer", "glBlitFramebufferEXT"));
    return genFramebuffers && deleteFramebuffers && bindFramebuffer && framebufferTexture2D && genRenderbuffers &&
           deleteRenderbuffers && bindRenderbuffer && renderbufferStorage && framebufferRenderbuffer &&
           checkFramebufferStatus;
  }
};

FramebufferFunctions g_fb;

// Buffer objects (OpenGL 1.5): vertices stream through one instead of
// being read from client memory at every draw.
struct BufferFunctions {
  PFNGLGENBUFFERSPROC genBuffers = nullptr;
  PFNGLDELETEBUFFERSPROC deleteBuffers = nullptr;
  PFNGLBINDBUFFERPROC bindBuffer = nullptr;
  PFNGLBUFFERDATAPROC bufferData = nullptr;
  PFNGLBUFFERSUBDATAPROC bufferSubData = nullptr;

  bool load() {
    const auto get = glProc;
    genBuffers = reinterpret_cast<PFNGLGENBUFFERSPROC>(get("glGenBuffers", "glGenBuffersARB"));
    deleteBuffers = reinterpret_cast<PFNGLDELETEBUFFERSPROC>(get("glDeleteBuffers", "glDeleteBuffersARB"));
    bindBuffer = reinterpret_cast<PFNGLBINDBUFFERPROC>(get("glBindBuffer", "glBindBufferARB"));
    bufferData = reinterpret_cast<PFNGLBUFFERDATAPROC>(get("glBufferData", "glBufferDataARB"));
    bufferSubData = reinterpret_cast<PFNGLBUFFERSUBDATAPROC>(get("glBufferSubData", "glBufferSubDataARB"));
    return genBuffers && deleteBuffers && bindBuffer && bufferData && bufferSubData;
  }
};

BufferFunctions g_buf;

// Vertex and fragment programs in the assembly language
// (ARB_vertex_program, ARB_fragment_program): Mesa builds a high-level
// shader's built-in functions once and keeps them (about 8 MB under the
// software renderer); programs skip that compiler.
struct ProgramFunctions {
  PFNGLGENPROGRAMSARBPROC genPrograms = nullptr;
  PFNGLDELETEPROGRAMSARBPROC deletePrograms = nullptr;
  PFNGLBINDPROGRAMARBPROC bindProgram = nullptr;
  PFNGLPROGRAMSTRINGARBPROC programString = nullptr;

  bool load() {
    auto get = [](const char* name) { return SDL_GL_GetProcAddress(name); };
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!extensions || !std::strstr(extensions, "GL_ARB_vertex_program") ||
        !std::strstr(extensions, "GL_ARB_fragment_program"))
      return false;
    genPrograms = reinterpret_cast<PFNGLGENPROGRAMSARBPROC>(get("glGenProgramsARB"));
    deletePrograms = reinterpret_cast<PFNGLDELETEPROGRAMSARBPROC>(get("glDeleteProgramsARB"));
    bindProgram = reinterpret_cast<PFNGLBINDPROGRAMARBPROC>(get("glBindProgramARB"));
    programString = reinterpret_cast<PFNGLPROGRAMSTRINGARBPROC>(get("glProgramStringARB"));
    return genPrograms && deletePrograms && bindProgram && programString;
  }
};

ProgramFunctions g_prog;

// The fixed pipeline's texture times colour, as a software renderer can run
// it a row at a time: the colour comes before the texture coordinate.
const char* const kExactVertexProgram =
    "!!ARBvp1.0\n"
    "OPTION ARB_position_invariant;\n"
    "MOV result.color, vertex.color;\n"
    "MOV result.texcoord[0], vertex.texcoord[0];\n"
    "END\n";
const char* const kExactFragmentProgram =
    "!!ARBfp1.0\n"
    "TEMP texel;\n"
    "TEX texel, fragment.texcoord[0], texture[0], 2D;\n"
    "MUL result.color, texel, fragment.color;\n"
    "END\n";
// The texels alone, which a software renderer copies without a product:
// the frame onto the window pixel for pixel.
const char* const kCopyFragmentProgram =
    "!!ARBfp1.0\n"
    "TEX result.color, fragment.texcoord[0], texture[0], 2D;\n"
    "END\n";

// Shows a rectangle of the back buffer in the window, rows counted from the
// bottom (GLX_MESA_copy_sub_buffer); null where the display lacks it.
using CopySubBufferFn = void (*)(Display*, GLXDrawable, int, int, int, int);

CopySubBufferFn subBufferCopy() {
  static bool looked = false;
  static CopySubBufferFn copy = nullptr;
  if (looked) return copy;
  Display* display = glXGetCurrentDisplay();
  if (!display) return nullptr;
  looked = true;
  const char* extensions = glXQueryExtensionsString(display, DefaultScreen(display));
  if (extensions && std::strstr(extensions, "GLX_MESA_copy_sub_buffer"))
    copy = reinterpret_cast<CopySubBufferFn>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
  return copy;
}

const float kDegreesToRadians = 0.01745329238474369f;

// Vertex colour as bytes R, G, B, A in memory, the tint multiplied by the
// opacity like the textures' colours by their alpha.
uint32_t packColor(const SpriteDraw& d) {
  const float a = std::clamp(d.opacity, 0.0f, 1.0f);
  const uint32_t alpha = static_cast<uint32_t>(a * 255.0f);
  auto scale = [alpha](uint8_t c) { return (static_cast<uint32_t>(c) * alpha + 127) / 255; };
  return scale(d.tintR) | (scale(d.tintG) << 8) | (scale(d.tintB) << 16) | (alpha << 24);
}

bool isRGBA(const SDL_PixelFormat* f) {
  return f->BytesPerPixel == 4 && f->Rmask == 0x000000FF && f->Gmask == 0x0000FF00 && f->Bmask == 0x00FF0000 &&
         f->Amask == 0xFF000000;
}

bool isRGB(const SDL_PixelFormat* f) {
  return f->BytesPerPixel == 3 && f->Rmask == 0x000000FF && f->Gmask == 0x0000FF00 && f->Bmask == 0x00FF0000 &&
         f->Amask == 0;
}

// The part of a tile of RGBA pixels that holds texels with alpha, with one
// clear texel round it where it stops short of the tile's edge: nothing
// outside it adds to a draw, filtered or not, so it needs no texture. A
// tile without such texels keeps one texel.
Rect drawnPart(SDL_Surface* pixels, int x0, int y0, int x1, int y1) {
  if ((pixels->flags & SDL_SRCCOLORKEY) || !isRGBA(pixels->format)) return Rect(x0, y0, x1, y1);
  SDL_LockSurface(pixels);
  int left = x1, top = y1, right = x0, bottom = y0;
  for (int y = y0; y < y1; ++y) {
    const Uint8* row = static_cast<const Uint8*>(pixels->pixels) + static_cast<size_t>(y) * pixels->pitch;
    int first = x1, last = x0 - 1;
    for (int x = x0; x < x1; ++x)
      if (row[x * 4 + 3]) {
        first = std::min(first, x);
        last = x;
      }
    if (last < first) continue;
    left = std::min(left, first);
    right = std::max(right, last + 1);
    top = std::min(top, y);
    bottom = y + 1;
  }
  SDL_UnlockSurface(pixels);
  if (right <= left) return Rect(x0, y0, x0 + 1, y0 + 1);
  return Rect(std::max(x0, left - 1), std::max(y0, top - 1), std::min(x1, right + 1), std::min(y1, bottom + 1));
}

}  // namespace

// ---------------------------------------------------------------- tile data

GLTileData::GLTileData(bool ownTextures) : bOwnTextures(ownTextures) {}

GLTileData::~GLTileData() {
  // A surface that dies takes its textures along while they are still live.
  if (bOwnTextures) releaseTextures();
}

void GLTileData::allocate(int n) {
  QTRACE();
  Drv3DTileData::allocate(n);
  cells.assign(static_cast<size_t>(n), nullptr);
  if (!bOwnTextures) return;
  for (auto& cell : cells) {
    cell = std::make_shared<unsigned int>(0u);
    g_textureCells.push_back(cell);
  }
}

void GLTileData::free() {
  QTRACE();
  Drv3DTileData::free();
}

void GLTileData::releaseTextures() {
  QTRACE();
  // Textures of an earlier generation went with the reset's sweep.
  if (bOwnTextures && generation == SDL3DVideoDriverBase::getResetGeneration()) {
    for (auto& cell : cells)
      if (cell) deleteTexture(*cell);
  }
  cells.clear();
}

void GLTileData::shareTile(int index, Drv3DTileData* other, int otherIndex) {
  QTRACE();
  QASSERT(!bOwnTextures);
  cells[static_cast<size_t>(index)] = static_cast<GLTileData*>(other)->cells[static_cast<size_t>(otherIndex)];
  bOpaque = static_cast<GLTileData*>(other)->bOpaque;
}

GLSurfaceData::GLSurfaceData() : tiles(true) {}
GLSurfaceData::~GLSurfaceData() {}

void GLSurfaceData::releaseTextures() {
  tiles.releaseTextures();
  tiles.free();
}
GLImageData::GLImageData() : tiles(false) {}
GLImageData::~GLImageData() {}
GLSpriteData::~GLSpriteData() {}

// ------------------------------------------------------------------- driver

GLVideoDriver::GLVideoDriver()
    : m_pScreen(nullptr),
      m_iFramebuffer(0),
      m_iColorFramebuffer(0),
      m_iBoundFramebuffer(0),
      m_iTargetTexture(0),
      m_iDepthStencil(0),
      m_iTargetWidth(0),
      m_iTargetHeight(0),
      m_bStencilBuffer(false),
      m_bWindowStencil(false),
      m_bWindowAlpha(false),
      m_iDrawableHeight(0),
      m_iViewX(0),
      m_iViewY(0),
      m_presentXY{},
      m_presentUV{},
      m_iBatchTexture(0),
      m_bBatchNearest(false),
      m_bBatchUnscaled(false),
      m_bBatchCopy(false),
      m_bBatchReplace(false),
      m_bBlending(true),
      m_iProgram(0),
      m_bShaderWanted(true),
      m_bShaderOn(false),
      m_iQuadCount(0),
      m_iBatchCount(0),
      m_bDirect(false),
      m_bScissor(false),
      m_bCapture(false) {}

GLVideoDriver::~GLVideoDriver() {
  m_pCursorImage = nullptr;
  m_pCursorSprite = nullptr;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetCursor(nullptr);
  shutdown();
  // Every mode change restarts SDL's video, so the parent window stays set
  // for the driver's whole life.
  if (m_bParentSet) {
    if (m_bHadWindowId)
      setenv("SDL_WINDOWID", m_sOldWindowId.c_str(), 1);
    else
      unsetenv("SDL_WINDOWID");
  }
}

uint64_t GLVideoDriver::parseParentWindow(const char* high, const char* low) {
  QTRACE();
  auto half = [](const char* text, uint64_t& value) {
    if (!text || !*text) return false;
    value = 0;
    for (const char* c = text; *c; ++c) {
      if (*c < '0' || *c > '9') return false;
      value = value * 10 + static_cast<uint64_t>(*c - '0');
      if (value > 0xFFFFFFFFull) return false;
    }
    return true;
  };
  uint64_t h = 0;
  uint64_t l = 0;
  if (!half(high, h) || !half(low, l)) return 0;
  return (h << 32) | l;
}

void GLVideoDriver::init(Qel::SmartPtr<Image> icon) {
  QTRACE();
  // A parent window: SDL reads SDL_WINDOWID when its video starts and then
  // draws inside that X window instead of opening its own.
  std::string high;
  std::string low;
  if (!m_bParentSet && m_pHost && m_pHost->getArgumentAfter("--pw", 1, high) &&
      m_pHost->getArgumentAfter("--pw", 2, low)) {
    if (const uint64_t parent = parseParentWindow(high.c_str(), low.c_str())) {
      const char* old = std::getenv("SDL_WINDOWID");
      m_bHadWindowId = old != nullptr;
      m_sOldWindowId = old ? old : "";
      char text[32];
      std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(parent));
      setenv("SDL_WINDOWID", text, 1);
      m_bParentSet = true;
    }
  }
  if (!startVideo()) QTHROWF(Qel::FatalErrorException, "Could not initialize SDL video : %s", SDL_GetError());
  m_pIcon = icon;
  setCaption("");
  char name[128];
  if (SDL_VideoDriverName(name, sizeof name)) log(Qel::String::format("D: Drv '%s'\n", name));
  getDesktopSize();
  log(Qel::String::format("D: Desktop resolution is %d x %d, aspect %.3lf (%s)\n",
                          static_cast<int>(m_ptDesktopSize.x), static_cast<int>(m_ptDesktopSize.y),
                          static_cast<double>(m_fDesktopAspect), m_bWideDesktop ? "wide" : "not wide"));
  m_bInitialised = true;
}

void GLVideoDriver::shutdown() {
  QTRACE();
  finishWarmUp();
  m_batchXY.clear();
  m_batchUV.clear();
  m_batchColor.clear();
  releaseAllTextures();
  if (g_contextLive) {
    if (m_iProgram) g_prog.deletePrograms(1, &m_iProgram);
    if (m_iCopyProgram) g_prog.deletePrograms(1, &m_iCopyProgram);
    if (m_iVertexProgram) g_prog.deletePrograms(1, &m_iVertexProgram);
    if (m_iStreamBuffer) g_buf.deleteBuffers(1, &m_iStreamBuffer);
    if (m_iFramebuffer) g_fb.deleteFramebuffers(1, &m_iFramebuffer);
    if (m_iColorFramebuffer) g_fb.deleteFramebuffers(1, &m_iColorFramebuffer);
    if (m_iDepthStencil) g_fb.deleteRenderbuffers(1, &m_iDepthStencil);
    if (m_iTargetTexture) glDeleteTextures(1, &m_iTargetTexture);
    if (m_iBlackTexture) glDeleteTextures(1, &m_iBlackTexture);
    if (m_iMaskFramebuffer) g_fb.deleteFramebuffers(1, &m_iMaskFramebuffer);
    if (m_iMaskStencil) g_fb.deleteRenderbuffers(1, &m_iMaskStencil);
    if (m_iMaskTexture) glDeleteTextures(1, &m_iMaskTexture);
  }
  m_iMaskFramebuffer = m_iMaskStencil = m_iMaskTexture = 0;
  m_bInMask = false;
  m_iFramebuffer = 0;
  m_iColorFramebuffer = 0;
  m_iBoundFramebuffer = 0;
  m_iDepthStencil = 0;
  m_bStencilSized = false;
  m_iTargetTexture = 0;
  m_iBlackTexture = 0;
  m_iBatchTexture = 0;
  m_iProgram = 0;
  m_iCopyProgram = 0;
  m_iVertexProgram = 0;
  m_bShaderOn = false;
  m_iShaderProgram = 0;
  m_iStreamBuffer = 0;
  g_contextLive = false;
  m_pScreen = nullptr;
  // SDL_image's decoders read SDL's video state, which goes away here.
  Surface::dropPrefetchedPictures();
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  forgetCursors();
  m_bInitialised = false;
}

const char* GLVideoDriver::getName() {
  QTRACE();
  return "OpenGL Video Driver v1.0";
}

bool GLVideoDriver::isAvailable() {
  QTRACE();
  return true;
}

bool GLVideoDriver::setVideoMode(int width, int height, int flags) {
  QTRACE();
  finishWarmUp();
  Qel::PhaseTimer timer("video mode");
  if (!SDL3DVideoDriverBase::setVideoMode(width, height, flags)) {
    const char* text =
        "Can't set your video mode to the appropriate resolution.\r\n"
        "Please update your video drivers and/or video card.";
    showMessageBox("Initialization error", text);
    fatalExit();
  }
  const Rect view = getViewportRect();
  const float u1 = static_cast<float>(m_iWindowWidth) / static_cast<float>(m_iTargetWidth);
  const float v1 = static_cast<float>(m_iWindowHeight) / static_cast<float>(m_iTargetHeight);
  // Corners top-left, top-right, bottom-right, bottom-left: one quad, which
  // a software renderer takes as a rectangle. The target is stored
  // bottom-up, so its top row is at v1. Positions and texture coordinates
  // lie in arrays of their own as the sprites' do: the same vertex layout
  // draws with the same compiled states.
  const float xy[8] = {float(view.left),  float(view.top),    float(view.right), float(view.top),
                       float(view.right), float(view.bottom), float(view.left),  float(view.bottom)};
  const float uv[8] = {0.0f, v1, u1, v1, u1, 0.0f, 0.0f, 0.0f};
  std::memcpy(m_presentXY, xy, sizeof xy);
  std::memcpy(m_presentUV, uv, sizeof uv);
  // Shown pixel for pixel and by copies that keep the back buffer, frames
  // go straight into it until a draw needs the target's stencil.
  m_bDirect = !m_iFramebuffer || !m_bTargetSized;
  log(Qel::String::format("D: Render target is %d x %d\n", m_iTargetWidth, m_iTargetHeight));
  log(Qel::String::format("D: Viewport is (%d, %d) - (%d, %d)\n", view.left, view.top, view.right, view.bottom));

  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  // Every quad and strip has one colour at all its corners, so smooth
  // shading draws what flat does; a software renderer only takes smooth
  // quads as rectangles.
  glShadeModel(GL_SMOOTH);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glEnable(GL_BLEND);
  m_bBlending = true;
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  loadSceneProjection();

  if (SDLPlatform* platform = dynamic_cast<SDLPlatform*>(m_pPlatform)) platform->updateScreenMapping();
  startWarmUp();
  return true;
}

int GLVideoDriver::getColorDepth() {
  QTRACE();
  SDL_Surface* screen = SDL_GetVideoSurface();
  const int bits = screen ? screen->format->BitsPerPixel : 32;
  if (bits <= 8) return 8;
  if (bits <= 16) return 16;
  return 32;
}

void GLVideoDriver::present() { QTRACE(); }

void GLVideoDriver::clear(Color) {
  QTRACE();
  finishWarmUp();
  if (!g_contextLive) return;
  flush();
  if (m_bScissor && !m_bStencilWritten && m_iCopyProgram && m_bShaderWanted && m_iBlackTexture) {
    // A clear limited to part of the frame is drawn as a quad, which with
    // the renderer's own shaders took states of their own to compile: the
    // copy of black texels over the view takes those of opaque pictures.
    cacheBlendingMode(0);
    cacheDrawMode(DRAW_COLOR);
    cacheStencilTest(false);
    applyRenderStates();
    m_iBatchTexture = m_iBlackTexture;
    m_bBatchNearest = m_bBatchUnscaled = m_bBatchCopy = m_bBatchReplace = true;
    const float x0 = static_cast<float>(m_iViewX), y0 = static_cast<float>(m_iViewY);
    const float x1 = x0 + static_cast<float>(m_iLogicalWidth), y1 = y0 + static_cast<float>(m_iLogicalHeight);
    const float corners[4][4] = {{x0, y0, 0.0f, 0.0f}, {x1, y0, 1.0f, 0.0f}, {x1, y1, 1.0f, 1.0f}, {x0, y1, 0.0f, 1.0f}};
    for (const auto& c : corners) {
      m_batchXY.insert(m_batchXY.end(), {c[0], c[1]});
      m_batchUV.insert(m_batchUV.end(), {c[2], c[3]});
      m_batchColor.push_back(0xFFFFFFFFu);
    }
    // The counts are the sprites'.
    const int batches = m_iBatchCount;
    flush();
    m_iBatchCount = batches;
    return;
  }
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  GLbitfield bits = GL_COLOR_BUFFER_BIT;
  // The whole frame is cleared; the mask target's stencil is cleared when
  // next bound.
  leaveMask();
  const unsigned int bound = m_iBoundFramebuffer;
  if (m_bStencilWritten && !m_bDirect) {
    bindTarget(true);
    glStencilMask(0xFF);
    glClearStencil(0);
    bits |= GL_STENCIL_BUFFER_BIT;
  }
  glClear(bits);
  m_bStencilWritten = false;
  if (bound && bound != m_iBoundFramebuffer) bindTarget(false);
}

void GLVideoDriver::clearTo(Color color) {
  QTRACE();
  clear(color);
}

void GLVideoDriver::setViewOrigin(int x, int y) {
  QTRACE();
  finishWarmUp();
  flush();
  if (x != m_iViewX || y != m_iViewY) repaint();
  m_iViewX = x;
  m_iViewY = y;
  if (g_contextLive) loadSceneProjection();
}

void GLVideoDriver::loadSceneProjection() {
  QTRACE();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(m_iViewX, m_iViewX + m_iLogicalWidth, m_iViewY + m_iLogicalHeight, m_iViewY, -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
}

void GLVideoDriver::releaseAllTextures() {
  QTRACE();
  finishWarmUp();
  startNewGeneration();
  repaint();
  for (auto& weak : g_textureCells)
    if (std::shared_ptr<unsigned int> cell = weak.lock()) deleteTexture(*cell);
  dropSpareTextures();
  // A context that is gone took its textures along.
  if (!g_contextLive) g_liveTextures = 0;
  g_textureCells.erase(std::remove_if(g_textureCells.begin(), g_textureCells.end(),
                                      [](const std::weak_ptr<unsigned int>& w) { return w.expired(); }),
                       g_textureCells.end());
}

void GLVideoDriver::createRenderer() { QTRACE(); }

bool GLVideoDriver::trySetMode(int width, int height, int bpp, bool fullscreen, int flags, int sdlFlags) {
  QTRACE();
  const bool stencil = (flags & MODE_STENCIL) != 0;
  // The driver loaded ahead serves the window's context; then it is let go.
  finishGLPreload();
  struct Release {
    ~Release() { releaseGLPreload(); }
  } release;
  // The stencil lives in the off-screen target; the window has one only
  // without framebuffer objects. A window without depth and stencil lets a
  // software renderer copy the frame onto it row by row. An alpha channel
  // like the target's lets it copy the frame with the states that copy
  // opaque sprites into the target, compiled once for both; a window
  // without one is taken when there is none.
  for (const bool windowStencil : {false, true}) {
    if (windowStencil && !stencil) break;
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, windowStencil ? 8 : 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_Surface* screen = nullptr;
    for (const int alpha : {8, 0}) {
      SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, alpha);
      screen = SDL_SetVideoMode(width, height, bpp, SDL_OPENGL | (fullscreen ? SDL_FULLSCREEN : 0) | sdlFlags);
      if (screen) break;
    }
    if (!screen) return false;
    if (openWindow(screen, width, height, bpp, fullscreen, stencil)) return true;
  }
  return false;
}

bool GLVideoDriver::openWindow(SDL_Surface* screen, int width, int height, int bpp, bool fullscreen, bool stencil) {
  QTRACE();
  // In a parent window SDL draws into the parent itself, whatever its size;
  // the picture keeps to its top-left corner (GL counts rows from the bottom).
  m_iDrawableHeight = height;
  if (m_bParentSet) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) > 0 && info.subsystem == SDL_SYSWM_X11) {
      info.info.x11.lock_func();
      XWindowAttributes attributes;
      if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) && attributes.height > 0)
        m_iDrawableHeight = attributes.height;
      info.info.x11.unlock_func();
    }
  }
  m_pScreen = screen;
  forgetCursors();
  return createDevice(width, height, bpp, fullscreen, stencil);
}

bool GLVideoDriver::createDevice(int width, int height, int, bool, bool stencil) {
  QTRACE();
  g_contextLive = true;
  // Names of an earlier context.
  g_reusable.clear();
  g_spares.clear();
  int stencilBits = 0;
  SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &stencilBits);
  m_bWindowStencil = stencilBits >= 1;
  int alphaBits = 0;
  SDL_GL_GetAttribute(SDL_GL_ALPHA_SIZE, &alphaBits);
  m_bWindowAlpha = alphaBits >= 8;
  const bool anySize = texturesOfAnySize();
  m_bAnySizeTextures = anySize;
  GLint largest = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  m_iMaxTextureSize = largest;
  // Shown pixel for pixel, the frame is copied onto the window with the
  // states that copy opaque pictures, its sides as theirs; stretched, the
  // edge's last texels must be the frame's.
  const bool oneToOne = width == m_iWindowWidth && height == m_iWindowHeight;
  m_iTargetWidth = !anySize ? nextPowerOfTwo(m_iWindowWidth)
                   : oneToOne ? anySizeSide(m_iWindowWidth, largest)
                              : m_iWindowWidth;
  m_iTargetHeight = !anySize ? nextPowerOfTwo(m_iWindowHeight)
                    : oneToOne ? anySizeSide(m_iWindowHeight, largest)
                               : m_iWindowHeight;
  m_bStencilBuffer = false;
  m_iFramebuffer = 0;
  m_iColorFramebuffer = 0;
  m_iBoundFramebuffer = 0;
  m_iMaskFramebuffer = m_iMaskStencil = m_iMaskTexture = 0;
  m_bInMask = false;
  m_bTargetSized = true;
  // The back buffer keeps the frame when it is shown by copies alone: at
  // the window's own size, with the target's alpha channel.
  m_bBackKept = oneToOne && m_bWindowAlpha && !m_bParentSet && subBufferCopy() != nullptr;
  createExactShader();
  createStreamBuffer();
  // Black texels for clearing part of the frame (see clear).
  const uint32_t black[9] = {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u,
                             0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};
  glGenTextures(1, &m_iBlackTexture);
  glBindTexture(GL_TEXTURE_2D, m_iBlackTexture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 3, 3, 0, GL_BGRA, GL_UNSIGNED_BYTE, black);
  if (g_fb.load()) {
    // Drawn straight into the back buffer, the target and its stencil are
    // made a pixel, sized when a draw first needs them.
    const bool direct = m_bBackKept && !m_bCapture;
    const int targetW = direct ? 1 : m_iTargetWidth, targetH = direct ? 1 : m_iTargetHeight;
    glGenTextures(1, &m_iTargetTexture);
    glBindTexture(GL_TEXTURE_2D, m_iTargetTexture);
    // BGRA bytes (an unsized format takes the layout of its pixels): the
    // layout a software renderer's row copies and blends work in.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, targetW, targetH, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    g_fb.genFramebuffers(1, &m_iFramebuffer);
    g_fb.bindFramebuffer(GL_FRAMEBUFFER, m_iFramebuffer);
    g_fb.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_iTargetTexture, 0);
    if (stencil) {
      g_fb.genRenderbuffers(1, &m_iDepthStencil);
      g_fb.bindRenderbuffer(GL_RENDERBUFFER, m_iDepthStencil);
      g_fb.renderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, targetW, targetH);
      g_fb.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_iDepthStencil);
    }
    if (g_fb.checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
      m_bStencilBuffer = stencil;
      glViewport(0, 0, m_iWindowWidth, m_iWindowHeight);
      glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
      glClearStencil(0);
      if (direct) {
        m_bTargetSized = false;
      } else {
        glClear(GL_COLOR_BUFFER_BIT | (stencil ? GL_STENCIL_BUFFER_BIT : 0));
      }
      // Draws that leave the stencil alone go to the colour texture alone:
      // a software renderer's fast paths skip targets with a stencil.
      if (stencil) {
        g_fb.genFramebuffers(1, &m_iColorFramebuffer);
        g_fb.bindFramebuffer(GL_FRAMEBUFFER, m_iColorFramebuffer);
        g_fb.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_iTargetTexture, 0);
        if (g_fb.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
          g_fb.bindFramebuffer(GL_FRAMEBUFFER, 0);
          g_fb.deleteFramebuffers(1, &m_iColorFramebuffer);
          m_iColorFramebuffer = 0;
        }
      }
      // Until a draw needs the stencil, its storage is a pixel: the title
      // and most places never use it.
      m_bStencilSized = !stencil || (!m_iColorFramebuffer && !direct);
      if (!m_bStencilSized && !direct) {
        g_fb.bindRenderbuffer(GL_RENDERBUFFER, m_iDepthStencil);
        g_fb.renderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, 1, 1);
      }
      g_fb.bindFramebuffer(GL_FRAMEBUFFER, 0);
      if (!m_bTargetSized) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
      }
      return true;
    }
    g_fb.bindFramebuffer(GL_FRAMEBUFFER, 0);
    g_fb.deleteFramebuffers(1, &m_iFramebuffer);
    if (m_iDepthStencil) g_fb.deleteRenderbuffers(1, &m_iDepthStencil);
    glDeleteTextures(1, &m_iTargetTexture);
    m_iFramebuffer = m_iDepthStencil = m_iTargetTexture = 0;
  }
  // No framebuffer objects: draw straight into the back buffer.
  m_bBackKept = false;
  if (stencil && !m_bWindowStencil) return false;
  m_bStencilBuffer = stencil;
  m_iTargetWidth = width;
  m_iTargetHeight = height;
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  return true;
}

void GLVideoDriver::createExactShader() {
  QTRACE();
  m_iProgram = 0;
  m_iCopyProgram = 0;
  m_iVertexProgram = 0;
  m_bShaderOn = false;
  m_iShaderProgram = 0;
  if (!g_prog.load()) return;
  // A context kept across the mode change may still have the old ones on.
  glDisable(GL_VERTEX_PROGRAM_ARB);
  glDisable(GL_FRAGMENT_PROGRAM_ARB);
  auto make = [](GLenum target, const char* source) {
    GLuint program = 0;
    g_prog.genPrograms(1, &program);
    glGetError();
    g_prog.bindProgram(target, program);
    g_prog.programString(target, GL_PROGRAM_FORMAT_ASCII_ARB, static_cast<GLsizei>(std::strlen(source)), source);
    if (glGetError() == GL_NO_ERROR) return program;
    g_prog.deletePrograms(1, &program);
    return 0u;
  };
  // The vertex program stays bound; the fragment program picks the colour.
  m_iVertexProgram = make(GL_VERTEX_PROGRAM_ARB, kExactVertexProgram);
  if (m_iVertexProgram) {
    m_iCopyProgram = make(GL_FRAGMENT_PROGRAM_ARB, kCopyFragmentProgram);
    m_iProgram = make(GL_FRAGMENT_PROGRAM_ARB, kExactFragmentProgram);
    if (m_iProgram) m_iShaderProgram = m_iProgram;
  }
  if (!m_iProgram) log("D: No texture shader, the fixed pipeline draws everything\n");
  glGetError();
}

void GLVideoDriver::createStreamBuffer() {
  QTRACE();
  m_iStreamBuffer = 0;
  m_iStreamOffset = 0;
  if (!g_buf.load()) return;
  g_buf.genBuffers(1, &m_iStreamBuffer);
  g_buf.bindBuffer(GL_ARRAY_BUFFER, m_iStreamBuffer);
  g_buf.bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kStreamBytes), nullptr, GL_STREAM_DRAW);
  if (glGetError() != GL_NO_ERROR) {
    g_buf.bindBuffer(GL_ARRAY_BUFFER, 0);
    g_buf.deleteBuffers(1, &m_iStreamBuffer);
    m_iStreamBuffer = 0;
  }
  m_bStreamBound = m_iStreamBuffer != 0;
}

void GLVideoDriver::setArrays(const float* xy, const float* uv, const uint32_t* colors, int count) {
  const size_t pairs = static_cast<size_t>(count) * 2 * sizeof(float);
  const size_t bytes = pairs * (uv ? 2 : 1) + static_cast<size_t>(count) * sizeof(uint32_t);
  if (!m_iStreamBuffer || bytes > kStreamBytes) {
    if (m_bStreamBound) g_buf.bindBuffer(GL_ARRAY_BUFFER, 0);
    m_bStreamBound = false;
    glVertexPointer(2, GL_FLOAT, 0, xy);
    if (uv) glTexCoordPointer(2, GL_FLOAT, 0, uv);
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, colors);
    return;
  }
  if (!m_bStreamBound) g_buf.bindBuffer(GL_ARRAY_BUFFER, m_iStreamBuffer);
  m_bStreamBound = true;
  if (m_iStreamOffset + bytes > kStreamBytes) {
    // Full: a fresh store, the old one left to the draws that read it.
    g_buf.bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kStreamBytes), nullptr, GL_STREAM_DRAW);
    m_iStreamOffset = 0;
  }
  size_t at = m_iStreamOffset;
  auto put = [&at](size_t size, const void* data) {
    g_buf.bufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(size), data);
    const void* offset = reinterpret_cast<const void*>(at);
    at += size;
    return offset;
  };
  glVertexPointer(2, GL_FLOAT, 0, put(pairs, xy));
  if (uv) glTexCoordPointer(2, GL_FLOAT, 0, put(pairs, uv));
  glColorPointer(4, GL_UNSIGNED_BYTE, 0, put(static_cast<size_t>(count) * sizeof(uint32_t), colors));
  m_iStreamOffset = at;
}

void GLVideoDriver::setFastExactDraws(bool on) {
  QTRACE();
  finishWarmUp();
  flush();
  if (on != m_bShaderWanted) repaint();
  m_bShaderWanted = on;
}

void GLVideoDriver::setFrameCapture(bool on) {
  QTRACE();
  // The capture starts with a frame shown.
  if (on && !m_bCapture) repaint();
  m_bCapture = on;
  // The capture reads the back buffer, which a swap leaves undefined.
  if (on && m_bDirect && !m_bTargetSized && g_contextLive) {
    finishWarmUp();
    leaveDirect();
  }
}

void GLVideoDriver::useShader(bool on, bool copy) {
  const unsigned int program = !on ? m_iShaderProgram : copy && m_iCopyProgram ? m_iCopyProgram : m_iProgram;
  if (program != m_iShaderProgram) g_prog.bindProgram(GL_FRAGMENT_PROGRAM_ARB, program);
  m_iShaderProgram = program;
  if (on == m_bShaderOn) return;
  m_bShaderOn = on;
  // Texels without alpha change no colour; only stencil writes need the
  // test, and they take the fixed pipeline.
  if (on) {
    glEnable(GL_VERTEX_PROGRAM_ARB);
    glEnable(GL_FRAGMENT_PROGRAM_ARB);
    glDisable(GL_ALPHA_TEST);
  } else {
    glDisable(GL_VERTEX_PROGRAM_ARB);
    glDisable(GL_FRAGMENT_PROGRAM_ARB);
    glEnable(GL_ALPHA_TEST);
  }
}

bool GLVideoDriver::statesUseStencil() const {
  return (m_iDrawMode & (DRAW_STENCIL_WRITE | DRAW_STENCIL_CLEAR)) || m_bStencilTest;
}

void GLVideoDriver::leaveDirect() {
  QTRACE();
  flush();
  const Rect view = getViewportRect();
  glBindTexture(GL_TEXTURE_2D, m_iTargetTexture);
  m_iBatchTexture = 0;
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_iTargetWidth, m_iTargetHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  // The frame so far, and the last one where this one is not drawn.
  g_fb.bindFramebuffer(GL_FRAMEBUFFER, 0);
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, view.left, m_iDrawableHeight - view.bottom, m_iWindowWidth,
                      m_iWindowHeight);
  m_bTargetSized = true;
  m_bDirect = false;
  m_iBoundFramebuffer = 0;
  m_iFramesWithoutStencil = 0;
  glViewport(0, 0, m_iWindowWidth, m_iWindowHeight);
  if (m_bScissor) limitDrawing(m_limitArea);
}

void GLVideoDriver::enterDirect() {
  QTRACE();
  flush();
  g_fb.bindFramebuffer(GL_FRAMEBUFFER, 0);
  m_iBoundFramebuffer = 0;
  glBindTexture(GL_TEXTURE_2D, m_iTargetTexture);
  m_iBatchTexture = 0;
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  // Masks drawn direct take a target of their own: the stencil is a pixel
  // again (let go once the target is drawn into).
  if (m_bStencilSized && m_iColorFramebuffer) {
    g_fb.bindRenderbuffer(GL_RENDERBUFFER, m_iDepthStencil);
    g_fb.renderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, 1, 1);
    m_bStencilSized = false;
    g_fb.bindFramebuffer(GL_FRAMEBUFFER, m_iFramebuffer);
    glClear(GL_STENCIL_BUFFER_BIT);
    g_fb.bindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  m_bStencilWritten = false;
  m_bTargetSized = false;
  m_bDirect = true;
  // A swap may have left the back buffer undefined.
  repaint();
}

void GLVideoDriver::bindTarget(bool stencil) {
  QTRACE();
  if (!m_iFramebuffer) return;
  if (m_bDirect) {
    if (!stencil) leaveMask();
    if (!stencil || m_bTargetSized || !m_iDepthStencil || enterMask()) return;
    leaveDirect();
  }
  const unsigned int target = stencil || !m_iColorFramebuffer ? m_iFramebuffer : m_iColorFramebuffer;
  if (target == m_iBoundFramebuffer) return;
  flush();
  g_fb.bindFramebuffer(GL_FRAMEBUFFER, target);
  m_iBoundFramebuffer = target;
  if (target == m_iFramebuffer) m_iFramesWithoutStencil = 0;
  if (target == m_iFramebuffer && !m_bStencilSized) {
    m_bStencilSized = true;
    g_fb.bindRenderbuffer(GL_RENDERBUFFER, m_iDepthStencil);
    g_fb.renderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, m_iTargetWidth, m_iTargetHeight);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    glStencilMask(0xFF);
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
    if (scissor) glEnable(GL_SCISSOR_TEST);
  }
}

bool GLVideoDriver::enterMask() {
  QTRACE();
  if (m_bInMask) return true;
  if (m_maskArea.isEmpty() || !g_fb.blitFramebuffer || !m_bBackKept) return false;
  flush();
  const int w = m_maskArea.getWidth(), h = m_maskArea.getHeight();
  // Sides as the pictures' (see anySizeSide): the copy back draws with
  // their states.
  const int tw = anySizeSide(w, m_iMaxTextureSize), th = anySizeSide(h, m_iMaxTextureSize);
  if (!m_iMaskFramebuffer) {
    glGenTextures(1, &m_iMaskTexture);
    glBindTexture(GL_TEXTURE_2D, m_iMaskTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, tw, th, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    g_fb.genRenderbuffers(1, &m_iMaskStencil);
    g_fb.bindRenderbuffer(GL_RENDERBUFFER, m_iMaskStencil);
    g_fb.renderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, tw, th);
    g_fb.genFramebuffers(1, &m_iMaskFramebuffer);
    g_fb.bindFramebuffer(GL_FRAMEBUFFER, m_iMaskFramebuffer);
    g_fb.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_iMaskTexture, 0);
    g_fb.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_iMaskStencil);
    const bool complete = g_fb.checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    g_fb.bindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
      g_fb.deleteFramebuffers(1, &m_iMaskFramebuffer);
      g_fb.deleteRenderbuffers(1, &m_iMaskStencil);
      glDeleteTextures(1, &m_iMaskTexture);
      m_iMaskFramebuffer = m_iMaskStencil = m_iMaskTexture = 0;
      m_maskArea = Rect();
      return false;
    }
    m_iMaskWidth = w;
    m_iMaskHeight = h;
  }
  glBindTexture(GL_TEXTURE_2D, m_iMaskTexture);
  m_iBatchTexture = 0;
  if (w != m_iMaskWidth || h != m_iMaskHeight) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, tw, th, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    g_fb.bindRenderbuffer(GL_RENDERBUFFER, m_iMaskStencil);
    g_fb.renderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, tw, th);
    m_iMaskWidth = w;
    m_iMaskHeight = h;
  }
  // The frame so far under the masks.
  const Rect view = getViewportRect();
  m_maskWindow = windowRect(view, m_maskArea);
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, m_maskWindow.left, m_maskWindow.top, w, h);
  g_fb.bindFramebuffer(GL_FRAMEBUFFER, m_iMaskFramebuffer);
  m_iBoundFramebuffer = m_iMaskFramebuffer;
  m_bInMask = true;
  glViewport(view.left - m_maskWindow.left, m_iDrawableHeight - view.bottom - m_maskWindow.top,
             view.right - view.left, view.bottom - view.top);
  // The first mask of the frame starts from a clear stencil.
  if (!m_bStencilWritten) {
    glDisable(GL_SCISSOR_TEST);
    glStencilMask(0xFF);
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
  }
  if (m_bScissor) limitDrawing(m_limitArea);
  return true;
}

void GLVideoDriver::leaveMask() {
  QTRACE();
  if (!m_bInMask) return;
  flush();
  m_bInMask = false;
  // Outside a limit the pixels are those copied in: the whole copy goes
  // back.
  glDisable(GL_SCISSOR_TEST);
  const Rect& to = m_maskWindow;
  const Rect view = getViewportRect();
  glViewport(view.left, m_iDrawableHeight - view.bottom, view.right - view.left, view.bottom - view.top);
  g_fb.bindFramebuffer(GL_FRAMEBUFFER, 0);
  if (m_iCopyProgram) {
    // Drawn as an opaque picture is copied, pixel for pixel: the states
    // are those pictures compiled, where a blit compiled its own.
    glDisable(GL_STENCIL_TEST);
    useShader(true, true);
    if (m_bBlending) {
      glDisable(GL_BLEND);
      m_bBlending = false;
    }
    glBindTexture(GL_TEXTURE_2D, m_iMaskTexture);
    m_iBatchTexture = 0;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, view.right - view.left, view.bottom - view.top, 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    // The texture's rows run from the bottom.
    const int w = to.getWidth(), h = to.getHeight();
    const float u1 = static_cast<float>(w) / static_cast<float>(anySizeSide(w, m_iMaxTextureSize));
    const float v1 = static_cast<float>(h) / static_cast<float>(anySizeSide(h, m_iMaxTextureSize));
    const float x0 = static_cast<float>(to.left - view.left), x1 = x0 + static_cast<float>(w);
    const float y0 = static_cast<float>(m_iDrawableHeight - view.top - to.bottom), y1 = y0 + static_cast<float>(h);
    const float xy[8] = {x0, y0, x1, y0, x1, y1, x0, y1};
    const float uv[8] = {0.0f, v1, u1, v1, u1, 0.0f, 0.0f, 0.0f};
    const uint32_t white[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    setArrays(xy, uv, white, 4);
    glDrawArrays(GL_QUADS, 0, 4);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
  } else {
    g_fb.bindFramebuffer(GL_READ_FRAMEBUFFER, m_iMaskFramebuffer);
    g_fb.bindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    g_fb.blitFramebuffer(0, 0, to.getWidth(), to.getHeight(), to.left, to.top, to.right, to.bottom,
                         GL_COLOR_BUFFER_BIT, GL_NEAREST);
    g_fb.bindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  if (m_bScissor) limitDrawing(m_limitArea);
  m_iBoundFramebuffer = 0;
  // The stencil's states are set again where they are next needed.
  m_bStatesChanged = true;
}

Point GLVideoDriver::getDesktopSize() {
  QTRACE();
  // Before a window exists SDL reports the desktop's current mode.
  if (SDL_WasInit(SDL_INIT_VIDEO) && !SDL_GetVideoSurface()) {
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    if (info && info->current_w > 0 && info->current_h > 0) setDesktop(info->current_w, info->current_h);
  }
  return m_ptDesktopSize;
}

bool GLVideoDriver::beginScene() {
  QTRACE();
  finishWarmUp();
  if (!g_contextLive) return false;
  m_iQuadCount = 0;
  m_iBatchCount = 0;
  m_lastShownArea = Rect();
  // A frame left unfinished may have kept its limit and the mask target.
  leaveMask();
  drawEverywhere();
  // Out of the target (masks draw direct too), frames go straight into the
  // back buffer again.
  if (!m_bDirect && m_bBackKept && !m_bCapture) enterDirect();
  if (!m_bDirect) {
    m_iBoundFramebuffer = 0;
    bindTarget(statesUseStencil() || m_bStencilWritten);
    glViewport(0, 0, m_iWindowWidth, m_iWindowHeight);
  } else {
    const Rect view = getViewportRect();
    glViewport(view.left, m_iDrawableHeight - view.bottom, view.right - view.left, view.bottom - view.top);
  }
  loadSceneProjection();
  if (m_bStencilWritten) {
    glStencilMask(0xFF);
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
  }
  m_bStencilWritten = false;
  // Drawing direct, only a draw that uses the stencil moves the frame into
  // the target (the states before the first draw are not known).
  if (!m_bDirect) bindTarget(statesUseStencil());
  // A stencil no draw has used for a while goes back to a pixel until one
  // needs it again.
  if (m_bStencilSized && m_iColorFramebuffer && ++m_iFramesWithoutStencil > kStencilIdleFrames) {
    flush();
    g_fb.bindRenderbuffer(GL_RENDERBUFFER, m_iDepthStencil);
    g_fb.renderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, 1, 1);
    m_bStencilSized = false;
    // The target with the stencil lets go of the old storage once drawn
    // into again.
    g_fb.bindFramebuffer(GL_FRAMEBUFFER, m_iFramebuffer);
    glClear(GL_STENCIL_BUFFER_BIT);
    g_fb.bindFramebuffer(GL_FRAMEBUFFER, m_iBoundFramebuffer);
  }
  return true;
}

void GLVideoDriver::endScene() {
  QTRACE();
  Qel::TraceFrame::setNote("1");
  flush();
  // Textures given back before or during this frame and not taken.
  dropSpareTextures();
  leaveMask();
  m_maskArea = Rect();
  m_planSprites.clear();
  m_pDrawNeed = nullptr;
  // Drawn only in part: only that part need reach the window.
  const bool inPart = m_bScissor;
  drawEverywhere();
  if (!m_bCapture) m_windowCapture.clear();
  m_lastShownArea = Rect(0, 0, m_iWindowWidth, m_iWindowHeight);
  if (m_bDirect && !m_bTargetSized) {
    // Copies keep the back buffer: the next frame may be drawn in part.
    const Rect view = getViewportRect();
    Rect part(0, m_iDrawableHeight - m_iModeHeight, m_iModeWidth, m_iDrawableHeight);
    if (inPart) {
      part = windowRect(view, m_limitArea);
      m_lastShownArea = m_limitArea;
    }
    Qel::TraceFrame::setNote("12");
    subBufferCopy()(glXGetCurrentDisplay(), glXGetCurrentDrawable(), part.left, part.top, part.getWidth(),
                    part.getHeight());
    Qel::TraceFrame::setNote("14");
    return;
  }
  if (m_bDirect) {
    captureWindow();
    Qel::TraceFrame::setNote("12");
    SDL_GL_SwapBuffers();
    Qel::TraceFrame::setNote("14");
    return;
  }
  Qel::TraceFrame::setNote("2");
  const Rect view = getViewportRect();
  const bool oneToOne = view.right - view.left == m_iWindowWidth && view.bottom - view.top == m_iWindowHeight;
  if (oneToOne && g_fb.blitFramebuffer) {
    // Shown pixel for pixel: a plain copy of the whole target. (The copy
    // shader's quad left the window on the frame before one drawn in part.)
    g_fb.bindFramebuffer(GL_FRAMEBUFFER, 0);
    if (view != Rect(0, 0, m_iModeWidth, m_iModeHeight)) {
      glViewport(0, m_iDrawableHeight - m_iModeHeight, m_iModeWidth, m_iModeHeight);
      glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    g_fb.bindFramebuffer(GL_READ_FRAMEBUFFER, colorTarget());
    // A frame drawn in part is copied and shown only there: the window
    // keeps the rest. The capture reads the whole back buffer, which is
    // whole only after a whole copy.
    CopySubBufferFn showPart = inPart && !m_bCapture ? subBufferCopy() : nullptr;
    if (showPart) {
      const Rect& a = m_limitArea;
      const Rect to = windowRect(view, a);
      g_fb.blitFramebuffer(a.left, m_iWindowHeight - a.bottom, a.right, m_iWindowHeight - a.top, to.left, to.top,
                           to.right, to.bottom, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    } else {
      g_fb.blitFramebuffer(0, 0, m_iWindowWidth, m_iWindowHeight, view.left, m_iDrawableHeight - view.bottom,
                           view.right, m_iDrawableHeight - view.top, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    g_fb.bindFramebuffer(GL_FRAMEBUFFER, 0);
    m_iBoundFramebuffer = 0;
    Qel::TraceFrame::setNote("12");
    if (showPart) {
      const Rect part = windowRect(view, m_limitArea);
      showPart(glXGetCurrentDisplay(), glXGetCurrentDrawable(), part.left, part.top, part.getWidth(), part.getHeight());
      m_lastShownArea = m_limitArea;
    } else {
      captureWindow();
      SDL_GL_SwapBuffers();
    }
    Qel::TraceFrame::setNote("14");
    return;
  }
  g_fb.bindFramebuffer(GL_FRAMEBUFFER, 0);
  m_iBoundFramebuffer = 0;
  glViewport(0, m_iDrawableHeight - m_iModeHeight, m_iModeWidth, m_iModeHeight);
  Qel::TraceFrame::setNote("3");
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  Qel::TraceFrame::setNote("4");
  glLoadIdentity();
  glOrtho(0.0, m_iModeWidth, m_iModeHeight, 0.0, -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  Qel::TraceFrame::setNote("5");
  // A frame drawn in part and shown pixel for pixel is copied and shown
  // only there: the window keeps the rest. The capture reads the whole
  // back buffer, which is whole only after a whole copy.
  CopySubBufferFn showPart = inPart && oneToOne && !m_bCapture ? subBufferCopy() : nullptr;
  const Rect part = windowRect(view, m_limitArea);
  // Side bars are black (the window keeps them while shown in part).
  if (!showPart && view != Rect(0, 0, m_iModeWidth, m_iModeHeight)) {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  Qel::TraceFrame::setNote("8");
  cacheBlendingMode(0);
  cacheDrawMode(DRAW_COLOR);
  cacheStencilTest(false);
  applyRenderStates();
  // Leaving a mask's states binds the target again: the frame goes onto the
  // window.
  if (m_iBoundFramebuffer) {
    g_fb.bindFramebuffer(GL_FRAMEBUFFER, 0);
    m_iBoundFramebuffer = 0;
  }
  // Pixel for pixel, the copy shader's nearest texels are a row copy.
  useShader(oneToOne && m_iProgram, true);
  Qel::TraceFrame::setNote("9");
  glBindTexture(GL_TEXTURE_2D, m_iTargetTexture);
  m_iBatchTexture = 0;
  // Shown pixel for pixel, nearest filtering gives the same picture faster.
  const GLint filter = oneToOne ? GL_NEAREST : GL_LINEAR;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  Qel::TraceFrame::setNote("10");
  const uint32_t white[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
  setArrays(m_presentXY, m_presentUV, white, 4);
  // The target's alpha is whatever the sprites left there: copy, not blend
  // nor test.
  glDisable(GL_BLEND);
  glDisable(GL_ALPHA_TEST);
  if (showPart) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(part.left, part.top, part.getWidth(), part.getHeight());
  }
  glDrawArrays(GL_QUADS, 0, 4);
  if (showPart) glDisable(GL_SCISSOR_TEST);
  glEnable(GL_BLEND);
  m_bBlending = true;
  m_bStatesChanged = true;
  if (showPart) m_lastShownArea = m_limitArea;
  Qel::TraceFrame::setNote("12");
  if (showPart) {
    showPart(glXGetCurrentDisplay(), glXGetCurrentDrawable(), part.left, part.top, part.getWidth(), part.getHeight());
  } else {
    captureWindow();
    SDL_GL_SwapBuffers();
  }
  Qel::TraceFrame::setNote("13");
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  Qel::TraceFrame::setNote("14");
}

Rect GLVideoDriver::windowRect(const Rect& view, const Rect& area) const {
  return Rect(view.left + area.left, m_iDrawableHeight - view.top - area.bottom, view.left + area.right,
              m_iDrawableHeight - view.top - area.top);
}

void GLVideoDriver::captureWindow() {
  QTRACE();
  if (!m_bCapture) return;
  Qel::TraceFrame::setNote("11");
  m_windowCapture.resize(static_cast<size_t>(m_iModeWidth) * m_iModeHeight * 4);
  glReadPixels(0, m_iDrawableHeight - m_iModeHeight, m_iModeWidth, m_iModeHeight, GL_RGBA, GL_UNSIGNED_BYTE,
               m_windowCapture.data());
  flipRows(m_windowCapture, m_iModeWidth, m_iModeHeight);
}

Drv3DTileData* GLVideoDriver::surfaceTiles(DrvSurfaceData* data) {
  QTRACE();
  return &static_cast<GLSurfaceData*>(data)->tiles;
}

Drv3DTileData* GLVideoDriver::imageTiles(DrvImageData* data) {
  QTRACE();
  return &static_cast<GLImageData*>(data)->tiles;
}

SDLImage* GLVideoDriver::readDraw(Sprite* sprite, SpriteDraw& d) {
  QTRACE();
  Qel::SmartPtr<Image> display = sprite->getDisplayImage();
  SDLImage* image = dynamic_cast<SDLImage*>(display.get());
  if (!image) return nullptr;
  sprite->getPositionFloats(d.x, d.y);
  int cx = 0, cy = 0, ix = 0, iy = 0;
  image->getDataOffsetXY(cx, cy);
  image->getInsPointXY(ix, iy);
  const float s = image->getPixelScale();
  d.pixelScale = s;
  d.offsetX = static_cast<float>(cx - ix) / s;
  d.offsetY = static_cast<float>(cy - iy) / s;
  d.rotation = sprite->getRotation();
  sprite->getScaleXY(d.scaleX, d.scaleY);
  d.opacity = static_cast<float>(image->getSurfaceAlpha()) / 255.0f * sprite->getAlpha();
  const Color tint = sprite->getTint();
  d.tintR = tint.r;
  d.tintG = tint.g;
  d.tintB = tint.b;
  d.blendingMode = sprite->getBlendingMode();
  d.drawMode = sprite->getDrawMode();
  d.stencilTest = sprite->hasStencilTest();
  return image;
}

bool GLVideoDriver::isUnscaled(const SpriteDraw& d) {
  QTRACE();
  return d.rotation == 0.0f && d.scaleX == 1.0f && d.scaleY == 1.0f && d.pixelScale == 1.0f &&
         getDisplayScale() == 1.0f;
}

bool GLVideoDriver::isPixelExact(const SpriteDraw& d) {
  QTRACE();
  const float px = d.x + d.offsetX;
  const float py = d.y + d.offsetY;
  return isUnscaled(d) && px == std::floor(px) && py == std::floor(py);
}

bool GLVideoDriver::coversView(Sprite* sprite) {
  QTRACE();
  if (!sprite->getPointList().isEmpty()) return false;
  SpriteDraw d;
  SDLImage* image = readDraw(sprite, d);
  if (!image || (packColor(d) >> 24) != 255 || d.blendingMode != 0 || d.drawMode != DRAW_COLOR || d.stencilTest ||
      !isPixelExact(d))
    return false;
  prepareImageTiles(image);
  DrvImageData* data = image->getDriverData();
  if (!data) return false;
  const GLTileData& tiles = static_cast<GLImageData*>(data)->tiles;
  if (!tiles.bOpaque || tiles.count == 0) return false;
  // The tiles share the picture's rectangle between them.
  float left = tiles.x[0], top = tiles.y[0], right = left, bottom = top;
  for (size_t k = 0; k < static_cast<size_t>(tiles.count) * 4; ++k) {
    left = std::min(left, tiles.x[k]);
    right = std::max(right, tiles.x[k]);
    top = std::min(top, tiles.y[k]);
    bottom = std::max(bottom, tiles.y[k]);
  }
  const float px = d.x + d.offsetX;
  const float py = d.y + d.offsetY;
  return px + left <= static_cast<float>(m_iViewX) && py + top <= static_cast<float>(m_iViewY) &&
         px + right >= static_cast<float>(m_iViewX + m_iLogicalWidth) &&
         py + bottom >= static_cast<float>(m_iViewY + m_iLogicalHeight);
}

void GLVideoDriver::drawSprite(Sprite* sprite) {
  QTRACE();
  m_pDrawNeed = nullptr;
  if (m_iPlanNext < m_planSprites.size()) {
    while (m_iPlanNext < m_planSprites.size() && !m_planSprites[m_iPlanNext]) ++m_iPlanNext;
    if (m_iPlanNext < m_planSprites.size() && m_planSprites[m_iPlanNext] == sprite) {
      const size_t i = m_iPlanNext++;
      if (!m_planAny[i]) return;
      if (m_planExact[i]) m_pDrawNeed = &m_planNeed[i * static_cast<size_t>(m_iPlanCols) * m_iPlanRows];
    } else {
      // Out of step with the plan: the rest is drawn whole.
      m_planSprites.clear();
    }
  }
  SpriteDraw d;
  SDLImage* image = readDraw(sprite, d);
  if (!image) return;
  // No alpha: every pixel fails the alpha test, the stencil's too.
  if ((packColor(d) >> 24) == 0) return;
  if (!sprite->getPointList().isEmpty()) {
    drawPoints(spritePoints(sprite), d);
    return;
  }
  prepareImageTiles(image);
  if (DrvImageData* data = image->getDriverData()) drawTiles(&static_cast<GLImageData*>(data)->tiles, d);
}

const std::vector<float>& GLVideoDriver::spritePoints(Sprite* sprite) {
  QTRACE();
  Qel::List<Point>& points = sprite->getPointList();
  GLSpriteData* data = dynamic_cast<GLSpriteData*>(sprite->getDriverData());
  if (!data) {
    data = new GLSpriteData();
    sprite->setDriverData(data);
  }
  if (sprite->getPointListStamp() > data->builtAt || data->points.size() != static_cast<size_t>(points.size()) * 2) {
    data->points.clear();
    for (int i = 0; i < points.size(); ++i) {
      data->points.push_back(points[i].x);
      data->points.push_back(points[i].y);
    }
    data->builtAt = frameCounter();
  }
  return data->points;
}

bool GLVideoDriver::describeSprite(Sprite* sprite, std::vector<uint32_t>& key, Rect& area) {
  QTRACE();
  area = Rect();
  SpriteDraw d;
  SDLImage* image = readDraw(sprite, d);
  const uint32_t color = image ? packColor(d) : 0u;
  // What drawSprite leaves out draws nothing.
  if ((color >> 24) == 0) return true;
  auto word = [&key](float f) {
    uint32_t w = 0;
    std::memcpy(&w, &f, sizeof w);
    key.push_back(w);
  };
  for (const float f : {d.x, d.y, d.offsetX, d.offsetY, d.pixelScale, d.rotation, d.scaleX, d.scaleY}) word(f);
  key.push_back(color);
  key.push_back(static_cast<uint32_t>(d.blendingMode));
  key.push_back(static_cast<uint32_t>(d.drawMode));
  key.push_back(d.stencilTest ? 1u : 0u);
  // The bounds of the corners drawn, in logical pixels.
  float left = HUGE_VALF, top = HUGE_VALF, right = -HUGE_VALF, bottom = -HUGE_VALF;
  auto corner = [&](float px, float py) {
    float x = 0.0f, y = 0.0f;
    transformVertex(d, px, py, x, y);
    left = std::fmin(left, x);
    right = std::fmax(right, x);
    top = std::fmin(top, y);
    bottom = std::fmax(bottom, y);
  };
  if (!sprite->getPointList().isEmpty()) {
    const std::vector<float>& points = spritePoints(sprite);
    key.push_back(static_cast<uint32_t>(points.size()));
    for (size_t i = 0; i + 1 < points.size(); i += 2) {
      word(points[i]);
      word(points[i + 1]);
      corner(points[i], points[i + 1]);
    }
  } else {
    prepareImageTiles(image);
    DrvImageData* data = image->getDriverData();
    if (!data) return true;
    const GLTileData& tiles = static_cast<GLImageData*>(data)->tiles;
    key.push_back(static_cast<uint32_t>(tiles.version));
    key.push_back(static_cast<uint32_t>(tiles.version >> 32));
    for (size_t k = 0; k < static_cast<size_t>(tiles.count) * 4; ++k) corner(tiles.x[k], tiles.y[k]);
  }
  if (!(left <= right && top <= bottom)) return true;
  // In target pixels, with one to spare round them; the view is clamped
  // before rounding so that far-off corners stay in range.
  const float sx = static_cast<float>(m_iWindowWidth) / static_cast<float>(m_iLogicalWidth);
  const float sy = static_cast<float>(m_iWindowHeight) / static_cast<float>(m_iLogicalHeight);
  auto along = [](float v, float origin, float scale, int size) {
    return std::fmin(std::fmax((v - origin) * scale, -2.0f), static_cast<float>(size) + 2.0f);
  };
  const float vx = static_cast<float>(m_iViewX), vy = static_cast<float>(m_iViewY);
  area = Rect(static_cast<int>(std::floor(along(left, vx, sx, m_iWindowWidth))) - 1,
              static_cast<int>(std::floor(along(top, vy, sy, m_iWindowHeight))) - 1,
              static_cast<int>(std::ceil(along(right, vx, sx, m_iWindowWidth))) + 1,
              static_cast<int>(std::ceil(along(bottom, vy, sy, m_iWindowHeight))) + 1)
             .intersect(targetRect());
  return true;
}

bool GLVideoDriver::keepsFrame() {
  QTRACE();
  return m_iFramebuffer != 0;
}

void GLVideoDriver::drawEverywhere() {
  QTRACE();
  if (!m_bScissor) return;
  glDisable(GL_SCISSOR_TEST);
  m_bScissor = false;
}

void GLVideoDriver::limitDrawing(const Rect& area) {
  QTRACE();
  flush();
  glEnable(GL_SCISSOR_TEST);
  if (m_bDirect) {
    const Rect view = getViewportRect();
    const int x = m_bInMask ? m_maskWindow.left : 0, y = m_bInMask ? m_maskWindow.top : 0;
    glScissor(view.left + area.left - x, m_iDrawableHeight - view.top - area.bottom - y, area.right - area.left,
              area.bottom - area.top);
  } else {
    glScissor(area.left, m_iWindowHeight - area.bottom, area.right - area.left, area.bottom - area.top);
  }
  m_bScissor = true;
  m_limitArea = area;
}

void GLVideoDriver::planSteps(const std::vector<Sprite*>& steps, const Rect& area) {
  QTRACE();
  m_planSprites.clear();
  m_iPlanNext = 0;
  // Where the frame's masks may write the stencil.
  m_maskArea = Rect();
  for (Sprite* sprite : steps) {
    if (!sprite || !(sprite->getDrawMode() & DRAW_STENCIL_WRITE)) continue;
    std::vector<uint32_t> key;
    Rect box;
    describeSprite(sprite, key, box);
    m_maskArea = m_maskArea.unite(box);
  }
  m_maskArea = m_maskArea.intersect(Rect(0, 0, m_iWindowWidth, m_iWindowHeight));
  if (!m_bShaderWanted || getDisplayScale() != 1.0f || area.left >= area.right || area.top >= area.bottom) return;
  struct Step {
    bool exact = false;
    bool occludes = false;
    const AlphaBlocks* blocks = nullptr;
    Rect image;  // the picture's rectangle in its surface
    int toTexelX = 0;  // target pixel + this = surface texel
    int toTexelY = 0;
    Rect box;  // what it may touch, target pixels
  };
  const size_t n = steps.size();
  std::vector<Step> info(n);
  for (size_t i = 0; i < n; ++i) {
    Sprite* sprite = steps[i];
    Step& step = info[i];
    if (!sprite) {
      // Only the first step may clear: it lies below everything.
      if (i != 0) return;
      continue;
    }
    SpriteDraw d;
    SDLImage* image = readDraw(sprite, d);
    if (!image) continue;
    const uint32_t color = packColor(d);
    if ((color >> 24) == 0) continue;
    // The stencil ties draws together beyond what they show.
    if (d.drawMode != DRAW_COLOR || d.stencilTest) return;
    step.box = area;
    if (!sprite->getPointList().isEmpty()) continue;
    prepareImageTiles(image);
    DrvImageData* data = image->getDriverData();
    if (!data) continue;
    const GLTileData& tiles = static_cast<GLImageData*>(data)->tiles;
    float left = HUGE_VALF, top = HUGE_VALF, right = -HUGE_VALF, bottom = -HUGE_VALF;
    for (size_t k = 0; k < static_cast<size_t>(tiles.count) * 4; ++k) {
      float x = 0.0f, y = 0.0f;
      transformVertex(d, tiles.x[k], tiles.y[k], x, y);
      left = std::fmin(left, x);
      right = std::fmax(right, x);
      top = std::fmin(top, y);
      bottom = std::fmax(bottom, y);
    }
    if (!(left <= right && top <= bottom)) {
      step.box = Rect();
      continue;
    }
    const float vx = static_cast<float>(m_iViewX), vy = static_cast<float>(m_iViewY);
    step.box = Rect(static_cast<int>(std::floor(std::fmax(left - vx, -2.0f))) - 1,
                    static_cast<int>(std::floor(std::fmax(top - vy, -2.0f))) - 1,
                    static_cast<int>(std::ceil(std::fmin(right - vx, float(m_iWindowWidth) + 2.0f))) + 1,
                    static_cast<int>(std::ceil(std::fmin(bottom - vy, float(m_iWindowHeight) + 2.0f))) + 1);
    if (!isPixelExact(d) || !tiles.plain || !tiles.alphaBlocks) continue;
    step.exact = true;
    step.blocks = tiles.alphaBlocks.get();
    step.image = tiles.surfaceRect;
    step.toTexelX = tiles.surfaceRect.left - static_cast<int>(d.x + d.offsetX - vx);
    step.toTexelY = tiles.surfaceRect.top - static_cast<int>(d.y + d.offsetY - vy);
    step.occludes = (color >> 24) == 255 && d.blendingMode == 0;
  }
  m_planArea = area;
  m_iPlanCols = (area.right - area.left + kPlanCell - 1) / kPlanCell;
  m_iPlanRows = (area.bottom - area.top + kPlanCell - 1) / kPlanCell;
  const size_t cells = static_cast<size_t>(m_iPlanCols) * m_iPlanRows;
  m_planNeed.assign(n * cells, 0);
  m_planAny.assign(n, 0);
  m_planExact.assign(n, 0);
  for (size_t i = 0; i < n; ++i) m_planExact[i] = info[i].exact;
  auto overlap = [](const Rect& a, const Rect& b) {
    return Rect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom), false);
  };
  auto empty = [](const Rect& r) { return r.left >= r.right || r.top >= r.bottom; };
  for (int row = 0; row < m_iPlanRows; ++row)
    for (int col = 0; col < m_iPlanCols; ++col) {
      const int x0 = area.left + col * kPlanCell, y0 = area.top + row * kPlanCell;
      const Rect cell(x0, y0, std::min(x0 + kPlanCell, area.right), std::min(y0 + kPlanCell, area.bottom));
      auto texels = [&cell](const Step& s) {
        return Rect(cell.left + s.toTexelX, cell.top + s.toTexelY, cell.right + s.toTexelX,
                    cell.bottom + s.toTexelY, false);
      };
      // The topmost step whose opaque texels fill the cell hides those below.
      size_t start = 0;
      for (size_t i = n; i-- > 0;) {
        const Step& s = info[i];
        if (!s.occludes) continue;
        const Rect t = texels(s);
        if (t.left >= s.image.left && t.top >= s.image.top && t.right <= s.image.right &&
            t.bottom <= s.image.bottom && s.blocks->opaque(t)) {
          start = i;
          break;
        }
      }
      const size_t at = static_cast<size_t>(row) * m_iPlanCols + col;
      for (size_t i = start; i < n; ++i) {
        const Step& s = info[i];
        if (empty(overlap(s.box, cell))) continue;
        if (s.exact && s.blocks->clear(overlap(texels(s), s.image))) continue;
        m_planNeed[i * cells + at] = 1;
        m_planAny[i] = 1;
      }
    }
  m_planSprites = steps;
}

DrvImageData* GLVideoDriver::createImageData() {
  QTRACE();
  return new GLImageData();
}

DrvSurfaceData* GLVideoDriver::createSurfaceData() {
  QTRACE();
  return new GLSurfaceData();
}

void GLVideoDriver::createTileTexture(Drv3DTileData* tiles, int index, SDL_Surface* pixels, int x0, int y0, int x1,
                                      int y1, bool alpha) {
  QTRACE();
  finishWarmUp();
  Qel::PhaseTimer timer("textures");
  GLTileData* set = static_cast<GLTileData*>(tiles);
  // Where textures may be of any size, one texture holds the whole surface,
  // or of one with alpha the part round its drawn texels: every tile of a
  // picture then draws in the same batch, where a texture per tile took a
  // draw call per tile. Outside that part the texture's clear edge is
  // sampled.
  const bool whole = m_bAnySizeTextures && pixels->w <= m_iMaxTextureSize && pixels->h <= m_iMaxTextureSize;
  if (index == 0)
    set->box = whole && alpha ? drawnPart(pixels, 0, 0, pixels->w, pixels->h) : Rect(0, 0, pixels->w, pixels->h);
  const Rect box = set->box;
  const int bw = box.right - box.left, bh = box.bottom - box.top;
  // Filtering between pixels reaches across a tile's edges into its
  // neighbours' texels, which then count as drawn there: in one texture
  // the tile's texels one round it are uploaded with it (again, the same),
  // and the tile draws where they lie within one texel.
  Rect part = Rect(std::max(x0 - 1, 0), std::max(y0 - 1, 0), std::min(x1 + 1, pixels->w), std::min(y1 + 1, pixels->h))
                  .intersect(box);
  if (!whole && alpha) {
    // A texture of its own holds only the tile's drawn part.
    part = drawnPart(pixels, x0, y0, x1, y1);
    x0 = part.left;
    y0 = part.top;
    x1 = part.right;
    y1 = part.bottom;
  }
  const int tw = whole ? anySizeSide(bw, m_iMaxTextureSize)
                       : m_bAnySizeTextures ? x1 - x0 : nextPowerOfTwo(x1 - x0);
  const int th = whole ? anySizeSide(bh, m_iMaxTextureSize)
                       : m_bAnySizeTextures ? y1 - y0 : nextPowerOfTwo(y1 - y0);
  // A texture that the part fills is made with its pixels: no blank
  // texture to clear first.
  const bool filled = whole ? index == 0 && part == box && tw == bw && th == bh : tw == x1 - x0 && th == y1 - y0;
  flush();
  if (whole && index > 0) {
    // The surface's first tile made the texture.
    set->cells[static_cast<size_t>(index)] = set->cells[0];
    glBindTexture(GL_TEXTURE_2D, set->texture(0));
  } else {
    GLuint name = whole && !alpha ? takeSpareTexture(tw, th) : 0;
    if (!name) glGenTextures(1, &name);
    if (!name) {
      log(Qel::String::format("D: Error 0x%08X\n", static_cast<unsigned>(glGetError())));
      QTHROW(Qel::FatalErrorException, "glGenTextures");
    }
    ++g_liveTextures;
    if (whole && !alpha) g_reusable.push_back({name, tw, th});
    *set->cells[static_cast<size_t>(index)] = name;
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (!filled) glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, tw, th, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  }
  set->bOpaque = !alpha;
  m_iBatchTexture = 0;
  GLenum error = glGetError();
  Rect drawn;
  if (error == GL_NO_ERROR) {
    if (whole) {
      const Rect near = part.isEmpty() ? Rect()
                                       : copySurfaceToTexture(pixels, part.left, part.top, part.right, part.bottom,
                                                              alpha, filled, false, part.left - box.left,
                                                              part.top - box.top);
      // The texels past the box's last column and row repeat them, as the
      // edge's clamp did.
      const bool right = !part.isEmpty() && part.right == box.right && tw > bw;
      const bool bottom = !part.isEmpty() && part.bottom == box.bottom && th > bh;
      if (right)
        copySurfaceToTexture(pixels, box.right - 1, part.top, box.right, part.bottom, alpha, false, false, bw,
                             part.top - box.top);
      if (bottom)
        copySurfaceToTexture(pixels, part.left, box.bottom - 1, part.right, box.bottom, alpha, false, false,
                             part.left - box.left, bh);
      if (right && bottom)
        copySurfaceToTexture(pixels, box.right - 1, box.bottom - 1, box.right, box.bottom, alpha, false, false, bw, bh);
      drawn = near.isEmpty() ? Rect(x0, y0, x0, y0)
                             : Rect(near.left - 1, near.top - 1, near.right + 1, near.bottom + 1)
                                   .intersect(Rect(x0, y0, x1, y1));
      if (drawn.isEmpty()) drawn = Rect(x0, y0, x0, y0);
    } else {
      drawn = copySurfaceToTexture(pixels, x0, y0, x1, y1, alpha, filled, !m_bAnySizeTextures);
    }
    error = glGetError();
  }
  if (error != GL_NO_ERROR) {
    log(Qel::String::format("D: Error 0x%08X\n", static_cast<unsigned>(error)));
    QTHROW(Qel::FatalErrorException, "glTexImage2D");
  }
  fillTileCorners(tiles, index, x0, y0, x1, y1, tw, th);
  if (whole) {
    // The tile lies at its own place in the surface's texture.
    for (int c = 0; c < 4; ++c) {
      tiles->u[static_cast<size_t>(index) * 4 + c] += static_cast<float>(x0 - box.left) / static_cast<float>(tw);
      tiles->v[static_cast<size_t>(index) * 4 + c] += static_cast<float>(y0 - box.top) / static_cast<float>(th);
    }
  }
  const float rect[4] = {float(drawn.left), float(drawn.top), float(drawn.right), float(drawn.bottom)};
  std::copy(rect, rect + 4, &tiles->drawn[static_cast<size_t>(index) * 4]);
}

Rect GLVideoDriver::copySurfaceToTexture(SDL_Surface* pixels, int x0, int y0, int x1, int y1, bool alpha,
                                         bool allocate, bool pad, int toX, int toY) {
  QTRACE();
  const int w = x1 - x0;
  const int h = y1 - y0;
  SDL_Surface* source = pixels;
  int sx = x0;
  int sy = y0;
  SDL_Surface* converted = nullptr;
  const bool keyed = (pixels->flags & SDL_SRCCOLORKEY) != 0;
  if (keyed || !(alpha ? isRGBA(pixels->format) : isRGB(pixels->format))) {
    // Blit the tile into RGB(A) bytes, copying alpha rather than blending;
    // key pixels are skipped and stay transparent.
    converted = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, alpha ? 32 : 24, 0x000000FF, 0x0000FF00, 0x00FF0000,
                                     alpha ? 0xFF000000 : 0);
    QASSERT(converted);
    const Uint32 oldFlags = pixels->flags & (SDL_SRCALPHA | SDL_RLEACCEL);
    const Uint8 oldAlpha = pixels->format->alpha;
    SDL_SetAlpha(pixels, 0, 255);
    SDL_Rect from = {static_cast<Sint16>(x0), static_cast<Sint16>(y0), static_cast<Uint16>(w), static_cast<Uint16>(h)};
    SDL_BlitSurface(pixels, &from, converted, nullptr);
    SDL_SetAlpha(pixels, oldFlags, oldAlpha);
    source = converted;
    sx = sy = 0;
  }
  const int bpp = source->format->BytesPerPixel;
  SDL_LockSurface(source);
  const Uint8* base = static_cast<const Uint8*>(source->pixels);
  const size_t pitch = static_cast<size_t>(source->pitch);
  // BGRA bytes, colours multiplied by their alpha, which blends with one
  // product less per pixel. Every byte is written below.
  std::unique_ptr<uint8_t[]> bgra(new uint8_t[static_cast<size_t>(w) * h * 4]);
  int left = w, top = h, right = 0, bottom = 0;
  for (int y = 0; y < h; ++y) {
    const Uint8* from = base + static_cast<size_t>(sy + y) * pitch + static_cast<size_t>(sx) * bpp;
    uint8_t* to = &bgra[static_cast<size_t>(y) * w * 4];
    if (!alpha) {
      for (int x = 0; x < w; ++x, from += 3, to += 4) {
        to[0] = from[2];
        to[1] = from[1];
        to[2] = from[0];
        to[3] = 255;
      }
      continue;
    }
    int first = w, last = -1;
    for (int x = 0; x < w; ++x, from += 4, to += 4) {
      const unsigned a = from[3];
      to[0] = static_cast<uint8_t>((from[2] * a + 127) / 255);
      to[1] = static_cast<uint8_t>((from[1] * a + 127) / 255);
      to[2] = static_cast<uint8_t>((from[0] * a + 127) / 255);
      to[3] = static_cast<uint8_t>(a);
      if (a) {
        first = std::min(first, x);
        last = x;
      }
    }
    if (last >= 0) {
      left = std::min(left, first);
      right = std::max(right, last + 1);
      top = std::min(top, y);
      bottom = y + 1;
    }
  }
  SDL_UnlockSurface(source);
  if (converted) SDL_FreeSurface(converted);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, w);
  const uint8_t* rows = bgra.get();
  auto upload = [&](int dx, int dy, int px, int py, int cw, int ch) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, toX + dx, toY + dy, cw, ch, GL_BGRA, GL_UNSIGNED_BYTE,
                    rows + (static_cast<size_t>(py) * w + px) * 4);
  };
  // An unsized format takes the layout of the pixels: BGRA, which a
  // software renderer's row copies and blends read.
  if (allocate)
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, rows);
  else
    upload(0, 0, 0, 0, w, h);
  // Repeat the last column and row into the padding so filtering at the
  // tile's edges does not pick up undefined texels.
  const int tw = pad ? nextPowerOfTwo(w) : w;
  const int th = pad ? nextPowerOfTwo(h) : h;
  if (tw > w) upload(w, 0, w - 1, 0, 1, h);
  if (th > h) upload(0, h, 0, h - 1, w, 1);
  if (tw > w && th > h) upload(w, h, w - 1, h - 1, 1, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (!alpha) return Rect(x0, y0, x1, y1);
  if (right <= left) return Rect(x0, y0, x0, y0);
  return Rect(x0 + left, y0 + top, x0 + right, y0 + bottom);
}

void GLVideoDriver::applyRenderStates() {
  QTRACE();
  finishWarmUp();
  if (!m_bStatesChanged) return;
  flush();
  m_bStatesChanged = false;
  bindTarget(statesUseStencil());
  if ((m_iDrawMode & DRAW_STENCIL_WRITE) || m_bStencilTest)
    glEnable(GL_STENCIL_TEST);
  else
    glDisable(GL_STENCIL_TEST);
  if (m_iDrawMode & DRAW_STENCIL_CLEAR) {
    glStencilMask(0xFF);
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
  }
  if (m_iDrawMode & DRAW_COLOR) {
    // Colours arrive multiplied by their alpha (textures and vertex colours).
    if (m_iBlendingMode == 0)
      glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    else if (m_iBlendingMode == 1)
      glBlendFunc(GL_ONE, GL_ONE);
  } else {
    glBlendFunc(GL_ZERO, GL_ONE);
  }
  // Texels without alpha add nothing in either blending mode; the renderer
  // drops them early.
  glAlphaFunc(GL_GREATER, 0.0f);
  if (!m_bShaderOn) glEnable(GL_ALPHA_TEST);
  if (m_iDrawMode & DRAW_STENCIL_WRITE) {
    m_bStencilWritten = true;
    glStencilMask(1);
    glStencilFunc(GL_ALWAYS, 1, 1);
    glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
  } else if (m_bStencilTest) {
    glStencilMask(1);
    glStencilFunc(GL_EQUAL, 1, 1);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  }
}

void GLVideoDriver::transformVertex(const SpriteDraw& d, float px, float py, float& outX, float& outY) const {
  QTRACE();
  if (d.rotation == 0.0f && d.scaleX == 1.0f && d.scaleY == 1.0f) {
    outX = px + d.offsetX + d.x;
    outY = py + d.offsetY + d.y;
    return;
  }
  const float sx = (px + d.offsetX) * d.scaleX;
  const float sy = (py + d.offsetY) * d.scaleY;
  const float angle = d.rotation * kDegreesToRadians;
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  outX = sx * c - sy * s + d.x;
  outY = sx * s + sy * c + d.y;
}

void GLVideoDriver::takeStates(const SpriteDraw& d) {
  // The batch so far is drawn with its own states: they choose its path.
  if (d.blendingMode != m_iBlendingMode || d.drawMode != m_iDrawMode || d.stencilTest != m_bStencilTest) flush();
  cacheBlendingMode(d.blendingMode);
  cacheDrawMode(d.drawMode);
  cacheStencilTest(d.stencilTest);
  applyRenderStates();
}

void GLVideoDriver::drawTiles(GLTileData* tiles, const SpriteDraw& d) {
  QTRACE();
  takeStates(d);
  const uint32_t color = packColor(d);
  // Texels that land exactly on pixels sample the same with nearest
  // filtering, which a software renderer does much faster.
  const bool exact = isPixelExact(d);
  // Unscaled texels between pixels filter the same through the shader,
  // which a software renderer also runs a row at a time.
  const bool unscaled = exact || isUnscaled(d);
  // Fully opaque texels in the normal mode replace what is below: blending
  // would read the screen for nothing.
  const bool copy = tiles->bOpaque && (color >> 24) == 255 && m_iBlendingMode == 0 && m_iDrawMode == DRAW_COLOR;
  // Texels times white are the texels: the renderer can skip the product.
  const bool replace = color == 0xFFFFFFFFu;
  // Unscaled texels: the quads cover only the drawn texels, which samples
  // the same texels at the same pixels; between pixels, filtering reaches
  // one texel further.
  const bool trim = unscaled && m_bShaderWanted;
  const float margin = exact ? 0.0f : 1.0f;
  for (int i = 0; i < tiles->count; ++i) {
    const float* drawn = &tiles->drawn[static_cast<size_t>(i) * 4];
    // A tile without a drawn texel adds nothing however it is drawn.
    if (m_bShaderWanted && !(drawn[0] < drawn[2] && drawn[1] < drawn[3])) continue;
    const unsigned int texture = tiles->texture(i);
    if (texture != m_iBatchTexture || exact != m_bBatchNearest || unscaled != m_bBatchUnscaled ||
        copy != m_bBatchCopy || replace != m_bBatchReplace) {
      flush();
      m_iBatchTexture = texture;
      m_bBatchNearest = exact;
      m_bBatchUnscaled = unscaled;
      m_bBatchCopy = copy;
      m_bBatchReplace = replace;
    }
    const float* x = &tiles->x[static_cast<size_t>(i) * 4];
    const float* y = &tiles->y[static_cast<size_t>(i) * 4];
    const float* u = &tiles->u[static_cast<size_t>(i) * 4];
    const float* v = &tiles->v[static_cast<size_t>(i) * 4];
    float px[4] = {x[0], x[1], x[2], x[3]};
    float py[4] = {y[0], y[1], y[2], y[3]};
    float pu[4] = {u[0], u[1], u[2], u[3]};
    float pv[4] = {v[0], v[1], v[2], v[3]};
    if (trim) {
      // Corners top-left, top-right, bottom-right, bottom-left; a flipped
      // tile runs its edges the other way.
      const float left = std::min(x[0], x[1]), right = std::max(x[0], x[1]);
      const float top = std::min(y[0], y[3]), bottom = std::max(y[0], y[3]);
      const float dl = std::max(left, drawn[0] - margin), dr = std::min(right, drawn[2] + margin);
      const float dt = std::max(top, drawn[1] - margin), db = std::min(bottom, drawn[3] + margin);
      if (dl > left || dr < right || dt > top || db < bottom) {
        auto along = [](float a, float b, float ta, float tb, float at) { return ta + (tb - ta) * (at - a) / (b - a); };
        const float ul = along(x[0], x[1], u[0], u[1], dl), ur = along(x[0], x[1], u[0], u[1], dr);
        const float vt = along(y[0], y[3], v[0], v[3], dt), vb = along(y[0], y[3], v[0], v[3], db);
        const float cx[4] = {dl, dr, dr, dl}, cy[4] = {dt, dt, db, db};
        const float cu[4] = {ul, ur, ur, ul}, cv[4] = {vt, vt, vb, vb};
        std::copy(cx, cx + 4, px);
        std::copy(cy, cy + 4, py);
        std::copy(cu, cu + 4, pu);
        std::copy(cv, cv + 4, pv);
      }
    }
    if (m_pDrawNeed && exact) {
      // Upright: top-left and bottom-right corners span the quad.
      float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
      transformVertex(d, px[0], py[0], x0, y0);
      transformVertex(d, px[2], py[2], x1, y1);
      pushQuad(x0, y0, x1, y1, pu[0], pv[0], pu[2], pv[2], color, m_pDrawNeed);
      continue;
    }
    for (int k = 0; k < 4; ++k) {
      float vx = 0.0f;
      float vy = 0.0f;
      transformVertex(d, px[k], py[k], vx, vy);
      m_batchXY.push_back(vx);
      m_batchXY.push_back(vy);
      m_batchUV.push_back(pu[k]);
      m_batchUV.push_back(pv[k]);
      m_batchColor.push_back(color);
    }
    ++m_iQuadCount;
  }
}

void GLVideoDriver::pushQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                             uint32_t color, const uint8_t* need) {
  auto push = [&](float a, float b, float c, float e) {
    const float ua = u0 + (u1 - u0) * (a - x0) / (x1 - x0), uc = u0 + (u1 - u0) * (c - x0) / (x1 - x0);
    const float vb = v0 + (v1 - v0) * (b - y0) / (y1 - y0), ve = v0 + (v1 - v0) * (e - y0) / (y1 - y0);
    const float xs[4] = {a, c, c, a}, ys[4] = {b, b, e, e}, us[4] = {ua, uc, uc, ua}, vs[4] = {vb, vb, ve, ve};
    for (int k = 0; k < 4; ++k) {
      m_batchXY.push_back(xs[k]);
      m_batchXY.push_back(ys[k]);
      m_batchUV.push_back(us[k]);
      m_batchUV.push_back(vs[k]);
      m_batchColor.push_back(color);
    }
    ++m_iQuadCount;
  };
  if (!need) {
    push(x0, y0, x1, y1);
    return;
  }
  // The plan's cells in logical pixels.
  const float cell = static_cast<float>(kPlanCell);
  const float gx = static_cast<float>(m_planArea.left + m_iViewX), gy = static_cast<float>(m_planArea.top + m_iViewY);
  const int c0 = std::max(0, static_cast<int>(std::floor((x0 - gx) / cell)));
  const int c1 = std::min(m_iPlanCols, static_cast<int>(std::ceil((x1 - gx) / cell)));
  const int r0 = std::max(0, static_cast<int>(std::floor((y0 - gy) / cell)));
  const int r1 = std::min(m_iPlanRows, static_cast<int>(std::ceil((y1 - gy) / cell)));
  if (c0 >= c1 || r0 >= r1) return;
  // Runs of needed cells along a row; rows with the same runs make one quad.
  std::vector<std::pair<int, int>> runs, open;
  int openFrom = r0;
  for (int r = r0; r <= r1; ++r) {
    runs.clear();
    if (r < r1) {
      const uint8_t* row = need + static_cast<size_t>(r) * m_iPlanCols;
      for (int c = c0; c < c1; ++c) {
        if (!row[c]) continue;
        if (!runs.empty() && runs.back().second == c)
          runs.back().second = c + 1;
        else
          runs.emplace_back(c, c + 1);
      }
    }
    if (runs == open) continue;
    for (const auto& run : open)
      push(std::max(x0, gx + cell * static_cast<float>(run.first)),
           std::max(y0, gy + cell * static_cast<float>(openFrom)),
           std::min(x1, gx + cell * static_cast<float>(run.second)), std::min(y1, gy + cell * static_cast<float>(r)));
    open.swap(runs);
    openFrom = r;
  }
}

void GLVideoDriver::drawPoints(const std::vector<float>& points, const SpriteDraw& d) {
  QTRACE();
  const int n = static_cast<int>(points.size() / 2);
  if (n < 3) return;
  takeStates(d);
  flush();
  std::vector<float> xy(static_cast<size_t>(n) * 2);
  std::vector<uint32_t> colors(static_cast<size_t>(n), packColor(d));
  for (int i = 0; i < n; ++i) transformVertex(d, points[i * 2], points[i * 2 + 1], xy[i * 2], xy[i * 2 + 1]);
  useShader(false);
  if (!m_bBlending) {
    glEnable(GL_BLEND);
    m_bBlending = true;
  }
  glDisable(GL_TEXTURE_2D);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  setArrays(xy.data(), nullptr, colors.data(), n);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, n);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnable(GL_TEXTURE_2D);
  ++m_iBatchCount;
}

void GLVideoDriver::flipRows(std::vector<uint8_t>& rgba, int width, int height) {
  QTRACE();
  const size_t row = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> line(row);
  for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
    std::memcpy(line.data(), &rgba[top * row], row);
    std::memcpy(&rgba[top * row], &rgba[bottom * row], row);
    std::memcpy(&rgba[bottom * row], line.data(), row);
  }
}

void GLVideoDriver::flush() {
  QTRACE();
  if (m_batchColor.empty()) return;
  glBindTexture(GL_TEXTURE_2D, m_iBatchTexture);
  // Opaque texels as they are: the copy shader, the states that also put
  // the frame on the window. A stencil test leaves the colour to the shader.
  const bool shader = m_bBatchUnscaled && m_iProgram && m_bShaderWanted && m_iDrawMode == DRAW_COLOR;
  useShader(shader, m_bBatchCopy && m_bBatchReplace);
  // The fixed pipeline always blends and multiplies: opaque texels blended
  // and texels times white are the same pixels, with no states of their
  // own to compile.
  const bool blend = !(m_bBatchCopy && shader);
  if (blend != m_bBlending) {
    m_bBlending = blend;
    if (m_bBlending)
      glEnable(GL_BLEND);
    else
      glDisable(GL_BLEND);
  }
  const GLint filter = m_bBatchNearest ? GL_NEAREST : GL_LINEAR;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  setArrays(m_batchXY.data(), m_batchUV.data(), m_batchColor.data(), static_cast<int>(m_batchColor.size()));
  glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(m_batchColor.size()));
  m_batchXY.clear();
  m_batchUV.clear();
  m_batchColor.clear();
  ++m_iBatchCount;
}

bool GLVideoDriver::readFrame(std::vector<uint8_t>& rgba, int& width, int& height) {
  QTRACE();
  finishWarmUp();
  if (m_bDirect && !m_bTargetSized && g_contextLive) {
    // The back buffer keeps the frame (shown by copies).
    const Rect view = getViewportRect();
    width = m_iWindowWidth;
    height = m_iWindowHeight;
    rgba.resize(static_cast<size_t>(width) * height * 4);
    glReadPixels(view.left, m_iDrawableHeight - view.bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    flipRows(rgba, width, height);
    return true;
  }
  if (m_bDirect) {
    // Without an off-screen target the back buffer is gone after the swap:
    // cut the picture out of the window kept by the capture.
    if (m_windowCapture.empty()) return false;
    const Rect view = getViewportRect();
    width = view.right - view.left;
    height = view.bottom - view.top;
    rgba.resize(static_cast<size_t>(width) * height * 4);
    const size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
      std::memcpy(&rgba[y * row], &m_windowCapture[((static_cast<size_t>(view.top) + y) * m_iModeWidth + view.left) * 4],
                  row);
    return true;
  }
  if (!g_contextLive) return false;
  width = m_iWindowWidth;
  height = m_iWindowHeight;
  rgba.resize(static_cast<size_t>(width) * height * 4);
  g_fb.bindFramebuffer(GL_FRAMEBUFFER, colorTarget());
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  g_fb.bindFramebuffer(GL_FRAMEBUFFER, 0);
  m_iBoundFramebuffer = 0;
  flipRows(rgba, width, height);
  return true;
}

int GLVideoDriver::getLiveTextureCount() { return g_liveTextures; }
int GLVideoDriver::getSpareTextureCount() { return static_cast<int>(g_spares.size()); }

bool GLVideoDriver::readWindow(std::vector<uint8_t>& rgba, int& width, int& height) {
  QTRACE();
  if (m_windowCapture.empty()) return false;
  rgba = m_windowCapture;
  width = m_iModeWidth;
  height = m_iModeHeight;
  return true;
}
