#include "ui/laid_out_units.h"

#include "resources/resources.h"

platform::BaseUnits LaidOutBaseUnits(int id, platform::Size size)
{
    for (const platform::ControlTemplate& control : resources::MainDialogTemplate.controls) {
        if (control.id == id && control.rect.width > 0 && control.rect.height > 0)
            return {platform::MulDiv(size.width, 4, control.rect.width),
                    platform::MulDiv(size.height, 8, control.rect.height)};
    }
    return platform::DefaultBaseUnits;
}
