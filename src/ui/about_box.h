// The About box: the program's name, version and two notices, closed by OK, Enter, Escape or
// the close box.
#pragma once

#include "platform/window/window.h"

#include <cstdint>

// Runs dialog 104 modally, owned by `owner`, with the instance kept at start-up.
void RunAboutBox(platform::WindowHandle owner);

std::intptr_t AboutProc(platform::WindowHandle dialog, std::uint32_t message, platform::WParam wParam,
                        platform::LParam lParam);
