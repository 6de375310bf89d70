#ifndef FRAMEWRIGHT_PLATFORM_GLPRELOAD_H
#define FRAMEWRIGHT_PLATFORM_GLPRELOAD_H

// The OpenGL driver (with a software renderer, its compiler) takes long to
// load. startGLPreload loads it on a worker thread, through a connection of
// its own to the X display, while start-up goes on; the window's own GL
// then finds it loaded. Without a display or libGL nothing happens.
void startGLPreload();
// Waits for the worker; before the window's GL is set up.
void finishGLPreload();
// Closes the worker's connection: after the window's context holds the
// driver, or when no window comes.
void releaseGLPreload();

#endif
