// Storage for sprite controllers. Thousands of them are made and dropped
// while a screen plays, and a frame walks them all: kept in slabs by size,
// the ones made together lie together, with no allocator header between
// them, so a frame's walk touches fewer cache lines.
#pragma once

#include <cstddef>

namespace ControllerPool {

// Blocks up to this size come from the slabs; larger ones from the heap.
constexpr size_t kLargest = 256;

// False where the heap serves every block (address-sanitizer builds keep
// their checks on controllers).
bool isPooled();

void* allocate(size_t size);
// size: the size given to allocate for this block.
void release(void* block, size_t size);

}  // namespace ControllerPool
