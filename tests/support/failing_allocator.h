// An allocator that fails one chosen allocation (counting from 0) and counts what is still held.
#pragma once

#include "platform/core/installed.h"
#include "platform/core/memory.h"

#include <cstddef>
#include <new>

class FailingAllocator final : public platform::Allocator {
public:
    explicit FailingAllocator(int failAt = -1) : failAt_(failAt) {}

    void* allocate(std::size_t bytes) override
    {
        if (calls_++ == failAt_)
            return nullptr;
        ++held_;
        return ::operator new(bytes, std::nothrow);
    }
    void release(void* block) override
    {
        --held_;
        ::operator delete(block);
    }

    int calls() const { return calls_; }
    int held() const { return held_; }

private:
    int failAt_;
    int calls_ = 0;
    int held_ = 0;
};

// Installs an allocator for one scope.
using AllocatorScope = platform::Installed<platform::Allocator, platform::InstallAllocator>;
