#include "platform/window/qt/qt_dialog.h"
#include "resources/resources.h"
#include "ui/about_box.h"
#include "ui/app_instance.h"
#include "ui/spectrum_view.h"

#include "support/qt_test_window_system.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using namespace platform;
using platform::qt::QtDialog;

struct Seen {
    int dialog; // template ID
    std::uint32_t message;
    WParam wParam;
    LParam lParam;
    bool operator==(const Seen&) const = default;
};

std::vector<Seen> seen;
// Ends a dialog of the recording procedure.
constexpr std::uint32_t FinishMessage = WM_USER + 9;
std::function<void(WindowHandle, std::uint32_t, WParam, LParam)> onMessage;
qt::QtTestWindowSystem* dialogs = nullptr; // the running test's

std::intptr_t RecordingProc(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam)
{
    const int id = dialogs->templateOf(window)->id;
    seen.push_back({id, message, wParam, lParam});
    if (onMessage)
        onMessage(window, message, wParam, lParam);
    if (message == FinishMessage)
        window->endDialog(static_cast<std::intptr_t>(wParam));
    return 0;
}

std::vector<Seen> SeenOf(std::uint32_t message)
{
    std::vector<Seen> matching;
    for (const Seen& s : seen) {
        if (s.message == message)
            matching.push_back(s);
    }
    return matching;
}

class QtDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        seen.clear();
        onMessage = nullptr;
        instance = Instance{resources::KorvaleResources(), &system};
        KeepAppInstance(&instance);
        dialogs = &system;
    }
    void TearDown() override
    {
        dialogs = nullptr;
        KeepAppInstance(nullptr);
        onMessage = nullptr;
    }

    // Runs a dialog of the program's templates; `inLoop` runs once its modal loop is going.
    std::intptr_t Run(int templateId, std::function<void(QtDialog&)> inLoop)
    {
        system.onShown = [inLoop = std::move(inLoop), templateId](QtDialog& dialog, const DialogTemplate& source) {
            if (source.id == templateId)
                inLoop(dialog);
        };
        return DialogBoxParam(&instance, templateId, nullptr, RecordingProc, 0);
    }

    qt::QtTestWindowSystem system;
    Instance instance;
};

TEST_F(QtDialogTest, DialogUnitsBecomePixelsFromTheDialogFont)
{
    if (!QFontDatabase::hasFamily(QStringLiteral("WenQuanYi Micro Hei")))
        GTEST_SKIP() << "WenQuanYi Micro Hei is not installed";
    Run(resources::MainDialog, [](QtDialog& dialog) {
        const QFontMetrics metrics(dialog.widget().font());
        EXPECT_EQ(BaseUnitsFromAlphabet(metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")),
                                        metrics.height()),
                  (BaseUnits{6, 13}));
        EXPECT_EQ(dialog.clientArea().size(), QSize(575, 275));
        const auto* bar = dialog.widget().findChild<QMenuBar*>();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(dialog.widget().height(), 275 + bar->height());
        EXPECT_EQ(dialog.itemWidget(resources::SpectrumFrame)->geometry(), QRect(11, 76, 192, 187));
        EXPECT_EQ(dialog.itemSize(resources::SpectrumFrame), (Size{192, 187}));
        EXPECT_EQ(dialog.itemWidget(resources::StartStopButton)->geometry(), QRect(270, 26, 75, 24));
        ASSERT_EQ(bar->actions().size(), 3);
        EXPECT_EQ(bar->actions()[0]->text(), QStringLiteral("文件(&F)"));
        EXPECT_EQ(dialog.widget().windowTitle(), QStringLiteral("KORVALE"));
        dialog.post(FinishMessage, IDOK, 0);
    });
}

