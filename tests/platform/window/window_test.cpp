#include "platform/window/headless_window.h"

#include <gtest/gtest.h>

#include <thread>

using namespace std::chrono_literals;

TEST(PostMessage, ToNoWindowFails) { EXPECT_FALSE(platform::PostMessage(nullptr, platform::WM_USER, 0, 0)); }

TEST(HeadlessWindow, DeliversPostedMessagesInPostingOrder)
{
    platform::HeadlessWindow window;
    std::thread poster([&] {
        for (int i = 0; i < 1000; ++i)
            platform::PostMessage(&window, platform::WM_USER + 1, static_cast<platform::WParam>(i), -i);
    });
    for (int i = 0; i < 1000; ++i) {
        const auto message = window.takeMessage(5s);
        ASSERT_TRUE(message);
        EXPECT_EQ(*message, (platform::PostedMessage{platform::WM_USER + 1, static_cast<platform::WParam>(i), -i}));
    }
    poster.join();
    EXPECT_FALSE(window.takeMessage());
}

TEST(HeadlessWindow, ComboBoxKeepsEntriesSortedWithTheirData)
{
    platform::HeadlessWindow window;
    EXPECT_EQ(window.comboSelection(7), platform::CB_ERR);
    const int zeta = window.comboAddString(7, "Zeta");
    window.comboSetItemData(7, zeta, 0);
    const int alpha = window.comboAddString(7, "Alpha");
    window.comboSetItemData(7, alpha, 1);
    EXPECT_EQ(alpha, 0);
    EXPECT_EQ(window.comboItemData(7, 0), 1);
    EXPECT_EQ(window.comboItemData(7, 1), 0);
    EXPECT_EQ(window.comboItemData(7, 2), platform::CB_ERR);
    window.comboSetSelection(7, 0);
    EXPECT_EQ(window.comboSelection(7), 0);
}

TEST(HeadlessWindow, TextIsCutToTheBuffer)
{
    platform::HeadlessWindow window;
    window.setItemText(3, "&Start");
    EXPECT_EQ(window.itemText(3, 10), "&Start");
    EXPECT_EQ(window.itemText(3, 4), "&St");
    window.appendEditText(3, "!");
    EXPECT_EQ(window.itemText(3, 30), "&Start!");
}
