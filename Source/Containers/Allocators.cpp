/*
 * Cuts calloc'd pages into equal blocks and chains them into one free list shared by all pages.
 * New takes the head of that list, adding a page when it is empty, and Dispose pushes a block
 * back, so the block disposed last is handed out next. Pages hang on a list of their own, which
 * the destructor walks to free them.
 */
#include "Containers/Allocators.h"

#include <cstdlib>
#include <new>
#include <unistd.h>

struct TAllocator::Page
{
    Page *Next;
    std::size_t Blocks;
    // the blocks follow the header
};

std::size_t TAllocator::SystemPageSize()
{
    static const std::size_t size = [] {
        const long s = sysconf(_SC_PAGESIZE);
        return s > 0 ? static_cast<std::size_t>(s) : std::size_t(4096);
    }();
    return size;
}

TAllocator::TAllocator(std::size_t blockSize)
    : FBlockSize(blockSize < sizeof(void *) ? sizeof(void *) : blockSize)
{
    // Rounded down to whole blocks: a 4096-byte system page and 48-byte blocks give 85 blocks,
    // 4080 bytes.
    const std::size_t perPage = SystemPageSize() / FBlockSize;
    FPageSize = FBlockSize * (perPage > 0 ? perPage : 1);
}

TAllocator::~TAllocator()
{
    while (FPages) {
        Page *next = FPages->Next;
        std::free(FPages);
        FPages = next;
    }
}

std::size_t TAllocator::BlocksPerPage(std::size_t pageAddress) const
{
    // The first block is moved up to the next multiple of the block size, which
    // costs one block whenever the page itself does not start on such a multiple.
    const std::size_t blocks = FPageSize / FBlockSize;
    return pageAddress % FBlockSize == 0 ? blocks : blocks - 1;
}

void TAllocator::AddPage()
{
    auto *page = static_cast<Page *>(std::calloc(1, sizeof(Page) + FPageSize));
    if (!page)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::size_t>(page + 1);
    // For 48-byte blocks and a start of 4112, the remainder is 32 and the offset 16, so the first
    // block lies at 4128.
    const std::size_t offset = (FBlockSize - start % FBlockSize) % FBlockSize;
    page->Blocks = BlocksPerPage(start);
    page->Next = FPages;
    FPages = page;

    char *first = reinterpret_cast<char *>(page + 1) + offset;
    for (std::size_t i = 0; i + 1 < page->Blocks; ++i)
        *reinterpret_cast<void **>(first + i * FBlockSize) = first + (i + 1) * FBlockSize;
    *reinterpret_cast<void **>(first + (page->Blocks - 1) * FBlockSize) = FFree;
    FFree = first;
}

void *TAllocator::New()
{
    if (!FFree)
        AddPage();
    void *block = FFree;
    // The link must be read before it is cleared.
    FFree = *static_cast<void **>(block);
    *static_cast<void **>(block) = nullptr;
    return block;
}

void TAllocator::Dispose(void *block)
{
    if (!block)
        return;
    *static_cast<void **>(block) = FFree;
    FFree = block;
}