TEST_F(QtDialogTest, PostsFromAnotherThreadReachTheMainWindowWhileTheAboutBoxIsOpen)
{
    WindowHandle mainWindow = nullptr;
    QtDialog* aboutBox = nullptr;
    std::vector<bool> aboutOpenAtKey;
    system.onShown = [&](QtDialog& dialog, const DialogTemplate& source) {
        if (source.id == resources::MainDialog) {
            mainWindow = &dialog;
            dialog.post(WM_COMMAND, resources::AboutCommand, 0);
            return;
        }
        aboutBox = &dialog;
        std::thread worker([&] {
            for (int key = 0; key < 3; ++key)
                PostMessage(mainWindow, WM_USER + 1, static_cast<WParam>('1' + key), key);
        });
        worker.join();
    };
    onMessage = [&](WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam) {
        if (message == WM_COMMAND && LoWord(wParam) == resources::AboutCommand) {
            RunAboutBox(window);
            window->endDialog(IDOK);
        }
        if (message == WM_USER + 1) {
            aboutOpenAtKey.push_back(aboutBox != nullptr && aboutBox->widget().isVisible());
            if (lParam == 2)
                QTest::keyClick(&aboutBox->widget(), Qt::Key_Escape);
        }
    };
    EXPECT_EQ(DialogBoxParam(&instance, resources::MainDialog, nullptr, RecordingProc, 0), IDOK);
    const std::vector<Seen> keys = SeenOf(WM_USER + 1);
    ASSERT_EQ(keys.size(), 3u);
    for (int key = 0; key < 3; ++key)
        EXPECT_EQ(keys[static_cast<std::size_t>(key)], (Seen{resources::MainDialog, WM_USER + 1, static_cast<WParam>('1' + key), key}));
    EXPECT_EQ(aboutOpenAtKey, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(seen.back(), (Seen{resources::MainDialog, WM_DESTROY, 0, 0}));
}

TEST_F(QtDialogTest, ArrowClicksGiveALineRequestThenEndScroll)
{
    Run(resources::MainDialog, [](QtDialog& dialog) {
        QWidget* arrows = dialog.itemWidget(resources::ThresholdScroll);
        ASSERT_NE(arrows, nullptr);
        const QPoint upper(arrows->width() / 2, 2);
        const QPoint lower(arrows->width() / 2, arrows->height() - 3);
        QTest::mousePress(arrows, Qt::LeftButton, {}, upper);
        QTest::mouseRelease(arrows, Qt::LeftButton, {}, upper);
        QTest::mousePress(arrows, Qt::LeftButton, {}, lower);
        QTest::mouseRelease(arrows, Qt::LeftButton, {}, lower);
        dialog.post(FinishMessage, IDOK, 0);
    });
    EXPECT_EQ(SeenOf(WM_VSCROLL), (std::vector<Seen>{{resources::MainDialog, WM_VSCROLL, SB_LINEUP, 0},
                                                    {resources::MainDialog, WM_VSCROLL, SB_ENDSCROLL, 0},
                                                    {resources::MainDialog, WM_VSCROLL, SB_LINEDOWN, 0},
                                                    {resources::MainDialog, WM_VSCROLL, SB_ENDSCROLL, 0}}));
}

TEST_F(QtDialogTest, EnterEscapeAndTheCloseBoxBecomeCommands)
{
    Run(resources::MainDialog, [](QtDialog& dialog) {
        QTest::keyClick(&dialog.widget(), Qt::Key_Return);    // no push button has the focus
        QTest::keyClick(&dialog.widget(), Qt::Key_Escape);
        dialog.widget().close();
        QWidget* button = dialog.itemWidget(resources::StartStopButton);
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Return);              // the focused push button's own command
        QTest::mouseClick(button, Qt::LeftButton);
        dialog.post(FinishMessage, 5, 0);
    });
    const std::vector<Seen> expected = {
        {resources::MainDialog, WM_COMMAND, IDOK, 0},
        {resources::MainDialog, WM_COMMAND, IDCANCEL, 0},
        {resources::MainDialog, WM_COMMAND, IDCANCEL, 0},
        {resources::MainDialog, WM_COMMAND, resources::StartStopButton, 0},
        {resources::MainDialog, WM_COMMAND, resources::StartStopButton, 0},
    };
    EXPECT_EQ(SeenOf(WM_COMMAND), expected);
}

