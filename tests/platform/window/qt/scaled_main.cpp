// The Qt tests of a screen scaled by two, as a high-resolution screen is: Qt's high-DPI
// scaling (always on in Qt 6) takes QT_SCALE_FACTOR before the application exists.
#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QT_SCALE_FACTOR", "2", 1);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
