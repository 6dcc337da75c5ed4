#include "platform/window/dialog.h"

#include <algorithm>

namespace platform {

namespace {

template <typename Template> const Template* FindById(std::span<const Template* const> templates, int id)
{
    const auto found = std::find_if(templates.begin(), templates.end(), [id](const Template* candidate) {
        return candidate != nullptr && candidate->id == id;
    });
    return found == templates.end() ? nullptr : *found;
}

} // namespace

const DialogTemplate* FindDialogTemplate(const ResourceTable& resources, int id)
{
    return FindById(resources.dialogs, id);
}

const MenuTemplate* FindMenuTemplate(const ResourceTable& resources, int id) { return FindById(resources.menus, id); }

std::intptr_t DialogBoxParam(InstanceHandle instance, int templateId, WindowHandle owner, DialogProc procedure,
                             LParam initParam)
{
    if (instance == nullptr || instance->windowSystem == nullptr || procedure == nullptr)
        return -1;
    const DialogTemplate* dialog = FindDialogTemplate(instance->resources, templateId);
    if (dialog == nullptr)
        return -1;
    const MenuTemplate* menu = nullptr;
    if (dialog->menuId != 0) {
        menu = FindMenuTemplate(instance->resources, dialog->menuId);
        if (menu == nullptr)
            return -1;
    }
    return instance->windowSystem->runModal(*dialog, menu, owner, procedure, initParam);
}

} // namespace platform
