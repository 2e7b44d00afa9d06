#include <gtest/gtest.h>
#include <cstdint>
#include <numeric>
#include "core/store/BigAllocator.h"

using clb::store::BigVector;

// Lists grow from the ordinary heap into blocks of their own and shrink back,
// keeping every value; a block is whole to its last byte.
TEST(BigVector, GrowsAcrossBlockSizesKeepingItsValues)
{
    BigVector<std::uint32_t> v;
    for (std::uint32_t i = 0; i < 3000000; ++i) {   // 12 MB: past the ordinary heap's share
        v.push_back(i * 7);
        if (i == 1000 || i == 900000 || i == 2999999) {
            std::uint64_t sum = std::accumulate(v.begin(), v.end(), std::uint64_t(0));
            EXPECT_EQ(sum, std::uint64_t(7) * i * (i + 1) / 2) << i;
        }
    }
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(v.data()) % (2u << 20), 0u);   // on a large page's boundary

    // A block written to its last byte.
    BigVector<char> exact(std::size_t(6) << 20, 'x');
    exact.back() = 'y';
    EXPECT_EQ(exact[exact.size() - 2], 'x');
    EXPECT_EQ(exact.back(), 'y');

    v.resize(10);
    v.shrink_to_fit();
    EXPECT_EQ(v.size(), 10u);
    EXPECT_EQ(v[9], 63u);
    BigVector<std::uint32_t> moved = std::move(v);
    EXPECT_EQ(moved[9], 63u);
}
