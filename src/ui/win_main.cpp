#include "ui/win_main.h"

#include "resources/resource_ids.h"
#include "ui/app_instance.h"
#include "ui/main_window.h"

int WinMain(platform::InstanceHandle instance)
{
    KeepAppInstance(instance);
    return static_cast<int>(platform::DialogBoxParam(instance, resources::MainDialog, nullptr, MainWindowProc, 0));
}
