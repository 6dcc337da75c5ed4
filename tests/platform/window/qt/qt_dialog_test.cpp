// What only the Qt backend does, beside the behaviour every backend shows (window_conformance.h):
// the dialog font's base units and the pixels they give, and properties of the widgets that
// only Qt's widgets have.
#include "platform/window/qt/qt_dialog.h"
#include "resources/resources.h"

#include "support/qt_test_window_system.h"
#include "support/required_component.h"

#include <QDialog>
#include <QFontDatabase>
#include <QLineEdit>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace platform;
using platform::qt::QtDialog;

// Ends a dialog of the procedure below with wParam as the result.
constexpr std::uint32_t FinishMessage = WM_USER + 9;

std::intptr_t EndOnFinish(WindowHandle window, std::uint32_t message, WParam wParam, LParam)
{
    if (message == FinishMessage)
        window->endDialog(static_cast<std::intptr_t>(wParam));
    return 0;
}

class QtDialogTest : public ::testing::Test {
protected:
    // Runs a dialog of the program's templates; `inLoop` runs once its modal loop is going.
    std::intptr_t Run(int templateId, std::function<void(QtDialog&)> inLoop)
    {
        return system.run(instance, templateId, EndOnFinish, std::move(inLoop));
    }

    qt::QtTestWindowSystem system;
    Instance instance{resources::KorvaleResources(), &system};
};

TEST_F(QtDialogTest, DialogUnitsBecomePixelsFromTheDialogFont)
{
    KORVALE_REQUIRE_COMPONENT(QFontDatabase::hasFamily(QStringLiteral("WenQuanYi Micro Hei")),
                              "WenQuanYi Micro Hei is not installed");
    Run(resources::MainDialog, [](QtDialog& dialog) {
        EXPECT_EQ(qt::DialogFontBaseUnits(dialog.widget().font()), (BaseUnits{6, 13}));
        EXPECT_EQ(dialog.clientArea().size(), QSize(575, 333)); // 275 above the status line and strip
        const auto* bar = dialog.widget().findChild<QMenuBar*>();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(dialog.widget().height(), 333 + bar->height());
        EXPECT_EQ(dialog.itemWidget(resources::SpectrumFrame)->geometry(), QRect(11, 76, 192, 187));
        EXPECT_EQ(dialog.itemSize(resources::SpectrumFrame), (Size{192, 187}));
        EXPECT_EQ(dialog.itemWidget(resources::StartStopButton)->geometry(), QRect(270, 26, 75, 24));
        ASSERT_EQ(bar->actions().size(), 3);
        EXPECT_EQ(bar->actions()[0]->text(), QStringLiteral("文件(&F)"));
        EXPECT_EQ(dialog.widget().windowTitle(), QStringLiteral("KORVALE"));
        dialog.post(FinishMessage, IDOK, 0);
    });
}

TEST_F(QtDialogTest, RightAlignedEditsAndTheFixedPitchFontAreTheWidgetsOwn)
{
    Run(resources::MainDialog, [](QtDialog& dialog) {
        EXPECT_EQ(static_cast<QLineEdit*>(dialog.itemWidget(resources::ThresholdEdit))->alignment()
                      & Qt::AlignHorizontal_Mask,
                  Qt::AlignRight);
        FontHandle font = CreateFixedPitchFont();
        dialog.setItemFont(resources::DecoderWindowEdit, font);
        DeleteFont(font);
        // The request, whatever the fonts installed make of it.
        EXPECT_EQ(dialog.itemWidget(resources::DecoderWindowEdit)->font().toString().toStdString(),
                  QFontDatabase::systemFont(QFontDatabase::FixedFont).toString().toStdString());
        dialog.post(FinishMessage, IDOK, 0);
    });
}

} // namespace
