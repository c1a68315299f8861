#pragma once
// Fixed-size block allocator: the node store of every map kind.
#include <cstddef>

/// Hands out blocks of one size from pages of about the system page size, with a
/// free list chained through the first bytes of each free block. New and Dispose are
/// constant time; memory goes back to the system only when the allocator is destroyed,
/// and then all at once (blocks still in use become invalid).
class TAllocator
{
public:
    /// Sizes below a pointer become a pointer's size: the free list lives inside the blocks.
    explicit TAllocator(std::size_t blockSize);
    ~TAllocator();
    TAllocator(const TAllocator &) = delete;
    TAllocator &operator=(const TAllocator &) = delete;

    /// A free block; blocks of a new page are zero-filled.
    void *New();
    /// Puts the block back at the head of the free list.
    void Dispose(void *block);

    std::size_t BlockSize() const { return FBlockSize; }
    std::size_t PageSize() const { return FPageSize; }
    /// Blocks a page holds when its first block starts at the given address.
    std::size_t BlocksPerPage(std::size_t pageAddress) const;
    /// The machine's page size, read once.
    static std::size_t SystemPageSize();

private:
    struct Page;
    void AddPage();

    std::size_t FBlockSize;
    std::size_t FPageSize;
    void *FFree = nullptr;
    Page *FPages = nullptr;
};
