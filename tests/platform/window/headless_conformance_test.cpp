// The window conformance suite on the headless dialogs.
#include "platform/window/window_conformance.h"

#include "support/headless_window_driver.h"

namespace windowconformance {

INSTANTIATE_TYPED_TEST_SUITE_P(Headless, WindowConformance, platform::HeadlessBackend);

} // namespace windowconformance
