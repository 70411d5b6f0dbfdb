#include "engine/core/Allocator.h"

#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace wp {

void Allocator::Configure()
{
    static std::once_flag once;
    std::call_once(once, [] {
#if defined(__GLIBC__)
        // Setting the threshold also turns off its automatic raising.
        mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
        mallopt(M_ARENA_MAX, kArenas);
#endif
    });
}

void Allocator::ReturnFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace wp
