// The signal figures of each key that korvale-decode --keys prints: the two tones' levels,
// their twist and the signal-to-noise ratio, measured on recordings that korvale-tone made
// with a known level, twist, frequency offset and noise.

#include "decoder_run.h"

#include "support/json_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What one key line says: "key 5 at tick 123 low -18.2 dBFS high -16.9 dBFS twist +1.3 dB snr 24 dB".
struct KeyLine {
    char key = 0;
    double low = 0, high = 0, twist = 0, snr = 0;
};

std::vector<KeyLine> KeyLines(const std::string& out)
{
    std::vector<KeyLine> keys;
    for (const std::string& line : Lines(out)) {
        if (line.rfind("key ", 0) != 0)
            continue; // a frame's line
        std::istringstream words(line);
        std::string kind, at, tick, tickValue, low, dbfs, high, dbfs2, twist, db, snr, db2;
        KeyLine key;
        words >> kind >> key.key >> at >> tick >> tickValue >> low >> key.low >> dbfs >> high >> key.high >> dbfs2
            >> twist >> key.twist >> db >> snr >> key.snr >> db2;
        EXPECT_TRUE(words && kind == "key" && low == "low" && dbfs == "dBFS" && high == "high" && dbfs2 == "dBFS"
                    && twist == "twist" && db == "dB" && snr == "snr" && db2 == "dB")
            << line;
        keys.push_back(key);
    }
    return keys;
}

// Each tone's level as korvale-tone makes it: --level is the peak of the pair, shared by the
// row and column tones in the ratio the twist gives, against a full-scale sine of 32767.
struct Levels {
    double low, high;
};

Levels ToneLevels(double pairDbfs, double twistDb)
{
    const double low =
        pairDbfs + 20.0 * std::log10(32767.0 / 32768.0) - 20.0 * std::log10(1.0 + std::pow(10.0, twistDb / 20.0));
    return {low, low + twistDb};
}

class KeyFigures : public DecoderRun {
protected:
    // korvale-tone's recording of the keys with these options, decoded with --keys.
    ProgramResult decodeTones(const std::vector<std::string>& toneOptions, const std::string& keys,
                              const std::vector<std::string>& decodeOptions = {})
    {
        std::vector<std::string> arguments = toneOptions;
        arguments.insert(arguments.end(), {path_, keys});
        const ProgramResult made = RunProgram(Tone, arguments);
        EXPECT_EQ(made.exitCode, 0) << made.err;
        std::vector<std::string> decoding{"--no-log", "--keys"};
        decoding.insert(decoding.end(), decodeOptions.begin(), decodeOptions.end());
        decoding.push_back(path_);
        return decode(decoding);
    }

    const std::string path_ = dir.file("keys.wav");
};

struct LevelCase {
    double level;     // --level: the pair's peak
    double twist;     // --twist
    double offset;    // --offset: the tones moved off their bins' centres
    double tolerance; // dB: wider where the tones near the analyser's rounding
};

} // namespace

// Keys 1, 5, 9 and D hold all eight tones, each at its own place between the bins' centres,
// and the offsets move them further.
TEST_F(KeyFigures, LevelsAndTwistAreThoseTheRecordingWasMadeWith)
{
    const LevelCase cases[] = {{-3.98, 0, 0, 0.15}, {-10, 0, 0, 0.15},    {-20, 6, 0, 0.15},   {-30, -6, 0, 0.2},
                               {-6, 3, 10.7, 0.15}, {-12, -3, -15, 0.15}, {-45, 0, 21.5, 0.4}, {-1, 8, -7, 0.15}};
    for (const LevelCase& c : cases) {
        const ProgramResult run = decodeTones({"--level", std::to_string(c.level), "--twist", std::to_string(c.twist),
                                               "--offset", std::to_string(c.offset)},
                                              "159D");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::vector<KeyLine> keys = KeyLines(run.out);
        ASSERT_EQ(keys.size(), 4u) << run.out;
        const Levels expected = ToneLevels(c.level, c.twist);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            SCOPED_TRACE(std::string("key ") + keys[i].key + " at --level " + std::to_string(c.level) + " --twist "
                         + std::to_string(c.twist) + " --offset " + std::to_string(c.offset));
            EXPECT_EQ(keys[i].key, "159D"[i]);
            EXPECT_NEAR(keys[i].low, expected.low, c.tolerance);
            EXPECT_NEAR(keys[i].high, expected.high, c.tolerance);
            EXPECT_NEAR(keys[i].twist, c.twist, c.tolerance);
        }
    }
}

