/*
 * Serves small blocks from slabs, one free list and one current slab per size class, and passes
 * other sizes to the heap. A request takes the class's most recently released block first, then
 * cuts from the current slab, and gets a new slab when the rest is too short. One mutex guards the
 * lists and slabs. Blocks carry no header, so release finds the class from the size alone, which
 * must match the one given to allocate.
 */
#include "anim/controllerpool.h"

#include <cstdlib>
#include <mutex>
#include <new>

namespace ControllerPool {

namespace {

constexpr size_t kGrain = 16;
constexpr size_t kClasses = kLargest / kGrain;
constexpr size_t kSlab = 64 * 1024;

struct FreeBlock {
  FreeBlock* next;
};

struct SizeClass {
  FreeBlock* free = nullptr;
  char* next = nullptr;
  char* end = nullptr;
};

// Never destroyed: controllers may be dropped by other static destructors.
struct Pools {
  std::mutex lock;
  SizeClass classes[kClasses];
};

Pools& pools() {
  static Pools* instance = new Pools();
  return *instance;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

}  // namespace

bool isPooled() { return kPooled; }

void* allocate(size_t size) {
  if (!kPooled || size == 0 || size > kLargest) return ::operator new(size);
  // Sizes 1 to 16 give index 0; 40 gives index 2 and a block of 48 bytes; 256 gives 15, the last
  // class.
  const size_t index = (size - 1) / kGrain;
  const size_t rounded = (index + 1) * kGrain;
  Pools& p = pools();
  std::lock_guard<std::mutex> guard(p.lock);
  SizeClass& c = p.classes[index];
  if (c.free) {
    FreeBlock* block = c.free;
    c.free = block->next;
    return block;
  }
  if (c.next == nullptr || static_cast<size_t>(c.end - c.next) < rounded) {
    // Slabs stay for the program's life; their blocks are reused.
    char* slab = static_cast<char*>(std::aligned_alloc(64, kSlab));
    if (!slab) throw std::bad_alloc();
    c.next = slab;
    c.end = slab + kSlab;
  }
  void* block = c.next;
  c.next += rounded;
  return block;
}

void release(void* block, size_t size) {
  if (!block) return;
  if (!kPooled || size == 0 || size > kLargest) {
    ::operator delete(block);
    return;
  }
  const size_t index = (size - 1) / kGrain;
  Pools& p = pools();
  std::lock_guard<std::mutex> guard(p.lock);
  // The link overwrites the block's first bytes, so the object in it must already be destroyed.
  FreeBlock* f = static_cast<FreeBlock*>(block);
  f->next = p.classes[index].free;
  p.classes[index].free = f;
}

}  // namespace ControllerPool
