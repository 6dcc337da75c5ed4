// The main window's value fields are disabled edits: they keep Qt's disabled behaviour but draw
// their text legibly, grey 109 on a face of grey 240.
#include "platform/window/qt/qt_dialog.h"
#include "resources/resources.h"

#include <QFont>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>
#include <vector>

// How a failing expectation shows a colour: "#6d6d6d".
void PrintTo(const QColor& colour, std::ostream* out) { *out << colour.name().toStdString(); }

namespace {

using namespace platform;
using platform::qt::QtDialog;

std::intptr_t Ignore(WindowHandle, std::uint32_t, WParam, LParam) { return 0; }

// WCAG 2 relative luminance and contrast ratio.
double Luminance(const QColor& colour)
{
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.red()) + 0.7152 * linear(colour.green()) + 0.0722 * linear(colour.blue());
}

double Contrast(const QColor& a, const QColor& b)
{
    const double lighter = std::max(Luminance(a), Luminance(b));
    const double darker = std::min(Luminance(a), Luminance(b));
    return (lighter + 0.05) / (darker + 0.05);
}

TEST(DisabledEdits, TheContrastFormulaGivesTheKnownRatios)
{
    EXPECT_NEAR(Contrast(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(Contrast(QColor(109, 109, 109), QColor(239, 239, 239)), 4.499, 0.001); // Qt's own window grey
    EXPECT_NEAR(Contrast(QColor(109, 109, 109), QColor(240, 240, 240)), 4.540, 0.001);
}

std::vector<int> MainWindowEdits()
{
    std::vector<int> ids = {resources::ActualEdit, resources::DecodedEdit, resources::ThresholdEdit,
                            resources::DecoderWindowEdit};
    for (const resources::ParameterRowIds& row : resources::MainWindowParameterRows)
        ids.push_back(row.valueEditId);
    return ids;
}

TEST(DisabledEdits, EveryValueFieldIsDisabledAndGreyOnTheDialogFaceAtAtLeast4Point5To1)
{
    QtDialog dialog(resources::MainDialogTemplate, &resources::MainMenuTemplate, nullptr, Ignore);
    for (const int id : MainWindowEdits()) {
        QWidget* edit = dialog.itemWidget(id);
        ASSERT_TRUE(qobject_cast<QLineEdit*>(edit) != nullptr || qobject_cast<QPlainTextEdit*>(edit) != nullptr) << id;
        EXPECT_FALSE(edit->isEnabled()) << id;
        const QColor text = edit->palette().color(QPalette::Disabled, QPalette::Text);
        const QColor background = edit->palette().color(QPalette::Disabled, QPalette::Base);
        EXPECT_EQ(text, QColor(109, 109, 109)) << id;
        EXPECT_EQ(background, QColor(240, 240, 240)) << id;
        EXPECT_GE(Contrast(text, background), 4.5) << id;
    }
}

// The colours of a widget's pixels inside its frame.
std::vector<QRgb> InnerPixels(QWidget& widget)
{
    const QImage image = widget.grab().toImage();
    std::vector<QRgb> pixels;
    for (int y = 3; y < image.height() - 3; ++y)
        for (int x = 3; x < image.width() - 3; ++x)
            pixels.push_back(image.pixel(x, y));
    return pixels;
}

TEST(DisabledEdits, TheTextIsDrawnInTheGreyOnTheFace)
{
    QtDialog dialog(resources::MainDialogTemplate, &resources::MainMenuTemplate, nullptr, Ignore);
    QFont large = dialog.clientArea().font();
    large.setPixelSize(24); // stems wide enough for pixels of the text's own colour, not only blends
    for (const int id : {resources::ThresholdEdit, resources::ActualEdit}) {
        dialog.itemWidget(id)->setFont(large);
        dialog.setItemText(id, "8888");
        std::map<int, int> greys; // grey level: pixels
        for (const QRgb pixel : InnerPixels(*dialog.itemWidget(id))) {
            ASSERT_TRUE(qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel)) << id;
            ++greys[qGray(pixel)];
        }
        ASSERT_FALSE(greys.empty());
        const auto commonest = std::max_element(greys.begin(), greys.end(),
                                                [](const auto& a, const auto& b) { return a.second < b.second; });
        EXPECT_EQ(commonest->first, 240) << id << ": the face";
        // Anti-aliasing blends the text's grey into the face: nothing is darker than the grey.
        EXPECT_EQ(greys.begin()->first, 109) << id << ": the text";
    }
}

} // namespace
