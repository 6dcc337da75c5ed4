// The main window on a screen scaled by two (scaled_main.cpp): laid out in the same logical
// pixels as at 96 dpi, so drawn twice as large in the screen's own pixels, with no control over
// another.
#include "platform/window/qt/qt_dialog.h"
#include "resources/resources.h"

#include "support/qt_test_window_system.h"
#include "support/required_component.h"

#include <QDialog>
#include <QFontDatabase>
#include <QList>
#include <QPixmap>

#include <gtest/gtest.h>

#include <span>

namespace {

using namespace platform;
using platform::qt::QtDialog;

constexpr std::uint32_t FinishMessage = WM_USER + 9;

std::intptr_t EndOnFinish(WindowHandle window, std::uint32_t message, WParam wParam, LParam)
{
    if (message == FinishMessage)
        window->endDialog(static_cast<std::intptr_t>(wParam));
    return 0;
}

TEST(ScaledScreen, TheMainWindowIsTwiceAsLargeAndNoControlLiesOverAnother)
{
    KORVALE_REQUIRE_COMPONENT(QFontDatabase::hasFamily(QStringLiteral("WenQuanYi Micro Hei")),
                              "WenQuanYi Micro Hei is not installed");
    qt::QtTestWindowSystem system;
    Instance instance{resources::KorvaleResources(), &system};
    system.run(instance, resources::MainDialog, EndOnFinish, [](QtDialog& dialog) {
        EXPECT_DOUBLE_EQ(dialog.widget().devicePixelRatioF(), 2.0);
        EXPECT_EQ(dialog.clientArea().size(), QSize(575, 333)); // logical pixels, as at 96 dpi
        const QPixmap shown = dialog.widget().grab();
        EXPECT_EQ(shown.size(), dialog.widget().size() * 2);
        // The controls in the template's order; a pair the template itself lays over one another
        // (a label one unit into the edit below it; a combo box's dropped list) is the template's.
        const std::span<const ControlTemplate> source = resources::MainDialogTemplate.controls;
        const QList<QWidget*> controls = dialog.clientArea().findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        ASSERT_EQ(static_cast<std::size_t>(controls.size()), source.size());
        const auto inTemplate = [](const DialogRect& a, const DialogRect& b) {
            return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
        };
        for (std::size_t i = 0; i < source.size(); ++i) {
            for (std::size_t j = i + 1; j < source.size(); ++j) {
                const QWidget* a = controls[static_cast<qsizetype>(i)];
                const QWidget* b = controls[static_cast<qsizetype>(j)];
                if (inTemplate(source[i].rect, source[j].rect) || !a->isVisible() || !b->isVisible())
                    continue;
                EXPECT_FALSE(a->geometry().intersects(b->geometry()))
                    << "controls " << source[i].id << " and " << source[j].id << " (template order " << i << ", " << j
                    << ")";
            }
        }
        dialog.post(FinishMessage, IDOK, 0);
    });
}

} // namespace