TEST_F(QtDialogTest, EnterInTheAboutBoxIsItsDefaultButtonAndEndsIt)
{
    system.onShown = [](QtDialog& dialog, const DialogTemplate&) {
        QTest::keyClick(&dialog.widget(), Qt::Key_Enter, Qt::KeypadModifier);
    };
    EXPECT_EQ(DialogBoxParam(&instance, resources::AboutDialog, nullptr, AboutProc, 0), IDOK);
    system.onShown = [](QtDialog& dialog, const DialogTemplate&) { dialog.widget().close(); };
    EXPECT_EQ(DialogBoxParam(&instance, resources::AboutDialog, nullptr, AboutProc, 0), IDOK);
    system.onShown = [](QtDialog& dialog, const DialogTemplate&) { QTest::mouseClick(dialog.itemWidget(IDOK), Qt::LeftButton); };
    EXPECT_EQ(DialogBoxParam(&instance, resources::AboutDialog, nullptr, AboutProc, 0), IDOK);
}

TEST_F(QtDialogTest, EnterInAFocusedEditIsTheDefaultButtonOfTheParametersDialog)
{
    Run(resources::ParametersDialog, [](QtDialog& dialog) {
        const int units = resources::FirstParameterEdit + 3;
        dialog.setItemText(units, "\xB0" "C");
        auto* edit = static_cast<QLineEdit*>(dialog.itemWidget(units));
        EXPECT_EQ(edit->text(), QStringLiteral("°C"));
        EXPECT_TRUE(edit->isEnabled());
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("µ"));
        EXPECT_EQ(dialog.itemText(units, 30), "\xB0" "C\xB5");
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClick(edit, Qt::Key_Escape);
        EXPECT_EQ(dialog.widget().windowTitle(), QStringLiteral("KORVALE 参数"));
        dialog.post(FinishMessage, 0, 0);
    });
    EXPECT_EQ(SeenOf(WM_COMMAND), (std::vector<Seen>{{resources::ParametersDialog, WM_COMMAND, IDOK, 0},
                                                    {resources::ParametersDialog, WM_COMMAND, IDCANCEL, 0}}));
}

TEST_F(QtDialogTest, UserChoicesInListsAndCombosNotify)
{
    Run(resources::MainDialog, [](QtDialog& dialog) {
        dialog.listAddString(resources::HistoryList, "AB 01");
        dialog.listAddString(resources::HistoryList, "CD 02");
        auto* list = static_cast<QListWidget*>(dialog.itemWidget(resources::HistoryList));
        list->setCurrentRow(1); // as a click does
        dialog.comboAddString(resources::DeviceList, "one");
        auto* combo = static_cast<QComboBox*>(dialog.itemWidget(resources::DeviceList));
        Q_EMIT combo->activated(0);
        dialog.post(FinishMessage, 0, 0);
    });
    EXPECT_EQ(SeenOf(WM_COMMAND),
              (std::vector<Seen>{{resources::MainDialog, WM_COMMAND, MakeWParam(resources::HistoryList, LBN_SELCHANGE), 0},
                                 {resources::MainDialog, WM_COMMAND, MakeWParam(resources::DeviceList, CBN_SELCHANGE), 0}}));
}

TEST_F(QtDialogTest, TextsAreWindows1252AtTheProgramsSide)
{
    Run(resources::MainDialog, [](QtDialog& dialog) {
        const int units = resources::MainWindowParameterRows[0].unitsLabelId;
        EXPECT_EQ(dialog.itemText(units, 30), "?? 1"); // the template's caption "单位 1" as the program reads it
        dialog.setItemText(units, "\xB0" "C");
        EXPECT_EQ(static_cast<QLabel*>(dialog.itemWidget(units))->text(), QStringLiteral("°C"));
        EXPECT_EQ(dialog.itemText(units, 30), "\xB0" "C");
        static_cast<QLabel*>(dialog.itemWidget(units))->setText(QStringLiteral("€ 单"));
        EXPECT_EQ(dialog.itemText(units, 30), "\x80 ?");
        EXPECT_EQ(dialog.itemText(resources::StartStopButton, 10), "&Start");
        EXPECT_EQ(dialog.itemText(resources::StartStopButton, 4), "&St");
        dialog.post(FinishMessage, IDOK, 0);
    });
}

