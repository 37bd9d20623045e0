// The real-time tests are only as good as their counter: a path it misses lets an allocating audio thread pass.
#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <thread>

namespace
{
/** Keeps the optimiser from removing an allocation whose result is never used. */
void escape (void* p) { asm volatile ("" : : "g"(p) : "memory"); }

// alignas (64) is above the 16-byte default new alignment on x86-64, so new CacheLine takes the
// align_val_t forms of operator new.
struct alignas (64) CacheLine
{
    float samples[16];
};

struct AllocationPath
{
    const char* name;
    void (*allocateAndRelease)();
};

// Each entry allocates once and frees once through one path. The test expects exactly one of each,
// so a path counted twice, such as operator new counted once and again in its malloc, fails as
// surely as a path not counted at all.
const AllocationPath everyPath[] = {
    { "new", [] { auto* p = new int (1); escape (p); delete p; } },
    { "new[]", [] { auto* p = new int[6]; escape (p); delete[] p; } },
    { "nothrow new", [] { auto* p = new (std::nothrow) int (1); escape (p); delete p; } },
    { "nothrow new[]", [] { auto* p = new (std::nothrow) int[6]; escape (p); delete[] p; } },
    { "aligned new", [] { auto* p = new CacheLine; escape (p); delete p; } },
    { "aligned new[]", [] { auto* p = new CacheLine[2]; escape (p); delete[] p; } },
    { "aligned nothrow new", [] { auto* p = new (std::nothrow) CacheLine; escape (p); delete p; } },
    { "malloc", [] { auto* p = std::malloc (24); escape (p); std::free (p); } },
    { "calloc", [] { auto* p = std::calloc (3, 8); escape (p); std::free (p); } },
    { "realloc", [] { auto* p = std::realloc (nullptr, 24); escape (p); std::free (p); } },
    { "aligned_alloc", [] { auto* p = std::aligned_alloc (64, 128); escape (p); std::free (p); } },
    { "posix_memalign", [] { void* p = nullptr; ASSERT_EQ (posix_memalign (&p, 64, 24), 0); escape (p); std::free (p); } },
    { "memalign", [] { auto* p = memalign (64, 24); escape (p); std::free (p); } },
};
} // namespace

// A fresh scope for each path, so one path's counts never carry into the next.
TEST (AllocationCounter, CountsEveryAllocationPathAndItsRelease)
{
    for (const auto& path : everyPath)
    {
        AllocationCounter::ScopedCount count;
        path.allocateAndRelease();
        EXPECT_EQ (count.counts().allocations, 1) << path.name;
        EXPECT_EQ (count.counts().frees, 1) << path.name;
        EXPECT_GT (count.counts().bytes, 0) << path.name;
    }
}

// std::mutex locks through pthread_mutex_lock on glibc, so one lock_guard must give exactly one
// count; unlocking is not counted.
TEST (AllocationCounter, CountsMutexLocks)
{
    std::mutex mutex;
    AllocationCounter::ScopedCount count;
    {
        std::lock_guard<std::mutex> lock (mutex);
    }
    EXPECT_EQ (count.counts().locks, 1);
}

// The other thread allocates only once stage is 1, which is set inside this thread's scope. This
// thread reads the counts only after stage is 2, so the malloc and free certainly happened while
// the scope was open. Both sides busy-wait on an atomic, so the counting thread itself neither
// locks nor allocates while it waits.
TEST (AllocationCounter, CountsOnlyTheCountingThread)
{
    std::atomic<int> stage { 0 };
    std::thread other ([&stage]
    {
        while (stage.load() == 0) {}
        auto* p = std::malloc (24);
        escape (p);
        std::free (p);
        stage = 2;
    });

    {
        AllocationCounter::ScopedCount count;
        stage = 1;
        while (stage.load() != 2) {}
        EXPECT_FALSE (count.counts().anyAllocationOrFree());
    }
    other.join();
}
