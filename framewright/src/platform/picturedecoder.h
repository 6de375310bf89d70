// Pictures decoded ahead of their loads on worker threads. The loading
// thread queues files by their resolved names; a load then takes the decoded
// pixels, waiting while a worker is on them and decoding them itself when no
// worker has started. SDL_image decodes each file on its own: the workers
// share its set-up, done once by IMG_Init on the queuing thread before they
// start, and read SDL's video state as they make surfaces, so the queue is
// cleared before SDL_image or SDL's video shuts down.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "graphics/rect.h"
#include "qel2/refcount.h"
#include "qel2/resource.h"

// Decodes a picture file's bytes (TGA only when named so: it has no
// signature); null with SDL's error when it cannot.
SDL_Surface* decodePicture(const void* bytes, int size, bool tga);

class AlphaBlocks;

// Texels as a texture takes them from a tile of RGB or RGBA pixels (see
// canPrepareTexels): BGRA bytes, w * 4 a row, colours multiplied by their
// alpha (255 without alpha). Returns the part (pixels' coordinates) that
// holds texels with alpha, empty at (sx, sy) when none; the whole tile
// without alpha.
Rect toTextureTexels(const SDL_Surface* pixels, int sx, int sy, int w, int h, bool alpha, uint8_t* to);
// RGB or RGBA bytes without a colour key: what toTextureTexels reads.
bool canPrepareTexels(const SDL_Surface* pixels, bool alpha);

// A decoded picture's texels made ready for its texture on the worker that
// decoded it, so the thread that uploads only copies them.
struct PreparedTexels {
  // The surface they were made from, as decoded.
  const SDL_Surface* pixels = nullptr;
  bool alpha = false;
  // pixels->w * pixels->h * 4 bytes (see toTextureTexels).
  std::unique_ptr<uint8_t[]> bgra;
  // The texels with alpha, as toTextureTexels returns them for the whole.
  Rect drawn;
  std::shared_ptr<const AlphaBlocks> blocks;
};

namespace PictureDecoder {

// Starts the workers when none run. A thread made while another loads a
// library waits for it (the loader's lock), so the program makes them before
// it loads the OpenGL driver on a worker (see glpreload.h).
void start();
// Queues a file for the workers (started on first use); a name already
// queued is left as it is. The file is held until its picture is taken or
// dropped.
void queue(const std::string& name, Qel::SmartPtr<Qel::Resource> file, bool tga);
// The decoded picture queued under the name, which leaves the queue: null
// when it was not queued or did not decode. A worker's picture of RGB or
// RGBA bytes comes with its texels prepared.
SDL_Surface* take(const std::string& name, std::unique_ptr<PreparedTexels>* prepared = nullptr);
// Pictures queued and not yet taken.
int pending();
// Whether a worker has finished the picture queued under the name.
bool decoded(const std::string& name);
// Workers waiting for a picture to decode.
int idleWorkers();
// Drops what was not taken and stops the workers.
void clear();

}  // namespace PictureDecoder
