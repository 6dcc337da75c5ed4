// The talk-off table: the real AnalyseBlock and DetectKey, block by block as the capture worker
// runs them, over DTMF keys under many conditions and over speech, music and noise that hold no
// DTMF, with the talk-off guard off and on. Prints, as Markdown, the keys right per condition
// (the keys heard aligned to those sent: each missed, extra or wrong key costs one), the false
// keys per corpus, and which check stopped the candidate blocks, then whether the guard meets
// its goals. Speech and the instrument music come as recordings on the command line
// (bench/talk_off.sh makes them); given SpanDSP's receiver (bench/spandsp_dtmf), the table also
// counts the keys it hears in each corpus, written out for it as an 11025 Hz WAV.
//   talk_off_table [--peer SPANDSP_DTMF] [--instruments MUSIC.wav] [SPEECH.wav...]
#include "talk_off_corpus.h"

#include "analysis/spectrum_analyser.h"
#include "analysis/talk_off_guard.h"
#include "analysis/tone_detector.h"
#include "context/decoder_context.h"
#include "platform/audio/recording/sound_file_writer.h"
#include "platform/window/headless_window.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using talkoff::Samples;

constexpr std::size_t VerdictCount = 7; // Passed and the six checks

struct Detection {
    std::string keys;                               // reported, in order
    std::array<long, VerdictCount> candidates = {}; // candidate blocks by the guard's verdict
};

// The worker's per-block steps, from a fresh detector as a first capture finds it.
Detection Detect(const Samples& samples, bool guard)
{
    DecoderContext context;
    platform::HeadlessWindow window;
    context.ContextLock.create();
    context.MainWindowHandle = &window;
    context.TalkOffGuard = guard ? 1 : 0;
    SetThresholdFactor(context, InitialThresholdFactor);
    analysis::TheToneDetectorState() = {};
    analysis::InitAnalyser(context.analyser, analysis::BlockSize);
    Detection detection;
    std::int16_t block[analysis::BlockSize];
    std::int32_t magnitudes[analysis::BinCount];
    std::uint32_t tick = 0;
    for (std::size_t at = 0; at + analysis::BlockSize <= samples.size(); at += analysis::BlockSize, tick += 23) {
        std::copy_n(samples.data() + at, analysis::BlockSize, block);
        analysis::AnalyseBlock(context.analyser, block, magnitudes);
        StoreSpectrumSnapshot(context, magnitudes);
        const analysis::TalkOffHistory before = analysis::TheToneDetectorState().talkOff;
        analysis::DetectKey(context, magnitudes, tick);
        const auto rows = static_cast<unsigned>(context.PrevRowMask),
                   columns = static_cast<unsigned>(context.PrevColumnMask);
        if (std::popcount(rows) == 1 && std::popcount(columns) == 1) {
            const auto verdict =
                analysis::CheckTalkOff(magnitudes, std::countr_zero(rows), std::countr_zero(columns), before);
            ++detection.candidates[static_cast<std::size_t>(verdict)];
        }
    }
    while (const auto message = window.takeMessage())
        detection.keys += static_cast<char>(message->wParam);
    analysis::ReleaseAnalyser(context.analyser);
    context.ContextLock.destroy();
    return detection;
}

// Missed, extra and wrong keys: the edit distance between what was sent and what was heard.
long KeyErrors(const std::string& sent, const std::string& heard)
{
    std::vector<long> previous(heard.size() + 1), current(heard.size() + 1);
    for (std::size_t j = 0; j <= heard.size(); ++j)
        previous[j] = static_cast<long>(j);
    for (std::size_t i = 1; i <= sent.size(); ++i) {
        current[0] = static_cast<long>(i);
        for (std::size_t j = 1; j <= heard.size(); ++j)
            current[j] = std::min(
                {previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (sent[i - 1] == heard[j - 1] ? 0 : 1)});
        std::swap(previous, current);
    }
    return previous[heard.size()];
}

long KeysRight(const talkoff::DtmfCondition& condition, const Detection& detection)
{
    return std::max(0L, static_cast<long>(condition.sent.size()) - KeyErrors(condition.sent, detection.keys));
}

std::string Stopped(const Detection& detection)
{
    std::string text;
    for (std::size_t v = 1; v < VerdictCount; ++v)
        text += (v > 1 ? " / " : "") + std::to_string(detection.candidates[v]);
    return text;
}

struct Goals {
    bool accuracyKept = true;
    bool rejectedStayRejected = true;
    bool falseKeysLow = true;
};

void DtmfTable(Goals& goals)
{
    std::printf("| DTMF condition (160 keys) | keys right, guard off | guard on | candidate blocks stopped: share / "
                "twist / group / other / frequency / held before |\n");
    std::printf("|---|---|---|---|\n");
    for (const talkoff::DtmfCondition& condition : talkoff::DtmfConditions()) {
        const Detection off = Detect(condition.samples, false), on = Detect(condition.samples, true);
        if (condition.mustBeRejected) {
            std::printf("| %s (must be rejected) | %zu heard | %zu heard | %s |\n", condition.name.c_str(),
                        off.keys.size(), on.keys.size(), Stopped(on).c_str());
            goals.rejectedStayRejected = goals.rejectedStayRejected && on.keys.empty();
            continue;
        }
        const long right = KeysRight(condition, off), guarded = KeysRight(condition, on);
        std::printf("| %s | %ld | %ld | %s |\n", condition.name.c_str(), right, guarded, Stopped(on).c_str());
        goals.accuracyKept = goals.accuracyKept && std::labs(right - guarded) <= 1;
    }
}

