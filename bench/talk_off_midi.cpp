// Writes the instrument corpus of the talk-off evaluation as a Standard MIDI File, the same notes
// on every run: sections of about 15 s, each on an instrument that holds a near-pure tone (flutes,
// whistle, ocarina, organs, square and sawtooth leads), a melody over held chords or a second
// melody, every note in octaves 5 and 6 (C5 to B6, 523 to 1976 Hz), around the DTMF tones.
// bench/talk_off.sh renders it with fluidsynth and General MIDI's FluidR3 SoundFont.
//   talk_off_midi FILE.mid [SECONDS [SEED]]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// General MIDI programs, counted from 0.
constexpr int Instruments[] = {
    72, // piccolo
    73, // flute
    74, // recorder
    75, // pan flute
    78, // whistle
    79, // ocarina
    16, // drawbar organ
    19, // church organ
    20, // reed organ
    80, // square lead
    81, // sawtooth lead
};

constexpr int LowestNote = 72, HighestNote = 95; // C5 and B6
constexpr int SectionMs = 15000;

struct Event {
    std::int64_t ms;
    std::vector<std::uint8_t> bytes;
};

class Score {
public:
    void program(std::int64_t ms, int channel, int instrument)
    {
        events_.push_back({ms, {static_cast<std::uint8_t>(0xC0 | channel), static_cast<std::uint8_t>(instrument)}});
    }

    void note(std::int64_t start, std::int64_t length, int channel, int key, int velocity)
    {
        const auto c = static_cast<std::uint8_t>(channel);
        const auto k = static_cast<std::uint8_t>(key);
        events_.push_back({start, {static_cast<std::uint8_t>(0x90 | c), k, static_cast<std::uint8_t>(velocity)}});
        events_.push_back({start + length, {static_cast<std::uint8_t>(0x80 | c), k, 0}});
    }

    // One track, a millisecond per tick (1000 ticks a quarter note at 60 per minute); a note's end
    // goes before a start at the same time.
    std::vector<std::uint8_t> file()
    {
        std::stable_sort(events_.begin(), events_.end(), [](const Event& a, const Event& b) {
            return a.ms != b.ms ? a.ms < b.ms : (a.bytes[0] & 0xF0) == 0x80 && (b.bytes[0] & 0xF0) != 0x80;
        });
        std::vector<std::uint8_t> track = {0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40}; // 1,000,000 µs a quarter
        std::int64_t at = 0;
        for (const Event& event : events_) {
            Length(track, static_cast<std::uint32_t>(event.ms - at));
            track.insert(track.end(), event.bytes.begin(), event.bytes.end());
            at = event.ms;
        }
        track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
        std::vector<std::uint8_t> bytes = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x03, 0xE8, 'M', 'T', 'r', 'k'};
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<std::uint8_t>(track.size() >> shift));
        bytes.insert(bytes.end(), track.begin(), track.end());
        return bytes;
    }

private:
    // MIDI's variable-length quantity: seven bits a byte, the first byte the highest.
    static void Length(std::vector<std::uint8_t>& out, std::uint32_t value)
    {
        std::uint8_t groups[5];
        int count = 0;
        do {
            groups[count++] = static_cast<std::uint8_t>(value & 0x7F);
            value >>= 7;
        } while (value != 0);
        while (count > 1)
            out.push_back(static_cast<std::uint8_t>(groups[--count] | 0x80));
        out.push_back(groups[0]);
    }

    std::vector<Event> events_;
};

// A melody on `channel` from `start` to `end`: notes of 100 ms to 1.2 s, now legato, now with a
// short rest before the next.
void Melody(Score& score, std::mt19937& random, int channel, std::int64_t start, std::int64_t end)
{
    std::uniform_int_distribution<int> note(LowestNote, HighestNote), step(-4, 4), velocity(70, 115);
    constexpr int Lengths[] = {100, 120, 150, 200, 250, 300, 400, 500, 700, 900, 1200};
    std::uniform_int_distribution<std::size_t> length(0, std::size(Lengths) - 1);
    std::bernoulli_distribution rest(0.3), leap(0.2);
    int key = note(random);
    for (std::int64_t at = start; at < end;) {
        const int ms = Lengths[length(random)];
        const int gap = rest(random) ? ms / 2 : 0;
        score.note(at, std::min<std::int64_t>(ms, end - at), channel, key, velocity(random));
        at += ms + gap;
        key = leap(random) ? note(random) : std::clamp(key + step(random), LowestNote, HighestNote);
    }
}

// Held chords of two or three notes on `channel`, 0.4 to 2.5 s each.
void Chords(Score& score, std::mt19937& random, int channel, std::int64_t start, std::int64_t end)
{
    std::uniform_int_distribution<int> note(LowestNote, HighestNote), size(2, 3), ms(400, 2500), velocity(60, 105);
    for (std::int64_t at = start; at < end;) {
        const std::int64_t length = std::min<std::int64_t>(ms(random), end - at);
        std::vector<int> keys;
        for (const int count = size(random); static_cast<int>(keys.size()) < count;)
            if (const int key = note(random); std::find(keys.begin(), keys.end(), key) == keys.end())
                keys.push_back(key);
        const int v = velocity(random);
        for (const int key : keys)
            score.note(at, length, channel, key, v);
        at += length;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: talk_off_midi FILE.mid [SECONDS [SEED]]\n");
        return 2;
    }
    const std::int64_t totalMs = (argc > 2 ? std::atoll(argv[2]) : 660) * 1000;
    std::mt19937 random(argc > 3 ? static_cast<std::uint32_t>(std::atoll(argv[3])) : 1);
    std::uniform_int_distribution<std::size_t> instrument(0, std::size(Instruments) - 1);
    std::bernoulli_distribution chordsBelow(0.6);

    Score score;
    for (std::int64_t start = 0; start < totalMs; start += SectionMs) {
        const std::int64_t end = std::min<std::int64_t>(start + SectionMs, totalMs);
        score.program(start, 0, Instruments[instrument(random)]);
        score.program(start, 1, Instruments[instrument(random)]);
        Melody(score, random, 0, start, end);
        if (chordsBelow(random))
            Chords(score, random, 1, start, end);
        else
            Melody(score, random, 1, start, end);
    }

    const std::vector<std::uint8_t> bytes = score.file();
    std::FILE* file = std::fopen(argv[1], "wb");
    if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0) {
        std::fprintf(stderr, "talk_off_midi: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
