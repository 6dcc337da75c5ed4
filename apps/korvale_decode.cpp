// korvale-decode: the receive chain without a window.
#include "cli/decoding/decode_session.h"
#include "cli/options/decode_options.h"
#include "cli/options/program_messages.h"
#include "platform/core/console.h"
#include "platform/core/program_arguments.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

int main(int argc, char** argv)
{
    platform::TurnWriteSignalsIntoErrors();
    platform::UseBinaryStandardStreams(); // raw PCM in, JSON lines out, byte for byte
    const std::vector<std::string> given = platform::ProgramArguments(argc, argv);
    const std::vector<std::string_view> arguments(given.begin(), given.end());
    std::string error;
    const std::optional<cli::DecodeOptions> parsed = cli::ParseDecodeOptions(arguments, error);
    if (!parsed)
        return cli::ReportUsageError(cli::DecodeProgram, error);
    const cli::DecodeOptions& options = *parsed;
    if (options.help) {
        platform::WriteText(stdout, cli::DecodeUsage());
        return 0;
    }
    if (options.version) {
        platform::WriteText(stdout, cli::VersionLine(cli::DecodeProgram) + "\n");
        return 0;
    }
    if (options.listDevices)
        return cli::ListCaptureDevices(stdout, stderr);
    return cli::RunDecode(options, stdout, stderr);
}