double Mean(const std::vector<KeyLine>& keys, double KeyLine::*figure)
{
    double sum = 0;
    for (const KeyLine& key : keys)
        sum += key.*figure;
    return sum / static_cast<double>(keys.size());
}

// korvale-tone's --snr is the tones' power over white noise's in the whole band up to half the
// rate (5512.5 Hz, 128 bins); the receiver measures the noise in the 25 bins of its tone band,
// which hold 25/128 of it: the figure reads 7.1 dB more, up to where the tones' own skirts
// outweigh the noise (30 dB here), and rises as the noise falls. The levels stay those sent,
// on average over the keys: the noise is taken out of the tones' bins.
TEST_F(KeyFigures, SignalToNoiseRisesWithTheRecordingsAndReadsItInTheToneBand)
{
    double previous = -100;
    for (const double snr : {3.0, 10.0, 20.0, 30.0}) {
        SCOPED_TRACE("--snr " + std::to_string(snr));
        const ProgramResult run =
            decodeTones({"--level", "-16", "--snr", std::to_string(snr), "--seed", "3"}, "0123456789ABCDEF");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::vector<KeyLine> keys = KeyLines(run.out);
        ASSERT_EQ(keys.size(), 16u) << run.out;
        const double mean = Mean(keys, &KeyLine::snr);
        if (snr <= 20) {
            EXPECT_NEAR(mean, snr + 10.0 * std::log10(128.0 / 25.0), 1.5);
        }
        EXPECT_GT(mean, previous + 5.0);
        previous = mean;
        const Levels expected = ToneLevels(-16, 0); // the noise's peaks below full scale
        EXPECT_NEAR(Mean(keys, &KeyLine::low), expected.low, 0.3);
        EXPECT_NEAR(Mean(keys, &KeyLine::high), expected.high, 0.3);
    }
}

TEST_F(KeyFigures, JsonKeysCarryTheTextLinesFiguresAsNumbers)
{
    const ProgramResult text = decodeTones({"--level", "-14", "--twist", "2.5", "--snr", "18"}, "0A2D96");
    ASSERT_EQ(text.exitCode, 0) << text.err;
    const ProgramResult json = decode({"--no-log", "--keys", "--json", path_});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const std::vector<KeyLine> keys = KeyLines(text.out);
    const std::vector<std::string> objects = Lines(json.out, "\"type\":\"key\"");
    ASSERT_EQ(objects.size(), keys.size());
    ASSERT_EQ(keys.size(), 6u);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        std::string error;
        const std::optional<JsonValue> object = ReadJson(objects[i], error);
        ASSERT_TRUE(object) << error << ": " << objects[i];
        const auto number = [&](const char* name) {
            const JsonValue* member = object->find(name);
            EXPECT_TRUE(member != nullptr && member->type == JsonValue::Type::Number) << name << " in " << objects[i];
            return member != nullptr ? member->number : std::nan("");
        };
        const JsonValue* key = object->find("key");
        ASSERT_NE(key, nullptr) << objects[i];
        EXPECT_EQ(key->text, std::string(1, keys[i].key));
        EXPECT_EQ(number("low"), keys[i].low) << objects[i];
        EXPECT_EQ(number("high"), keys[i].high) << objects[i];
        EXPECT_EQ(number("twist"), keys[i].twist) << objects[i];
        EXPECT_EQ(number("snr"), keys[i].snr) << objects[i];
    }
}
