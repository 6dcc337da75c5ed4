// The dialog font's base units as the backend laid the main window out with them, found back
// from a control's size in pixels and its rectangle in the template: what the window's own
// drawing and texts measure themselves by (a line of the font, an average character) without
// asking the backend for its font.
#pragma once

#include "platform/window/dialog_units.h"

// `id`: a control of the main window's template, `size` its size in pixels; DefaultBaseUnits
// for an ID the template lacks.
platform::BaseUnits LaidOutBaseUnits(int id, platform::Size size);
