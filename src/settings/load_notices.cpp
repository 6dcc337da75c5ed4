#include "settings/load_notices.h"

#include "platform/core/text_encoding.h"
#include "resources/product.h"
#include "settings/settings_store.h"

namespace settings {

void LoadNotices::SettingList::add(const std::string& entry)
{
    text += (text.empty() ? "" : ", ") + entry;
    ++count;
}

void LoadNotices::unreadable(const std::string& setting, const char* reason)
{
    unreadable_.add(setting + " (" + reason + ")");
}

void LoadNotices::unusable(const std::string& setting, const char* text, const std::string& expected,
                           const std::string& used)
{
    unusable_.add(setting + " (" + platform::QuotedBytes(text) + " is not " + expected + ": " + used
                  + " applies for this run)");
}

void LoadNotices::tell(platform::WindowHandle window) const
{
    std::string message;
    if (unreadable_.count > 0) {
        const bool one = unreadable_.count == 1;
        message = std::string("Could not read the setting") + (one ? " " : "s ") + unreadable_.text + "; "
            + (one ? "its default applies for this run, and the stored value is kept"
                   : "their defaults apply for this run, and the stored values are kept");
    }
    if (unusable_.count > 0) {
        const bool one = unusable_.count == 1;
        message += (message.empty() ? "" : "\n") + std::string("Could not use the setting") + (one ? " " : "s ")
            + unusable_.text + "; "
            + (one ? "the stored text is kept until a new value is saved"
                   : "the stored texts are kept until new values are saved");
    }
    if (!message.empty() && window)
        window->messageBox(message, resources::MessageCaption, platform::MB_OK | platform::MB_ICONWARNING);
}

bool ReadOrRestore(const std::string& setting, const std::string& fallback, char* buffer, std::size_t size,
                   LoadNotices& notices)
{
    const SettingRead read = QuerySetting(setting.c_str(), buffer, size);
    if (read.state == SettingState::Missing)
        WriteSetting(setting.c_str(), fallback.c_str());
    else if (read.state == SettingState::Unreadable)
        notices.unreadable(setting, read.reason);
    return read.state == SettingState::Read;
}

} // namespace settings
