// The window conformance suite on the system's own dialogs, under Wine with an X display.
#include "platform/window/window_conformance.h"

#include "support/win32_window_driver.h"

namespace windowconformance {

INSTANTIATE_TYPED_TEST_SUITE_P(Win32, WindowConformance, platform::win32::Win32Backend);

} // namespace windowconformance
