// A stable sort whose merge storage is a vector the caller keeps: the order std::stable_sort gives
// (equal elements keep their order), without the temporary buffer std::stable_sort allocates on
// every call, so a sort repeated every node allocates nothing once the buffer has grown.
#ifndef TVO_TOOLS_STABLESORT_H
#define TVO_TOOLS_STABLESORT_H

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace tvo {

// Sorts items by less (a strict weak order), stably; buffer is scratch (its contents are lost, its
// capacity kept). T must be default-constructible.
template <class T, class A, class Less>
void StableSortKept(std::vector<T, A>& items, std::vector<T, A>& buffer, Less less) {
    const std::size_t n = items.size();
    if (n < 2) return;
    // Runs sorted by insertion: an element moves only past elements it is strictly less than.
    constexpr std::size_t kRun = 16;
    for (std::size_t s = 0; s < n; s += kRun) {
        const std::size_t e = std::min(n, s + kRun);
        for (std::size_t i = s + 1; i < e; ++i) {
            T x = std::move(items[i]);
            std::size_t j = i;
            for (; j > s && less(x, items[j - 1]); --j) items[j] = std::move(items[j - 1]);
            items[j] = std::move(x);
        }
    }
    if (n <= kRun) return;
    // Merges of neighbouring runs between the items and the buffer: on a tie the left run's
    // element goes first.
    buffer.resize(n);
    T* from = items.data();
    T* to = buffer.data();
    for (std::size_t width = kRun; width < n; width *= 2) {
        for (std::size_t s = 0; s < n; s += 2 * width) {
            const std::size_t mid = std::min(n, s + width);
            const std::size_t end = std::min(n, s + 2 * width);
            std::size_t i = s;
            std::size_t j = mid;
            std::size_t k = s;
            while (i < mid && j < end)
                to[k++] = less(from[j], from[i]) ? std::move(from[j++]) : std::move(from[i++]);
            while (i < mid) to[k++] = std::move(from[i++]);
            while (j < end) to[k++] = std::move(from[j++]);
        }
        std::swap(from, to);
    }
    if (from != items.data()) std::move(from, from + n, items.data());
}

}  // namespace tvo

#endif  // TVO_TOOLS_STABLESORT_H
