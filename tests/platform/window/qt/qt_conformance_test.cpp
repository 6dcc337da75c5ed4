// The window conformance suite on the Qt backend's widgets.
#include "platform/window/window_conformance.h"

#include "support/qt_window_driver.h"

namespace windowconformance {

INSTANTIATE_TYPED_TEST_SUITE_P(Qt, WindowConformance, platform::qt::QtBackend);

} // namespace windowconformance
