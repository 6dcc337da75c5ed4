// A dialog built from a template as Qt widgets, driven by a dialog procedure.
#pragma once

#include "platform/window/dialog_template.h"
#include "platform/window/dialog_units.h"
#include "platform/window/window.h"

#include <QFont>
#include <QPalette>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class QDialog;
class QTimer;
class QWidget;

namespace platform::qt {

class Canvas;
class CanvasOverlay;

// The base units of a dialog's font, as Windows computes them from its letters and its height.
BaseUnits DialogFontBaseUnits(const QFont& font);

// The dialog's font is the template's face where installed, else WenQuanYi Micro Hei, else the
// application font, at the template's point size as a pixel height rounded from the screen's
// logical resolution; its base units lay the dialog out.
class QtDialog final : public Window {
public:
    QtDialog(const DialogTemplate& dialog, const MenuTemplate* menu, QtDialog* owner, DialogProc procedure);
    ~QtDialog() override;
    QtDialog(const QtDialog&) = delete;
    QtDialog& operator=(const QtDialog&) = delete;

    // WM_INITDIALOG, the modal loop until endDialog, WM_DESTROY; the endDialog result.
    std::intptr_t run(LParam initParam);

    // Any thread: queued as an event of the dialog, delivered in posting order by whichever
    // event loop runs (this dialog's, a nested dialog's or a message box's).
    bool post(std::uint32_t message, WParam wParam, LParam lParam) override;

    void setItemText(int id, std::string_view text) override;
    std::string itemText(int id, std::size_t bufferSize) override;
    void showItem(int id, bool visible) override;
    void enableItem(int id, bool enabled) override;
    void appendEditText(int id, std::string_view text) override;
    void focusEdit(int id) override;
    int listAddString(int id, std::string_view text) override;
    int listCount(int id) override;
    void listSetSelection(int id, int index) override;
    int listSelection(int id) override;
    void listSetItemTip(int id, int index, std::string_view text) override;
    void setItemTip(int id, std::string_view text) override;
    int comboAddString(int id, std::string_view text) override;
    void comboSetItemData(int id, int index, std::intptr_t data) override;
    std::intptr_t comboItemData(int id, int index) override;
    int comboSelection(int id) override;
    void comboSetSelection(int id, int index) override;
    bool hasItem(int id) override;
    Size itemSize(int id) override;
    DeviceContext* getItemDC(int id) override;
    void releaseItemDC(int id, DeviceContext* context) override;
    void setItemFont(int id, FontHandle font) override;
    void setItemTextColour(int id, TextColour colour) override;
    // A QTimer of the dialog whose timeouts come to the procedure as WM_TIMER; stopped at WM_DESTROY.
    void setTimer(WParam timerId, std::uint32_t periodMs) override;
    void killTimer(WParam timerId) override;
    int messageBox(std::string_view text, std::string_view caption, std::uint32_t style) override;
    void endDialog(std::intptr_t result) override;

    // The widgets, for the window system and for tests.
    QDialog& widget();
    QWidget& clientArea();
    QWidget* itemWidget(int id);

private:
    class Dialog;
    struct Control {
        int id = IDC_STATIC;
        ControlClass controlClass = ControlClass::Static;
        std::uint32_t style = 0;
        QWidget* widget = nullptr;
        QPalette standardPalette; // as the widget was made: its legible colours for every state
        CanvasOverlay* overlay = nullptr;
        std::unique_ptr<Canvas> canvas;
    };

    void buildControls(const DialogTemplate& dialog);
    void buildMenu(const MenuTemplate& menu);
    Control* item(int id);
    void focusFirstTabStop();
    // Calls the procedure, as the widgets' notifications do.
    std::intptr_t deliver(std::uint32_t message, WParam wParam, LParam lParam);
    int enterCommand() const; // what Enter sends with the focus on no push button

    DialogProc procedure_;
    std::unique_ptr<Dialog> dialog_;
    QWidget* client_ = nullptr;
    QFont font_;
    BaseUnits baseUnits_;
    std::vector<Control> controls_;
    std::map<WParam, QTimer*> timers_; // children of the dialog
    int defaultButton_ = IDOK;
    std::intptr_t result_ = 0;
    bool ended_ = false;

    std::mutex postMutex_; // posting threads against the dialog's destruction
    bool destroyed_ = false;
};

} // namespace platform::qt
