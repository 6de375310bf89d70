// The first window's drawing states compiled ahead: black frames drawn by a
// worker thread in the window's own context, while start-up goes on.
#include <SDL.h>

#include "graphics/sprite.h"
#include "platform/glcontextloan.h"
#include "platform/glvideodriver.h"
#include "platform/sdlimage.h"
#include "qel2/trace.h"

namespace {

// Only the process's first window: later ones open with nothing to overlap.
bool s_bWarmedUpOnce = false;
// On the worker, which draws with the driver's own calls.
thread_local bool t_bWarmingUp = false;

// A black picture, with or without an alpha channel (opaque either way).
Qel::SmartPtr<Sprite> blackSprite(bool alpha) {
  const int side = 3;
  SDL_Surface* pixels = alpha ? SDL_CreateRGBSurface(SDL_SWSURFACE, side, side, 32, 0x000000FF, 0x0000FF00,
                                                     0x00FF0000, 0xFF000000)
                              : SDL_CreateRGBSurface(SDL_SWSURFACE, side, side, 24, 0x000000FF, 0x0000FF00,
                                                     0x00FF0000, 0);
  if (!pixels) return Qel::SmartPtr<Sprite>();
  SDL_FillRect(pixels, nullptr, alpha ? 0xFF000000u : 0u);
  return Qel::SmartPtr<Sprite>(new Sprite(Qel::SmartPtr<Image>(new SDLImage(pixels)), 0, 0, 0));
}

}  // namespace

void GLVideoDriver::startWarmUp() {
  QTRACE();
  if (s_bWarmedUpOnce || m_pWarmUp || !m_iProgram) return;
  s_bWarmedUpOnce = true;
  // What the logos, the loading screen and the title draw with: opaque
  // pictures copied, pictures with alpha blended, and the frame shown on
  // the window, twice (the renderer compiles the second frame's blended
  // draws again). The second frame copies the opaque picture as one large
  // batch too, as a full-window picture cut to the frame's cells is: the
  // renderer fetches the vertices of large batches by code compiled apart
  // from small ones'. The pictures' textures are made here; the worker
  // only draws.
  for (const bool alpha : {false, true}) {
    Qel::SmartPtr<Sprite> sprite = blackSprite(alpha);
    if (!sprite) return;
    prepareImage(sprite->getImage().get());
    m_warmUpSprites.push_back(sprite);
  }
  m_pWarmUp = std::make_unique<GLContextLoan>();
  const bool lent = m_pWarmUp->lend([this] {
    t_bWarmingUp = true;
    for (int frame = 0; frame < 2; ++frame) {
      if (!beginScene()) return;
      clear(Color(0, 0, 0, 255));
      const int copies = frame == 1 ? kLargeBatchQuads : 1;
      for (int i = 0; i < copies; ++i) drawSprite(m_warmUpSprites[0].get());
      drawSprite(m_warmUpSprites[1].get());
      // Drawn black on a black window.
      endScene();
    }
  });
  if (!lent) finishWarmUp();
}

void GLVideoDriver::finishWarmUp() {
  if (!m_pWarmUp || t_bWarmingUp) return;
  QTRACE();
  m_pWarmUp->takeBack();
  if (m_pWarmUp->workDone()) log("D: Drawing states compiled ahead\n");
  m_pWarmUp.reset();
  m_warmUpSprites.clear();
  // The first real frame draws everything.
  repaint();
}
