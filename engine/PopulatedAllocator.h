#pragma once

#include <cstddef>
#include <new>
#if defined(__linux__)
#include <sys/mman.h>
#endif

// An allocator for the large, short-lived buffers of a run. On Linux a large
// block is mapped with its pages populated in one call: touching fresh pages one
// by one costs a page fault each, and on virtual machines a fault can cost tens
// of microseconds, more than the walk spends filling the buffer. Small blocks and
// other systems use the ordinary heap.
template <typename T> struct PopulatedAllocator {
    using value_type = T;
    static constexpr std::size_t kMappedBytes = std::size_t{1} << 18;

    PopulatedAllocator() = default;
    template <typename U> PopulatedAllocator(const PopulatedAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
#if defined(__linux__)
        if (bytes >= kMappedBytes) {
            void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
            if (p == MAP_FAILED)
                throw std::bad_alloc();
            return static_cast<T*>(p);
        }
#endif
        return static_cast<T*>(::operator new(bytes));
    }

    void deallocate(T* p, std::size_t n) noexcept {
        const std::size_t bytes = n * sizeof(T);
#if defined(__linux__)
        if (bytes >= kMappedBytes) {
            munmap(p, bytes);
            return;
        }
#endif
        ::operator delete(p);
    }

    template <typename U> bool operator==(const PopulatedAllocator<U>&) const noexcept {
        return true;
    }
};
