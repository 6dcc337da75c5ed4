// korvale-decode: the receive chain without a window.
#include "cli/decoding/decode_session.h"
#include "cli/options/decode_options.h"
#include "cli/options/program_messages.h"
#include "platform/core/console.h"

#include <cstdio>
#include <string_view>
#include <vector>

int main(int argc, char** argv)
{
    platform::TurnWriteSignalsIntoErrors();
    platform::UseBinaryStandardStreams(); // raw PCM in, JSON lines out, byte for byte
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    std::string error;
    const std::optional<cli::DecodeOptions> parsed = cli::ParseDecodeOptions(arguments, error);
    if (!parsed)
        return cli::ReportUsageError(cli::DecodeProgram, error);
    const cli::DecodeOptions& options = *parsed;
    if (options.help) {
        std::fputs(cli::DecodeUsage().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::puts(cli::VersionLine(cli::DecodeProgram).c_str());
        return 0;
    }
    if (options.listDevices)
        return cli::ListCaptureDevices(stdout, stderr);
    return cli::RunDecode(options, stdout, stderr);
}
