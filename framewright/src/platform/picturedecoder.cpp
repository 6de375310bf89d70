#include "platform/picturedecoder.h"

#include <SDL_image.h>
#include <SDL_thread.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

SDL_Surface* decodePicture(const void* bytes, int size, bool tga) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes, size);
  if (!rw) return nullptr;
  return tga ? IMG_LoadTyped_RW(rw, 1, const_cast<char*>("TGA")) : IMG_Load_RW(rw, 1);
}

namespace PictureDecoder {

namespace {

struct Job {
  // Touched by the queuing thread alone: its count is not atomic.
  Qel::SmartPtr<Qel::Resource> file;
  const void* bytes = nullptr;
  int size = 0;
  bool tga = false;
  enum State { QUEUED, DECODING, DONE } state = QUEUED;
  SDL_Surface* decoded = nullptr;
};

struct Decoder {
  std::mutex mutex;
  std::condition_variable changed;
  std::map<std::string, std::unique_ptr<Job>> jobs;
  std::deque<Job*> waiting;
  std::vector<SDL_Thread*> workers;
  int idle = 0;
  bool stopping = false;
};

void holdForFork();
void releaseAfterFork();
void restartInChild();

// Never destroyed: workers left running at exit wait on it.
Decoder& decoder() {
  static Decoder* d = [] {
    pthread_atfork(holdForFork, releaseAfterFork, restartInChild);
    return new Decoder();
  }();
  return *d;
}

// A fork copies the queue but none of the workers: the queue is held still
// across it, and in the child every picture not decoded yet (one a worker
// was on included) is left for its load to decode in place, and the
// workers' handles, which name threads of the parent, are forgotten. So is
// the condition they waited on: it still counts them as waiting, and a
// notice in the child would wait for them for good.
void holdForFork() { decoder().mutex.lock(); }

void releaseAfterFork() { decoder().mutex.unlock(); }

void restartInChild() {
  Decoder& d = decoder();
  new (&d.changed) std::condition_variable();
  d.workers.clear();
  d.idle = 0;
  d.waiting.clear();
  for (auto& [name, job] : d.jobs) {
    if (job->state == Job::DONE) continue;
    job->state = Job::QUEUED;
    d.waiting.push_back(job.get());
  }
  d.mutex.unlock();
}

int work(void*) {
  Decoder& d = decoder();
  std::unique_lock<std::mutex> lock(d.mutex);
  for (;;) {
    ++d.idle;
    d.changed.wait(lock, [&] { return d.stopping || !d.waiting.empty(); });
    --d.idle;
    if (d.stopping) return 0;
    Job* job = d.waiting.front();
    d.waiting.pop_front();
    job->state = Job::DECODING;
    lock.unlock();
    SDL_Surface* decoded = decodePicture(job->bytes, job->size, job->tga);
    lock.lock();
    job->decoded = decoded;
    job->state = Job::DONE;
    d.changed.notify_all();
  }
}

// One worker fewer than the processors, so the loading thread keeps one;
// at least one, and a few at most.
int workerCount() {
  const int processors = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(processors - 1, 1, 3);
}

}  // namespace

void start() {
  Decoder& d = decoder();
  if (!d.workers.empty()) return;
  // Sets up the decoders here, before any worker reads that set-up.
  IMG_Init(IMG_INIT_JPG | IMG_INIT_PNG);
  d.stopping = false;
  // The workers take no signal sent to the process (they may start before
  // the program blocks those it waits for), only those of their own faults.
  sigset_t quiet, old;
  sigfillset(&quiet);
  for (const int fault : {SIGSEGV, SIGBUS, SIGILL, SIGFPE}) sigdelset(&quiet, fault);
  pthread_sigmask(SIG_SETMASK, &quiet, &old);
  for (int i = workerCount(); i > 0; --i)
    if (SDL_Thread* thread = SDL_CreateThread(work, nullptr)) d.workers.push_back(thread);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

void queue(const std::string& name, Qel::SmartPtr<Qel::Resource> file, bool tga) {
  Decoder& d = decoder();
  start();
  auto job = std::make_unique<Job>();
  job->bytes = file->getData();
  job->size = file->getSize();
  job->tga = tga;
  job->file = file;
  std::lock_guard<std::mutex> lock(d.mutex);
  if (d.jobs.count(name)) return;
  d.waiting.push_back(job.get());
  d.jobs.emplace(name, std::move(job));
  d.changed.notify_one();
}

SDL_Surface* take(const std::string& name) {
  Decoder& d = decoder();
  std::unique_lock<std::mutex> lock(d.mutex);
  const auto found = d.jobs.find(name);
  if (found == d.jobs.end()) return nullptr;
  std::unique_ptr<Job> job = std::move(found->second);
  d.jobs.erase(found);
  if (job->state == Job::QUEUED) {
    // No worker has it: decoding here is sooner than waiting for one.
    d.waiting.erase(std::find(d.waiting.begin(), d.waiting.end(), job.get()));
    lock.unlock();
    return decodePicture(job->bytes, job->size, job->tga);
  }
  d.changed.wait(lock, [&] { return job->state == Job::DONE; });
  return job->decoded;
}

int pending() {
  Decoder& d = decoder();
  std::lock_guard<std::mutex> lock(d.mutex);
  return static_cast<int>(d.jobs.size());
}

int idleWorkers() {
  Decoder& d = decoder();
  std::lock_guard<std::mutex> lock(d.mutex);
  return d.idle;
}

void clear() {
  Decoder& d = decoder();
  {
    std::lock_guard<std::mutex> lock(d.mutex);
    d.stopping = true;
    d.changed.notify_all();
  }
  // A worker finishes the picture it is on before it stops.
  for (SDL_Thread* thread : d.workers) SDL_WaitThread(thread, nullptr);
  d.workers.clear();
  d.waiting.clear();
  for (auto& [name, job] : d.jobs)
    if (job->decoded) SDL_FreeSurface(job->decoded);
  d.jobs.clear();
  d.stopping = false;
}

}  // namespace PictureDecoder
