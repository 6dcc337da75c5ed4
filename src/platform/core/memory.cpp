#include "platform/core/memory.h"

#include <atomic>
#include <new>

namespace platform {

namespace {

class HeapAllocator final : public Allocator {
public:
    void* allocate(std::size_t bytes) override { return ::operator new(bytes, std::nothrow); }
    void release(void* block) override { ::operator delete(block); }
};

HeapAllocator heap;
std::atomic<Allocator*> installed{&heap};

} // namespace

void InstallAllocator(Allocator* allocator) { installed.store(allocator ? allocator : &heap); }

void* Allocate(std::size_t bytes) { return installed.load()->allocate(bytes); }

void Release(void* block)
{
    if (block != nullptr)
        installed.load()->release(block);
}

} // namespace platform
