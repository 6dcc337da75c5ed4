#include "platform/audio/recording/sound_file_names.h"

#include "platform/audio/recording/sound_file_writer.h"
#include "platform/core/utf8_path.h"

#include <algorithm>

namespace platform {

namespace {

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

std::string LowerExtension(const std::string& path)
{
    std::string extension = Utf8FromPath(PathFromUtf8(path).extension());
    if (!extension.empty())
        extension.erase(0, 1);
    return Lower(extension);
}

} // namespace

bool IsStandardOutput(const std::string& path) { return path == StandardOutputName; }

std::string OutputFormatName(const std::string& path, const std::string& format)
{
    if (!format.empty())
        return Lower(format);
    return IsStandardOutput(path) ? "raw" : LowerExtension(path);
}

std::string OutputName(const std::string& path)
{
    return IsStandardOutput(path) ? "standard output" : "\"" + path + "\"";
}

std::string UnknownFormatError(const std::string& path, const std::string& format)
{
    if (!format.empty())
        return "the format \"" + format + "\" is not one of: " + SoundFileExtensions;
    const std::string extension = LowerExtension(path);
    const std::string what =
        extension.empty() ? "has no extension" : "has the unknown extension \"." + extension + "\"";
    return "the output \"" + path + "\" " + what
        + "; the extension or --format names the format, one of: " + SoundFileExtensions;
}

} // namespace platform
