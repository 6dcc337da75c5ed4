// Built only by a test, which expects it not to build: the analysis layer does not use the ui
// layer, so the main window's header is not on its include path.
#include "analysis/tone_detector.h"
#include "ui/main_window.h"
