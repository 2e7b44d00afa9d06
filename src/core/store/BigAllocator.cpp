#include "core/store/BigAllocator.h"
#include <cstdint>
#include <new>
#include <sys/mman.h>

namespace clb::store {

namespace {

constexpr std::size_t kPage = std::size_t(2) << 20;

std::size_t wholePages(std::size_t bytes)
{
    return (bytes + kPage - 1) / kPage * kPage;
}

} // namespace

void* allocateBig(std::size_t bytes)
{
    const std::size_t size = wholePages(bytes);
    // One page more than needed, so a 2 MB boundary can be chosen inside it;
    // the ends outside the block go back at once.
    char* const raw = static_cast<char*>(
        mmap(nullptr, size + kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    char* const start = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(raw) + kPage - 1) / kPage * kPage);
    if (start > raw)
        munmap(raw, std::size_t(start - raw));
    if (char* const end = start + size; end < raw + size + kPage)
        munmap(end, std::size_t(raw + size + kPage - end));
    // Only advice: without large pages the block is ordinary memory.
    madvise(start, size, MADV_HUGEPAGE);
    return start;
}

void freeBig(void* p, std::size_t bytes) noexcept
{
    if (p)
        munmap(p, wholePages(bytes));
}

} // namespace clb::store
