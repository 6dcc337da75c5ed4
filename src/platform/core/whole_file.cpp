#include "platform/core/whole_file.h"

#include "platform/core/replacement_file.h"

namespace platform {

bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string& error)
{
    const std::unique_ptr<ReplacementFile> file = ReplacementFile::create(path, error);
    if (!file)
        return false;
    file->write(bytes); // a failure here is commit()'s to report
    return file->commit(error);
}

} // namespace platform
