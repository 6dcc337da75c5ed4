// Cost of analysing one block, alone and with the key decision (with and without the talk-off
// guard), on realistic blocks: a DTMF pair at a moderate level in white noise, so that every
// block is a key candidate that the guard checks. One block is 256 / 11025 s of audio.
#include "analysis/spectrum_analyser.h"
#include "analysis/talk_off_guard.h"
#include "analysis/tone_detector.h"
#include "context/decoder_context.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr double BlockSeconds = 256.0 / 11025.0;
constexpr int BlockCount = 64;

using Block = std::array<std::int16_t, analysis::BlockSize>;

std::vector<Block> RealisticBlocks()
{
    std::mt19937 random(1);
    std::normal_distribution<double> noise(0.0, 600.0);
    const double pi = std::acos(-1.0);
    std::vector<Block> blocks(BlockCount);
    long sample = 0;
    for (Block& block : blocks)
        for (auto& s : block) {
            const double t = static_cast<double>(sample++) / 11025.0;
            const double tone = 6000.0 * std::sin(2 * pi * 770 * t) + 6000.0 * std::sin(2 * pi * 1336 * t);
            s = static_cast<std::int16_t>(std::lround(std::clamp(tone + noise(random), -32768.0, 32767.0)));
        }
    return blocks;
}

void ReportRealTime(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations());
    state.counters["x_realtime"] =
        benchmark::Counter(BlockSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_AnalyseBlock(benchmark::State& state)
{
    analysis::SpectrumAnalyser analyser;
    analysis::InitAnalyser(analyser, analysis::BlockSize);
    const std::vector<Block> blocks = RealisticBlocks();
    Block work;
    std::int32_t magnitudes[analysis::BinCount];
    std::size_t i = 0;
    for (auto _ : state) {
        work = blocks[i++ % blocks.size()];
        analysis::AnalyseBlock(analyser, work.data(), magnitudes);
        benchmark::DoNotOptimize(magnitudes);
    }
    ReportRealTime(state);
    analysis::ReleaseAnalyser(analyser);
}
BENCHMARK(BM_AnalyseBlock);

void AnalyseAndDetect(benchmark::State& state, std::int32_t guard)
{
    DecoderContext context; // no main window: reports go nowhere, so only the detector is timed
    context.ContextLock.create();
    context.TalkOffGuard = guard;
    SetThresholdFactor(context, 8);
    analysis::InitAnalyser(context.analyser, analysis::BlockSize);
    const std::vector<Block> blocks = RealisticBlocks();
    Block work;
    std::int32_t magnitudes[analysis::BinCount];
    std::uint32_t tick = 0;
    for (auto _ : state) {
        work = blocks[tick % blocks.size()];
        analysis::AnalyseBlock(context.analyser, work.data(), magnitudes);
        StoreSpectrumSnapshot(context, magnitudes);
        analysis::DetectKey(context, magnitudes, tick++);
    }
    ReportRealTime(state);
    analysis::ReleaseAnalyser(context.analyser);
    context.ContextLock.destroy();
}

void BM_AnalyseAndDetect(benchmark::State& state) { AnalyseAndDetect(state, 0); }
BENCHMARK(BM_AnalyseAndDetect);

void BM_AnalyseAndDetectGuarded(benchmark::State& state) { AnalyseAndDetect(state, 1); }
BENCHMARK(BM_AnalyseAndDetectGuarded);

// The guard alone, on the magnitudes of the same blocks: its checks of a candidate and the tone
// energies it keeps of every block.
void BM_TalkOffGuard(benchmark::State& state)
{
    analysis::SpectrumAnalyser analyser;
    analysis::InitAnalyser(analyser, analysis::BlockSize);
    std::vector<std::array<std::int32_t, analysis::BinCount>> spectra;
    for (Block block : RealisticBlocks()) {
        analysis::AnalyseBlock(analyser, block.data(), spectra.emplace_back().data());
    }
    analysis::ReleaseAnalyser(analyser);
    analysis::TalkOffHistory history;
    std::size_t i = 0;
    for (auto _ : state) {
        const std::int32_t* magnitudes = spectra[i++ % spectra.size()].data();
        benchmark::DoNotOptimize(analysis::CheckTalkOff(magnitudes, 1, 1, history)); // key 5
        history.remember(magnitudes, 5);
    }
    ReportRealTime(state);
}
BENCHMARK(BM_TalkOffGuard);

} // namespace

BENCHMARK_MAIN();
