// The key decision step by step as the algorithm is written, with no guard, for comparing the
// detector against block by block: its level, masks, memory and reports.
#pragma once

#include "analysis/tone_detector.h"

#include <cstdint>
#include <optional>

namespace reference {

struct Detector {
    std::int32_t prevColumnMask = 0;
    std::int32_t prevRowMask = 0;
    char lastKey = 0;
    char lastReportedKey = 0;
    std::int32_t level = 0;

    // The key reported for this block, if any.
    std::optional<char> step(const std::int32_t* m, std::int32_t factor)
    {
        std::int32_t noise = 0;
        for (std::int32_t k = 15; k <= 39; ++k)
            noise += m[k];
        for (std::int32_t j = 0; j < 4; ++j)
            noise -= m[analysis::RowBins[j]] + m[analysis::ColumnBins[j]];
        level = ((noise / 17) * factor) / 2;
        std::int32_t columnMask = 0, rowMask = 0, columnCount = 0, rowCount = 0, column = 0, row = 0;
        for (std::int32_t j = 0; j < 4; ++j) {
            if (m[analysis::ColumnBins[j]] > level)
                columnMask |= 1 << j, ++columnCount, column = j;
            if (m[analysis::RowBins[j]] > level)
                rowMask |= 1 << j, ++rowCount, row = j;
        }
        std::optional<char> reported;
        if (columnCount == 1 && rowCount == 1) {
            const char key = analysis::KeypadLayout[column + 4 * row];
            if (columnMask == prevColumnMask && rowMask == prevRowMask && key == lastKey && key != lastReportedKey) {
                reported = key;
                lastReportedKey = key;
            }
            lastKey = key;
        } else {
            lastKey = 0;
            lastReportedKey = 0;
        }
        prevColumnMask = columnMask;
        prevRowMask = rowMask;
        return reported;
    }
};

} // namespace reference
