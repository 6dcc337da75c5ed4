#include "ui/about_box.h"

#include "platform/window/dialog.h"
#include "resources/resource_ids.h"
#include "ui/app_instance.h"

void RunAboutBox(platform::WindowHandle owner)
{
    platform::DialogBoxParam(AppInstance(), resources::AboutDialog, owner, AboutProc, 0);
}

std::intptr_t AboutProc(platform::WindowHandle dialog, std::uint32_t message, platform::WParam wParam, platform::LParam)
{
    if (message == platform::WM_COMMAND) {
        const int command = platform::LoWord(wParam);
        if (command == platform::IDOK || command == platform::IDCANCEL)
            dialog->endDialog(platform::IDOK);
    }
    return 0;
}
