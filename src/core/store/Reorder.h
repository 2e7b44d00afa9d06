#pragma once
#include <cstddef>
#include <utility>
#include <vector>

namespace clb::store {

// Moves rows into a sorted order where they stand, cycle by cycle, instead of
// through a second table as large. order[i] names the row that goes to place i;
// it is used up on the way.
template <class Row>
void applyOrder(std::vector<Row>& rows, std::vector<int>& order)
{
    for (std::size_t start = 0; start < order.size(); ++start) {
        if (order[start] < 0 || std::size_t(order[start]) == start)
            continue;
        Row held = std::move(rows[start]);
        std::size_t at = start;
        while (true) {
            const std::size_t from = std::size_t(order[at]);
            order[at] = -1;
            if (from == start) {
                rows[at] = std::move(held);
                break;
            }
            rows[at] = std::move(rows[from]);
            at = from;
        }
    }
}

} // namespace clb::store
