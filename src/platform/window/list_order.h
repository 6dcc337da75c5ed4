// The order of a sorted list or combo box: texts compared byte by byte with ASCII letters
// folded to one case, as a sorted list box orders "alpha" before "Beta". A new entry goes after
// the entries equal to it.
#pragma once

#include <algorithm>
#include <string_view>

namespace platform {

inline bool SortsBefore(std::string_view left, std::string_view right)
{
    const auto fold = [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
    };
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end(),
                                        [&](char a, char b) { return fold(a) < fold(b); });
}

// The index at which `text` joins entries that are already sorted; textOf(i) gives entry i.
template <typename TextOf> int SortedInsertIndex(int count, std::string_view text, TextOf textOf)
{
    int low = 0;
    int high = count;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (SortsBefore(text, textOf(middle)))
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

} // namespace platform
