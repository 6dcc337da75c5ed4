#include "cli/block_recorder.h"

#include "analysis/spectrum_analyser.h"
#include "platform/core/crt.h"

#include <string>

namespace cli {

void BlockRecorder::blockAnalysed(const std::int32_t* magnitudes, std::uint32_t arrivalTick, std::int32_t detectionLevel)
{
    const std::uint64_t index = blocks_.fetch_add(1);
    if (spectrum_ == nullptr)
        return;
    std::string row = std::to_string(index) + ',' + std::to_string(arrivalTick) + ',' + platform::FormatInt(detectionLevel);
    for (std::int32_t k = 0; k < analysis::BinCount; ++k) {
        row += ',';
        row += platform::FormatInt(magnitudes[k]);
    }
    row += '\n';
    if (std::fputs(row.c_str(), spectrum_) < 0)
        failed_ = true;
}

} // namespace cli
