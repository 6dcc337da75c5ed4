// Cost of the watch per decoded frame: no limit, and ten limits (two on each of five
// parameters) with silence watched, on frames whose values wander in and out of range so that
// alarms and clears are raised. A frame takes seconds of audio to arrive.
#include "watch/watch.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

class CountedEvents final : public watch::EventListener {
public:
    void onWatchEvent(const watch::Event& event) override { benchmark::DoNotOptimize(event.value); }
};

watch::WatchRules Rules(int limits)
{
    const char* texts[] = {"P1<60~2", "P1>-20", "P2=4..6~0.2", "P2>1", "P3>-110~3",
                           "P3<-20",  "P4<90",  "P4=10..80",   "P5>0", "P5<100~5"};
    watch::WatchRules rules;
    for (int i = 0; i < limits; ++i) {
        std::string error;
        rules.limits.push_back(*watch::ParseLimit(texts[i], error));
    }
    rules.silenceSeconds = 600;
    return rules;
}

std::vector<watch::FrameValues> Frames()
{
    std::vector<watch::FrameValues> frames(64);
    for (std::size_t f = 0; f < frames.size(); ++f) {
        watch::FrameValues& frame = frames[f];
        frame.frameText = "0A2D96112233";
        frame.count = 5;
        for (std::size_t p = 0; p < 5; ++p) {
            frame.names[p] = "P" + std::to_string(p + 1);
            frame.units[p] = "u";
            frame.values[p] = static_cast<double>((f * 7 + p * 13) % 130) - 20.0;
        }
    }
    return frames;
}

void BM_WatchFrame(benchmark::State& state)
{
    watch::Watch watch(Rules(static_cast<int>(state.range(0))), 0);
    CountedEvents events;
    watch.addListener(events);
    const std::vector<watch::FrameValues> frames = Frames();
    watch::Moment moment;
    std::size_t i = 0;
    for (auto _ : state) {
        moment.tick += 10000;
        watch.takeFrame(frames[i++ % frames.size()], moment);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WatchFrame)->Arg(0)->Arg(10);

} // namespace

BENCHMARK_MAIN();
