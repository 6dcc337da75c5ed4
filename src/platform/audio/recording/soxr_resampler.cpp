// Resampling with soxr at its high quality.
#include "platform/audio/recording/resampler.h"

#include <soxr.h>

namespace platform {

namespace {

class SoxrResampler final : public Resampler {
public:
    explicit SoxrResampler(soxr_t resampler) : resampler_(resampler) {}
    ~SoxrResampler() override { soxr_delete(resampler_); }
    SoxrResampler(const SoxrResampler&) = delete;
    SoxrResampler& operator=(const SoxrResampler&) = delete;

    bool process(const float* in, std::size_t count, std::size_t& used, float* out, std::size_t room, std::size_t& made,
                 std::string& error) override
    {
        used = made = 0;
        if (const soxr_error_t failure = soxr_process(resampler_, in, count, &used, out, room, &made)) {
            error = failure;
            return false;
        }
        return true;
    }

private:
    soxr_t resampler_;
};

} // namespace

std::unique_ptr<Resampler> CreateResampler(std::uint32_t fromRate, std::uint32_t toRate, std::string& error)
{
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    soxr_error_t failure = nullptr;
    soxr_t resampler = soxr_create(fromRate, toRate, 1, &failure, &io, &quality, nullptr);
    if (failure) {
        error = failure;
        return nullptr;
    }
    return std::make_unique<SoxrResampler>(resampler);
}

} // namespace platform
