#include "Platform/Rtl/Heap.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void KeepFreedHeap()
{
#if defined(__GLIBC__)
    // Blocks below the mapping limit come from the heap and go back to it; the heap's top is
    // given back to the system only when more than the trim limit lies free there.
    constexpr int MapLimit = 32 * 1024 * 1024;
    constexpr int TrimLimit = 64 * 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, MapLimit);
    mallopt(M_TRIM_THRESHOLD, TrimLimit);
#endif
}
