#include "Platform/Rtl/Heap.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <memory>
#include <vector>

// A read of a long list: many small objects and one large block of pointers to them.
TEST(KeepFreedHeap, ALongListFreedStaysWithTheProcess)
{
    KeepFreedHeap();
    constexpr std::size_t Objects = 100000;
    const struct mallinfo2 before = mallinfo2();
    std::size_t used = 0;
    {
        std::vector<std::unique_ptr<char[]>> objects(Objects); // 800 KB
        for (auto &object : objects)
            object = std::make_unique<char[]>(200);
        const struct mallinfo2 read = mallinfo2();
        EXPECT_EQ(read.hblks, before.hblks) << "the large block was mapped on its own";
        used = read.arena;
    }
    EXPECT_EQ(mallinfo2().arena, used) << "the freed memory went back to the system";
}