TEST_F(QtDialogTest, EditsListsAndCombosKeepWhatTheProgramGives)
{
    Run(resources::MainDialog, [](QtDialog& dialog) {
        dialog.appendEditText(resources::ActualEdit, "12");
        dialog.appendEditText(resources::ActualEdit, "3A");
        EXPECT_EQ(dialog.itemText(resources::ActualEdit, 100), "123A");
        dialog.setItemText(resources::ActualEdit, "a\r\nb");
        EXPECT_EQ(static_cast<QPlainTextEdit*>(dialog.itemWidget(resources::ActualEdit))->toPlainText(), QStringLiteral("a\nb"));
        EXPECT_EQ(dialog.itemText(resources::ActualEdit, 100), "a\r\nb");
        EXPECT_FALSE(dialog.itemWidget(resources::ActualEdit)->isEnabled());
        EXPECT_EQ(static_cast<QLineEdit*>(dialog.itemWidget(resources::ThresholdEdit))->alignment() & Qt::AlignHorizontal_Mask,
                  Qt::AlignRight);

        EXPECT_EQ(dialog.comboSelection(resources::DeviceList), CB_ERR);
        for (const char* name : {"USB Audio", "alsa default", "HDA Intel"})
            dialog.comboSetItemData(resources::DeviceList, dialog.comboAddString(resources::DeviceList, name), name[0]);
        EXPECT_EQ(dialog.comboSelection(resources::DeviceList), CB_ERR);
        auto* combo = static_cast<QComboBox*>(dialog.itemWidget(resources::DeviceList));
        EXPECT_EQ(combo->itemText(0), QStringLiteral("alsa default"));
        EXPECT_EQ(combo->itemText(1), QStringLiteral("HDA Intel"));
        EXPECT_EQ(dialog.comboItemData(resources::DeviceList, 2), 'U');
        EXPECT_EQ(dialog.comboItemData(resources::DeviceList, 3), CB_ERR);
        dialog.comboSetSelection(resources::DeviceList, 1);
        EXPECT_EQ(dialog.comboSelection(resources::DeviceList), 1);
        EXPECT_EQ(dialog.itemText(resources::DeviceList, 30), "HDA Intel");

        EXPECT_EQ(dialog.listAddString(resources::HistoryList, "AB 01"), 0);
        EXPECT_EQ(dialog.listAddString(resources::HistoryList, "CD 02"), 1);
        dialog.listSetSelection(resources::HistoryList, 1);
        EXPECT_EQ(dialog.listCount(resources::HistoryList), 2);

        dialog.enableItem(resources::DeviceList, false);
        EXPECT_FALSE(combo->isEnabled());
        dialog.showItem(resources::MainWindowParameterRows[4].valueEditId, false);
        EXPECT_TRUE(dialog.itemWidget(resources::MainWindowParameterRows[4].valueEditId)->isHidden());

        FontHandle font = CreateFixedPitchFont();
        dialog.setItemFont(resources::DecoderWindowEdit, font);
        DeleteFont(font);
        // Qt's own fixed-pitch guess depends on the installed fonts, so the test checks the request
        // and the resulting glyphs instead.
        const QFont decoderFont = dialog.itemWidget(resources::DecoderWindowEdit)->font();
        EXPECT_EQ(decoderFont.toString().toStdString(), QFontDatabase::systemFont(QFontDatabase::FixedFont).toString().toStdString());
        const QFontMetrics metrics(decoderFont);
        for (const char glyph : std::string_view("iW.m 9F"))
            EXPECT_EQ(metrics.horizontalAdvance(QLatin1Char(glyph)), metrics.horizontalAdvance(QLatin1Char('0'))) << glyph;
        dialog.post(FinishMessage, IDOK, 0);
    });
    // Programmatic selections notify nothing.
    EXPECT_TRUE(SeenOf(WM_COMMAND).empty());
}

