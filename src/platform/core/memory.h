// Heap blocks for the receiver's tables and capture buffers, through an allocator that tests
// can replace to make any chosen allocation fail.
#pragma once

#include <cstddef>

namespace platform {

class Allocator {
public:
    virtual ~Allocator() = default;
    // nullptr when the memory cannot be had.
    virtual void* allocate(std::size_t bytes) = 0;
    virtual void release(void* block) = 0;
};

// The allocator in use: the C++ heap unless another has been installed; nullptr brings the heap
// back. Installing is done while no other thread allocates.
void InstallAllocator(Allocator* allocator);

void* Allocate(std::size_t bytes);
void Release(void* block); // harmless for nullptr

} // namespace platform
