// The PNG canvas draws text with Qt's fonts, which need the GUI application.
#include "platform/image/qt/gui_application.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const platform::qt::GuiApplication application("platform_image_qt_tests");
    return RUN_ALL_TESTS();
}
