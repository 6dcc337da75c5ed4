#include "cli/console/stored_parameters.h"

#include "cli/console/console_window.h"
#include "context/decoder_context.h"
#include "settings/parameter_table.h"

namespace cli {

DecoderContext& LoadStoredParameters(std::string_view program, std::FILE* errors)
{
    ConsoleWindow window{std::string(program), errors}; // shows the load's message box as a line
    DecoderContext& context = TheDecoderContext();
    context.MainWindowHandle = &window;
    settings::LoadParameters(context);
    context.MainWindowHandle = nullptr;
    return context;
}

} // namespace cli
