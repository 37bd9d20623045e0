#pragma once

// The audio thread must never allocate or lock: a page fault or a waiting lock inside a block is an audible
// drop-out. A test binary that compiles AllocationCounter.cpp replaces the whole C and C++ allocator (operator
// new and delete in every form, malloc, calloc, realloc, free, aligned_alloc, posix_memalign, memalign) and
// pthread_mutex_lock, so that what one thread does inside a ScopedCount is counted. The replacements are global:
// a plug-in library the test loads calls them too.
//
// The counts are per thread, so a test's own thread (or a host's message thread) never disturbs what the audio
// thread is measured doing.

namespace AllocationCounter
{
struct Counts
{
    long allocations = 0; // every successful allocation, whatever the path
    long bytes = 0;       // the sizes asked for
    long frees = 0;       // every free of a non-null pointer
    long locks = 0;       // every pthread_mutex_lock

    bool anyAllocationOrFree() const noexcept { return allocations != 0 || frees != 0; }
};

/** Counts what the calling thread allocates, frees and locks from construction to destruction. Scopes do not
    nest: the counts start from zero in each. */
class ScopedCount
{
public:
    ScopedCount() noexcept;
    ~ScopedCount();

    /** What this thread has done since the scope began. */
    Counts counts() const noexcept;

    ScopedCount (const ScopedCount&) = delete;
    ScopedCount& operator= (const ScopedCount&) = delete;
};
} // namespace AllocationCounter
