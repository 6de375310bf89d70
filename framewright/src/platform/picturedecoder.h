// Pictures decoded ahead of their loads on worker threads. The loading
// thread queues files by their resolved names; a load then takes the decoded
// pixels, waiting while a worker is on them and decoding them itself when no
// worker has started. SDL_image decodes each file on its own: the workers
// share its set-up, done once by IMG_Init on the queuing thread before they
// start, and read SDL's video state as they make surfaces, so the queue is
// cleared before SDL_image or SDL's video shuts down.
#pragma once

#include <SDL.h>

#include <string>

#include "qel2/refcount.h"
#include "qel2/resource.h"

// Decodes a picture file's bytes (TGA only when named so: it has no
// signature); null with SDL's error when it cannot.
SDL_Surface* decodePicture(const void* bytes, int size, bool tga);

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
// when it was not queued or did not decode.
SDL_Surface* take(const std::string& name);
// Pictures queued and not yet taken.
int pending();
// Workers waiting for a picture to decode.
int idleWorkers();
// Drops what was not taken and stops the workers.
void clear();

}  // namespace PictureDecoder
