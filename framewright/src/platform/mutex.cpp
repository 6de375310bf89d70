#include "platform/mutex.h"

#include <SDL.h>

#include "core/gameapp.h"
#include "platform/iplatform.h"
#include "qel2/error.h"
#include "qel2/trace.h"

namespace {

IPlatform* applicationPlatform() {
  GameApp* app = GameApp::getInstance();
  return app ? app->getPlatform() : nullptr;
}

Mutex::PlatformSource g_platformSource = applicationPlatform;

IPlatform* currentPlatform() { return g_platformSource ? g_platformSource() : nullptr; }

// Made during static initialisation, before any application object.
Mutex g_globalMutex;

}  // namespace

MutexImpl::~MutexImpl() {}

SDLMutexImpl::SDLMutexImpl() : m_pMutex(SDL_CreateMutex()) {
  QTRACE();
  QASSERT(m_pMutex);
}

SDLMutexImpl::~SDLMutexImpl() {
  if (m_pMutex) SDL_DestroyMutex(m_pMutex);
  m_pMutex = nullptr;
}

int SDLMutexImpl::lock() {
  QTRACE();
  return SDL_mutexP(m_pMutex);
}

int SDLMutexImpl::unlock() {
  QTRACE();
  return SDL_mutexV(m_pMutex);
}

// No trace frame here or in the destructor: the program-wide mutex is made
// and destroyed outside main.
Mutex::Mutex() : m_pImpl(nullptr) {
  if (IPlatform* platform = currentPlatform()) m_pImpl = platform->createMutex();
}

Mutex::~Mutex() {
  delete m_pImpl;
  m_pImpl = nullptr;
}

int Mutex::lock() {
  QTRACE();
  if (!m_pImpl) {
    IPlatform* platform = currentPlatform();
    QASSERT(platform);
    m_pImpl = platform->createMutex();
    QASSERT(m_pImpl);
  }
  return m_pImpl->lock();
}

int Mutex::unlock() {
  QTRACE();
  // Nothing was ever locked: there is nothing to release.
  if (!m_pImpl) return -1;
  return m_pImpl->unlock();
}

void Mutex::setPlatformSource(PlatformSource source) {
  QTRACE();
  g_platformSource = source;
}

Mutex::PlatformSource Mutex::getPlatformSource() {
  QTRACE();
  return g_platformSource;
}

Mutex& Mutex::global() {
  QTRACE();
  return g_globalMutex;
}
