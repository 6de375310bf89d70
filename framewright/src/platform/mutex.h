// A lock that keeps engine code independent of the thread library. A Mutex
// may be made before the application and its platform exist (a global, say);
// it then gets its platform lock at the first lock.
#pragma once

struct SDL_mutex;
class IPlatform;

class MutexImpl {
 public:
  virtual ~MutexImpl();
  // 0 on success, -1 on failure.
  virtual int lock() = 0;
  virtual int unlock() = 0;
};

class SDLMutexImpl : public MutexImpl {
 public:
  // Raises AssertFailException when SDL cannot make the mutex.
  SDLMutexImpl();
  ~SDLMutexImpl() override;
  int lock() override;
  int unlock() override;

 private:
  SDL_mutex* m_pMutex;
};

class Mutex {
 public:
  // Takes the platform's lock at once when the platform exists.
  Mutex();
  virtual ~Mutex();
  // Makes the lock first when there is none yet; the platform must exist.
  virtual int lock();
  // -1 when no lock was ever made.
  virtual int unlock();

  // Where a Mutex finds the platform that makes its lock; the application
  // object's platform unless replaced (tests). Null while there is none.
  using PlatformSource = IPlatform* (*)();
  static void setPlatformSource(PlatformSource source);
  static PlatformSource getPlatformSource();

  // The program-wide mutex.
  static Mutex& global();

  bool hasImpl() const { return m_pImpl != nullptr; }

 private:
  MutexImpl* m_pImpl;
};
