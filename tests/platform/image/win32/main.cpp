// The PNG canvas draws with GDI+, which must be started while it is used.
#include "platform/image/win32/gdiplus_session.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const platform::win32::GdiplusSession gdiplus;
    return RUN_ALL_TESTS();
}
