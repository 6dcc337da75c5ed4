// The Qt backend as a backend of the window conformance suite: its dialogs on real widgets,
// driven with QTest. A QApplication must exist (the offscreen platform serves).
#pragma once

#include "support/window_driver.h"

#include <memory>

namespace platform::qt {

struct QtBackend {
    static constexpr WindowCapabilities Capabilities{};

    static std::unique_ptr<WindowDriver> MakeDriver();
};

} // namespace platform::qt
