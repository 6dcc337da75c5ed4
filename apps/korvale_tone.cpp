// korvale-tone: DTMF telemetry frames in, a recording out.
#include "cli/console/stored_parameters.h"
#include "cli/options/program_messages.h"
#include "cli/options/tone_options.h"
#include "cli/tone/tone_timing.h"
#include "cli/tone/value_encoding.h"
#include "context/decoder_context.h"
#include "platform/audio/recording/sound_file_writer.h"
#include "platform/core/console.h"
#include "platform/core/crt.h"
#include "platform/core/program_arguments.h"
#include "platform/core/utf8_path.h"
#include "tonegen/tone_generator.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int ExitWriteFailed = 1;
constexpr std::int32_t ChunkSamples = 16384;

// The frames of the --values lists, through the stored parameter table.
bool EncodeValueFrames(cli::ToneCommand& command, std::string& error)
{
    const DecoderContext& context = cli::LoadStoredParameters(cli::ToneProgram, stderr);
    return cli::EncodeValueLists(command, context.parameters, context.NumParameters, error);
}

// Writes the whole recording.
bool WriteRecording(const cli::ToneCommand& command, const std::string& frames, std::string& error)
{
    tonegen::ToneGenerator generator;
    if (!tonegen::InitToneGenerator(generator, command.tone, frames.c_str())) {
        error = "the frames \"" + frames + "\" cannot be synthesized with these options";
        return false;
    }
    const platform::SoundFileTarget target{command.output, command.format, command.tone.sampleRate, command.channels,
                                           tonegen::ToneSampleCount(command.tone, frames.c_str())};
    auto writer = platform::CreateSoundFile(target, error);
    if (!writer)
        return false;
    std::vector<std::int16_t> chunk(ChunkSamples);
    bool written = true;
    while (written) {
        const std::int32_t count = tonegen::GenerateTones(generator, chunk.data(), ChunkSamples);
        if (count == 0)
            break;
        written = writer->write(chunk.data(), count);
    }
    if (written && writer->finish())
        return true;
    error = writer->error();
    writer.reset();
    // Standard output, a device, pipe or link named as the output is left alone; only a partial
    // file goes.
    std::error_code ignored;
    const std::filesystem::path output = platform::PathFromUtf8(command.output);
    if (command.output != platform::StandardOutputName
        && std::filesystem::is_regular_file(std::filesystem::symlink_status(output, ignored)))
        std::filesystem::remove(output, ignored);
    return false;
}

// On standard error when the recording itself went to standard output.
void Report(const cli::ToneCommand& command, const std::string& frames)
{
    const std::int64_t samples = tonegen::ToneSampleCount(command.tone, frames.c_str());
    const double seconds = static_cast<double>(samples) / command.tone.sampleRate;
    const auto frameCount = static_cast<int>(command.frames.size());
    const bool toStandardOutput = command.output == platform::StandardOutputName;
    platform::WriteText(toStandardOutput ? stderr : stdout,
                        "Wrote " + (toStandardOutput ? std::string("standard output") : command.output) + ": "
                            + platform::FormatInt(frameCount) + " frame" + (frameCount == 1 ? "" : "s") + " (" + frames
                            + "), " + std::to_string(samples) + " samples at "
                            + platform::FormatInt(command.tone.sampleRate) + " Hz, " + platform::FormatG(seconds)
                            + " s\n");
}

} // namespace

int main(int argc, char** argv)
{
    platform::TurnWriteSignalsIntoErrors();
    platform::UseBinaryStandardStreams(); // a recording on standard output, byte for byte
    const std::vector<std::string> given = platform::ProgramArguments(argc, argv);
    const std::vector<std::string_view> arguments(given.begin(), given.end());
    std::string error;
    std::optional<cli::ToneCommand> parsed = cli::ParseToneOptions(arguments, error);
    if (!parsed)
        return cli::ReportUsageError(cli::ToneProgram, error);
    cli::ToneCommand& command = *parsed;
    if (command.help) {
        platform::WriteText(stdout, cli::ToneUsage());
        return 0;
    }
    if (command.version) {
        platform::WriteText(stdout, cli::VersionLine(cli::ToneProgram) + "\n");
        return 0;
    }
    if (!command.valueLists.empty() && !EncodeValueFrames(command, error))
        return cli::ReportUsageError(cli::ToneProgram, error);
    const std::string frames = cli::JoinFrames(command.frames);
    for (const std::string& warning : cli::ToneTimingWarnings(command.tone, command.frames))
        platform::WriteText(stderr, std::string(cli::ToneProgram) + ": warning: " + warning + "\n");
    if (!WriteRecording(command, frames, error)) {
        platform::WriteText(stderr, std::string(cli::ToneProgram) + ": " + error + "\n");
        return ExitWriteFailed;
    }
    if (command.verbose)
        Report(command, frames);
    return 0;
}
