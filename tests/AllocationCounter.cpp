// Replaces the allocator and the mutex lock for the whole test binary (see AllocationCounter.h). Every path ends
// in glibc's own allocator, so memory from any path may be released by any other, and a path that glibc or
// libstdc++ takes internally (operator new through malloc, strdup through malloc) is counted exactly once.
#include "AllocationCounter.h"

#include <dlfcn.h>
#include <malloc.h>
#include <pthread.h>

#include <cerrno>
#include <cstdlib>
#include <new>

// Replacements below forward to these glibc entry points, not to the public names they replace,
// because a replacement malloc calling malloc would call itself.
extern "C"
{
void* __libc_malloc (std::size_t size);
void* __libc_calloc (std::size_t count, std::size_t size);
void* __libc_realloc (void* pointer, std::size_t size);
void* __libc_memalign (std::size_t alignment, std::size_t size);
void __libc_free (void* pointer);
}

namespace
{
// Constant-initialised thread-locals: reading them from inside malloc never runs an initialiser or allocates.
thread_local bool counting = false;
// Each thread has its own copy. A ScopedCount resets it and counts() reads it, so a thread outside
// any scope never changes another thread's numbers.
thread_local AllocationCounter::Counts threadCounts;

// Adds to the counts only for a non-null result on a thread inside a scope. It records the size
// asked for, not what glibc rounds it to. It returns the pointer unchanged so each allocator stays
// one expression; calloc (3, 8), for example, adds one allocation and 24 bytes.
void* counted (void* allocated, std::size_t size) noexcept
{
    if (allocated != nullptr && counting)
    {
        ++threadCounts.allocations;
        threadCounts.bytes += (long) size;
    }
    return allocated;
}

// n & (n - 1) clears the lowest set bit, so it is zero only when exactly one bit is set: 64 & 63
// is 0, while 48 & 47 is 32. Zero is ruled out separately because 0 & anything is also 0.
bool isPowerOfTwo (std::size_t n) noexcept { return n != 0 && (n & (n - 1)) == 0; }
} // namespace

namespace AllocationCounter
{
// Counts are cleared before counting is switched on, so a scope starts from zero. An inner scope
// would therefore clear the outer one's counts, and its destructor would stop counting for both.
ScopedCount::ScopedCount() noexcept
{
    threadCounts = {};
    counting = true;
}

// Only switches counting off; the thread's counts keep their values until the next ScopedCount on
// this thread clears them.
ScopedCount::~ScopedCount() { counting = false; }

Counts ScopedCount::counts() const noexcept { return threadCounts; }
} // namespace AllocationCounter

//==============================================================================
extern "C" void* malloc (std::size_t size) noexcept { return counted (__libc_malloc (size), size); }

extern "C" void* calloc (std::size_t count, std::size_t size) noexcept
{
    return counted (__libc_calloc (count, size), count * size);
}

// Each successful realloc is one allocation of the new size, whether the block grew in place or
// not. realloc (nullptr, n) counts like malloc (n).
extern "C" void* realloc (void* pointer, std::size_t size) noexcept
{
    return counted (__libc_realloc (pointer, size), size);
}

extern "C" void* memalign (std::size_t alignment, std::size_t size) noexcept
{
    return counted (__libc_memalign (alignment, size), size);
}

// Goes through memalign so the allocation is counted there, exactly once.
extern "C" void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept { return memalign (alignment, size); }

// Bad alignments are refused before anything is allocated. For example, 64 passes, but 4 fails the
// multiple-of-pointer-size rule on a system with 8-byte pointers. *result is left untouched on
// either failure, and the allocation itself is counted inside memalign.
extern "C" int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
{
    if (! isPowerOfTwo (alignment) || alignment % sizeof (void*) != 0)
        return EINVAL;

    auto* allocated = memalign (alignment, size);
    if (allocated == nullptr)
        return ENOMEM;

    *result = allocated;
    return 0;
}

// A null free is not counted, so deleting a null pointer never shows up. Any non-null free on a
// counting thread is counted, whichever thread allocated the block.
extern "C" void free (void* pointer) noexcept
{
    if (pointer != nullptr && counting)
        ++threadCounts.frees;
    __libc_free (pointer);
}

// This definition hides the real one, so dlsym (RTLD_NEXT) looks up the next definition after this
// library. The static resolves it on the first call only. Every lock is counted, whether or not it
// has to wait.
extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex) noexcept
{
    using LockFunction = int (*) (pthread_mutex_t*);
    static auto realLock = reinterpret_cast<LockFunction> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
    if (counting)
        ++threadCounts.locks;
    return realLock (mutex);
}

//==============================================================================
namespace
{
// A zero size becomes 1 so that new of zero bytes still returns a distinct non-null pointer.
// Failure throws bad_alloc instead of returning null. Going through the replaced malloc counts the
// allocation exactly once.
void* allocateOrThrow (std::size_t size)
{
    if (auto* allocated = malloc (size == 0 ? 1 : size))
        return allocated;
    throw std::bad_alloc();
}

// The align_val_t is passed to memalign as its plain numeric alignment. The nothrow aligned forms
// return this result directly, null included.
void* allocateAligned (std::size_t size, std::align_val_t alignment) noexcept
{
    return memalign ((std::size_t) alignment, size == 0 ? 1 : size);
}

void* allocateAlignedOrThrow (std::size_t size, std::align_val_t alignment)
{
    if (auto* allocated = allocateAligned (size, alignment))
        return allocated;
    throw std::bad_alloc();
}
} // namespace

// Each form of new ends in the counted malloc or memalign, so no C++ allocation escapes the
// counts.
void* operator new (std::size_t size) { return allocateOrThrow (size); }
void* operator new[] (std::size_t size) { return allocateOrThrow (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return malloc (size == 0 ? 1 : size); }
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAlignedOrThrow (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAlignedOrThrow (size, alignment); }
void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateAligned (size, alignment);
}
void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateAligned (size, alignment);
}

// Every form of delete ends in free, whatever size or alignment it is given, because every path
// allocated from glibc. Each non-null delete therefore counts one free.
void operator delete (void* p) noexcept { free (p); }
void operator delete[] (void* p) noexcept { free (p); }
void operator delete (void* p, std::size_t) noexcept { free (p); }
void operator delete[] (void* p, std::size_t) noexcept { free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { free (p); }
void operator delete (void* p, std::align_val_t) noexcept { free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { free (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { free (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { free (p); }
