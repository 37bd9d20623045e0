// The audio thread must never allocate or lock: a page fault or a waiting lock in processBlock is an audible
// drop-out. This binary replaces the global allocator and the mutex lock so that both can be counted while
// processBlock runs.
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>

#include <cstdlib>
#include <new>

namespace
{
thread_local bool counting = false;
thread_local int allocations = 0;
thread_local int locks = 0;

void* countedAllocation (std::size_t size)
{
    if (counting)
        ++allocations;
    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

/** Counts only inside its scope, so that the test's own parameter changes (which notify listeners) do not. */
struct ScopedCount
{
    ScopedCount() { counting = true; }
    ~ScopedCount() { counting = false; }
};
} // namespace

void* operator new (std::size_t size) { return countedAllocation (size); }
void* operator new[] (std::size_t size) { return countedAllocation (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return std::malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return std::malloc (size == 0 ? 1 : size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    using LockFunction = int (*) (pthread_mutex_t*);
    static auto realLock = reinterpret_cast<LockFunction> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
    if (counting)
        ++locks;
    return realLock (mutex);
}

using namespace ProcessorTestSupport;

TEST (RealtimeSafety, ProcessBlockNeitherAllocatesNorLocksThroughEveryStage)
{
    auto processor = makeProcessor();
    processor->prepareToPlay (48000.0, 256);

    HostAudio audio (2, 256);
    int phase = 0;
    const auto runBlocks = [&] (int blocks)
    {
        ScopedCount count;
        for (int b = 0; b < blocks; ++b)
        {
            audio.fillWithSine (0.4f, 330.0, 48000.0, phase);
            process (*processor, audio);
        }
    };
    runBlocks (5);

    const std::vector<std::pair<const char*, float>> everythingOn = {
        { "smButton", 1.0f }, { "sm2Button", 1.0f }, { "reduxKnob", 0.7f }, { "LFKnob", 6.0f },   { "MFKnob", -4.0f },
        { "HFKnob", 9.0f },   { "HFFreqKnob", 8000.0f }, { "drymixKnob", 60.0f }, { "AGButton", 0.0f }, { "outtrimKnob", -3.0f },
    };
    for (const auto& [id, value] : everythingOn)
        setParameter (*processor, id, value);

    allocations = locks = 0;
    runBlocks (4);
    setParameter (*processor, "typeAbutton", 0.0f); // a whole type change with its warm-up
    setParameter (*processor, "typeGbutton", 1.0f);
    runBlocks (12);
    setParameter (*processor, "powerButton", 0.0f);
    runBlocks (2);
    setParameter (*processor, "powerButton", 1.0f);
    runBlocks (2);

    EXPECT_EQ (processor->currentModels[0], &processor->modelBanks[0][47]);
    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (locks, 0);
}
