#ifndef FRAMEWRIGHT_PLATFORM_GLPRELOAD_H
#define FRAMEWRIGHT_PLATFORM_GLPRELOAD_H

// The OpenGL driver (with a software renderer, its compiler) takes long to
// load. startGLPreload loads it on a worker thread, through a connection of
// its own to the X display, while start-up goes on; the window's own GL
// then finds it loaded. The worker then draws once in a context of its own,
// which sets a software renderer's compiler up before the window's first
// draws. Without a display or libGL nothing happens.
void startGLPreload();
// Waits for the driver to be loaded; before the window's GL is set up.
void finishGLPreload();
// Waits for the worker's draw too; true when it drew. Any thread may wait.
bool finishGLPreloadDraw();
// Waits for the worker and closes its connection: after the window's first
// frames are drawn, or when no window comes; not while another thread waits
// in finishGLPreloadDraw.
void releaseGLPreload();

#endif
