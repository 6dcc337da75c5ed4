// korvale-decode: the receive chain without a window.
#include "cli/decode_options.h"
#include "cli/decode_session.h"
#include "log/event_log.h"
#include "platform/core/console.h"

#include <cstdio>
#include <string_view>
#include <vector>

int main(int argc, char** argv)
{
    platform::TurnWriteSignalsIntoErrors();
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    const cli::DecodeOptionsResult parsed = cli::ParseDecodeOptions(arguments);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "korvale-decode: %s\nTry 'korvale-decode --help'.\n", parsed.error.c_str());
        return 2;
    }
    const cli::DecodeOptions& options = parsed.options;
    if (options.help) {
        std::fputs(cli::DecodeUsage, stdout);
        return 0;
    }
    if (options.version) {
        std::printf("korvale-decode (%s) %s\n", eventlog::ProductName, eventlog::ProductVersion);
        return 0;
    }
    if (options.listDevices)
        return cli::ListCaptureDevices(stdout, stderr);
    return cli::RunDecode(options, stdout, stderr);
}
