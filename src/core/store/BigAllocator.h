#pragma once
#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

// Memory for lists of a million rows. The first touch of every 4 KB page
// costs a fault, and a list of a million rows touches tens of thousands of
// them: that took longer than reading the rows. Blocks of a few megabytes are
// taken straight from the system and asked for in 2 MB pages, one fault each,
// where the system offers them (otherwise they behave as ordinary memory).
//
//   store::BigVector<Row> rows;   // a std::vector in every other respect
//
// For plain values only: the leak checker does not look inside these blocks
// for pointers to other memory.

namespace clb::store {

// Blocks from the system, whole 2 MB pages; free with the same size.
void* allocateBig(std::size_t bytes);
void freeBig(void* p, std::size_t bytes) noexcept;

template <class T>
class BigAllocator {
    static_assert(std::is_trivially_copyable_v<T>, "plain values only");
    // Below this a block comes from the ordinary heap.
    static constexpr std::size_t kBig = std::size_t(4) << 20;

public:
    using value_type = T;
    BigAllocator() = default;
    template <class U>
    BigAllocator(const BigAllocator<U>&) noexcept {}

    T* allocate(std::size_t n)
    {
        if (n * sizeof(T) < kBig)
            return std::allocator<T>().allocate(n);
        return static_cast<T*>(allocateBig(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        if (n * sizeof(T) < kBig)
            std::allocator<T>().deallocate(p, n);
        else
            freeBig(p, n * sizeof(T));
    }
    template <class U>
    bool operator==(const BigAllocator<U>&) const noexcept { return true; }
};

template <class T>
using BigVector = std::vector<T, BigAllocator<T>>;

} // namespace clb::store