struct Corpus {
    std::string name;
    Samples samples;
    long maxFalseKeys; // with the guard on, per ten minutes; below the peer's count when negative
};

// The keys SpanDSP's receiver hears in `samples`, or -1 when it could not be run.
long PeerKeys(const std::string& peer, const Samples& samples)
{
    const char* directory = std::getenv("TMPDIR");
    const std::string path =
        std::string(directory != nullptr ? directory : "/tmp") + "/talk_off_table." + std::to_string(getpid()) + ".wav";
    std::string error;
    const platform::SoundFileTarget target{path, "wav", talkoff::Rate, 1, static_cast<std::int64_t>(samples.size())};
    auto file = platform::CreateSoundFile(target, error);
    if (!file || !file->write(samples.data(), static_cast<std::int64_t>(samples.size())) || !file->finish()) {
        std::fprintf(stderr, "talk_off_table: %s\n", (file ? file->error() : error).c_str());
        return -1;
    }
    long keys = -1;
    if (std::FILE* heard = popen((peer + " '" + path + "'").c_str(), "r")) {
        keys = 0;
        for (int c; (c = std::fgetc(heard)) != EOF;)
            keys += c != '\n' ? 1 : 0;
        if (pclose(heard) != 0)
            keys = -1;
    }
    std::remove(path.c_str());
    return keys;
}

void CorpusTable(const std::vector<Corpus>& corpora, const std::string& peer, Goals& goals)
{
    std::printf(
        "\n| corpus, no DTMF | minutes | false keys, guard off | guard on | SpanDSP | candidate blocks stopped: "
        "share / twist / group / other / frequency / held before |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (const Corpus& corpus : corpora) {
        const Detection off = Detect(corpus.samples, false), on = Detect(corpus.samples, true);
        const double minutes = static_cast<double>(corpus.samples.size()) / talkoff::Rate / 60.0;
        const long peerKeys = peer.empty() ? -1 : PeerKeys(peer, corpus.samples);
        const std::string peerText = peerKeys < 0 ? "-" : std::to_string(peerKeys);
        std::printf("| %s | %.1f | %zu | %zu | %s | %s |\n", corpus.name.c_str(), minutes, off.keys.size(),
                    on.keys.size(), peerText.c_str(), Stopped(on).c_str());
        const auto tenMinutes = static_cast<std::size_t>(talkoff::CorpusSamples);
        const bool low = corpus.maxFalseKeys < 0
            ? peerKeys >= 0 && static_cast<long>(on.keys.size()) < peerKeys
            : on.keys.size() * tenMinutes <= static_cast<std::size_t>(corpus.maxFalseKeys) * corpus.samples.size();
        goals.falseKeysLow = goals.falseKeysLow && corpus.samples.size() >= tenMinutes && low;
    }
}

// Nine more runs of the music generator, to see that its first ten minutes are not a lucky draw.
Samples MoreMusic()
{
    Samples samples;
    for (std::uint32_t seed = 2; seed <= 10; ++seed) {
        const Samples part = talkoff::Music(talkoff::CorpusSamples, seed);
        samples.insert(samples.end(), part.begin(), part.end());
    }
    return samples;
}

const char* YesNo(bool value) { return value ? "yes" : "NO"; }

// The recordings, cut to ten minutes; false with a message when one cannot be read.
bool AddRecordings(std::vector<Corpus>& corpora, std::string name, const std::vector<std::string>& paths,
                   long maxFalseKeys)
{
    std::string error;
    Samples samples = talkoff::Recordings(paths, talkoff::CorpusSamples, error);
    if (!error.empty()) {
        std::fprintf(stderr, "talk_off_table: %s\n", error.c_str());
        return false;
    }
    corpora.push_back({std::move(name), std::move(samples), maxFalseKeys});
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::string peer, instruments;
    std::vector<std::string> speech;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if ((argument == "--peer" || argument == "--instruments") && i + 1 < argc)
            (argument == "--peer" ? peer : instruments) = argv[++i];
        else
            speech.push_back(argument);
    }
    std::vector<Corpus> corpora;
    if (!speech.empty() && !AddRecordings(corpora, "speech (espeak-ng)", speech, 1))
        return 1;
    corpora.push_back({"music (chords)", talkoff::Music(talkoff::CorpusSamples, 1), 2});
    corpora.push_back({"white noise", talkoff::WhiteNoise(talkoff::CorpusSamples, 1), 0});
    corpora.push_back({"music, seeds 2 to 10", MoreMusic(), 2});
    if (!instruments.empty() && !AddRecordings(corpora, "instruments (fluidsynth)", {instruments}, -1))
        return 1;

    Goals goals;
    DtmfTable(goals);
    CorpusTable(corpora, peer, goals);
    std::printf("\nWith the guard on: accuracy kept (+-1 key) %s; +-3.5 %% still rejected %s; "
                "false keys within 1 (speech), 2 (music), 0 (noise) per 10 min and below SpanDSP's on the "
                "instruments %s%s\n",
                YesNo(goals.accuracyKept), YesNo(goals.rejectedStayRejected), YesNo(goals.falseKeysLow),
                speech.empty() || instruments.empty() || peer.empty() ? " (not every corpus given)" : "");
    return goals.accuracyKept && goals.rejectedStayRejected && goals.falseKeysLow ? 0 : 1;
}