TEST_F(QtDialogTest, MessageBoxesAreOwnedModalAndKeepDispatching)
{
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Run(resources::MainDialog, [&](QtDialog& dialog) {
        QTimer::singleShot(0, &dialog.widget(), [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            text = box->text();
            title = box->windowTitle();
            icon = box->icon();
            EXPECT_EQ(box->parentWidget(), &dialog.widget());
            dialog.post(WM_USER, 0, 0); // dispatched while the box is open
            QTimer::singleShot(0, box, [box] { box->button(QMessageBox::Ok)->click(); });
        });
        EXPECT_EQ(dialog.messageBox("Could not open log file", "KORVALE", MB_OK | MB_ICONWARNING), IDOK);
        EXPECT_EQ(SeenOf(WM_USER).size(), 1u);
        dialog.post(FinishMessage, IDOK, 0);
    });
    EXPECT_EQ(text, QStringLiteral("Could not open log file"));
    EXPECT_EQ(title, QStringLiteral("KORVALE"));
    EXPECT_EQ(icon, QMessageBox::Warning);
}

TEST_F(QtDialogTest, DrawingGoesIntoTheControlsImageClippedToIt)
{
    Run(resources::MainDialog, [](QtDialog& dialog) {
        DeviceContext* context = dialog.getItemDC(resources::SpectrumFrame);
        ASSERT_NE(context, nullptr);
        context->fillRect({0, 0, 192, 187}, SystemColour::WindowBackground);
        context->moveTo(5, 187);
        context->lineTo(5, -50);  // reaches above the frame
        context->moveTo(0, 100);
        context->lineTo(192, 100);
        dialog.releaseItemDC(resources::SpectrumFrame, context);
        const QImage shown = dialog.itemWidget(resources::SpectrumFrame)->grab().toImage();
        ASSERT_EQ(shown.size(), QSize(192, 187));
        const QRgb background = dialog.widget().palette().color(QPalette::Base).rgb();
        EXPECT_EQ(shown.pixel(5, 0) & 0xFFFFFF, 0u);
        EXPECT_EQ(shown.pixel(5, 186) & 0xFFFFFF, 0u);
        EXPECT_EQ(shown.pixel(191, 100) & 0xFFFFFF, 0u);
        EXPECT_EQ(shown.pixel(6, 50), background);
        EXPECT_EQ(shown.pixel(0, 0), background); // the fill covers the frame's own border
        dialog.post(FinishMessage, IDOK, 0);
    });
}

TEST_F(QtDialogTest, TheSpectrumViewDrawsThroughTheWidgets)
{
    DecoderContext& context = TheDecoderContext();
    context.ContextLock.create();
    context.analyser.lock.create();
    std::int32_t magnitudes[analysis::BinCount];
    for (std::int32_t k = 0; k < analysis::BinCount; ++k)
        magnitudes[k] = k == 11 ? 20000 : 1;
    StoreSpectrumSnapshot(context, magnitudes);
    SetDetectionLevel(context, 10000);
    SetRunning(context, 1);
    context.analyser.peak = 20000;
    Run(resources::MainDialog, [](QtDialog& dialog) {
        DrawSpectrum(TheDecoderContext(), &dialog);
        const QImage shown = dialog.itemWidget(resources::SpectrumFrame)->grab().toImage();
        // 192 px wide: bin 11 covers columns 16 and 17; the scale is 20000 over 187 rows.
        EXPECT_EQ(shown.pixel(16, 1) & 0xFFFFFF, 0u);
        EXPECT_EQ(shown.pixel(17, 186) & 0xFFFFFF, 0u);
        EXPECT_NE(shown.pixel(18, 1) & 0xFFFFFF, 0u);
        EXPECT_NE(shown.pixel(16, 0) & 0xFFFFFF, 0u); // full height stops below the top row
        const int thresholdY = 187 - static_cast<int>(10000 / (20000.0 / 187));
        EXPECT_EQ(shown.pixel(100, thresholdY) & 0xFFFFFF, 0u);
        dialog.post(FinishMessage, IDOK, 0);
    });
    SetRunning(context, 0);
    context.analyser.peak = 0;
    context.analyser.lock.destroy();
    context.ContextLock.destroy();
}

} // namespace
