// A window system for tests of a backend's own dialogs (Qt's, the system's): it builds each
// dialog as the backend's window system does, hands it and its template to the test once it is
// on the screen and its loop runs (from inside that loop, on the main thread), and keeps it,
// its posting refused, until the system goes, so that a test may still ask it about itself.
//
// The backend's support header gives, beside the dialog class, IsShown(dialog) and
// WhenTrue(dialog, condition, action, onGiveUp): look at the condition on every few
// milliseconds of whichever loop the dialog's thread runs, and act once it holds.
#pragma once

#include "platform/window/dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

template <typename Dialog>
class TestWindowSystem : public WindowSystem {
public:
    TestWindowSystem() = default;
    // The dialogs go newest first: a dialog may be its owner's child.
    ~TestWindowSystem() override
    {
        while (!dialogs_.empty())
            dialogs_.pop_back();
    }
    TestWindowSystem(const TestWindowSystem&) = delete;
    TestWindowSystem& operator=(const TestWindowSystem&) = delete;

    std::intptr_t runModal(const DialogTemplate& dialog, const MenuTemplate* menu, WindowHandle owner,
                           DialogProc procedure, LParam initParam) override
    {
        Dialog& window =
            *dialogs_.emplace_back(std::make_unique<Dialog>(dialog, menu, dynamic_cast<Dialog*>(owner), procedure), &dialog)
                 .first;
        // A dialog that ends before it shows is not waited for.
        const auto ended = std::make_shared<bool>(false);
        WhenTrue(
            window, [&window, ended] { return *ended || IsShown(window); },
            [this, &window, &dialog, ended] {
                if (!*ended && onShown)
                    onShown(window, dialog);
            },
            [&window, &dialog] {
                ADD_FAILURE() << "dialog " << dialog.id << " never showed";
                window.endDialog(-1);
            });
        const std::intptr_t result = window.run(initParam);
        *ended = true;
        return result;
    }

    // The template a dialog of this system was built from; nullptr for any other window.
    const DialogTemplate* templateOf(WindowHandle window) const
    {
        for (const auto& [dialog, source] : dialogs_) {
            if (dialog.get() == window)
                return source;
        }
        return nullptr;
    }

    std::function<void(Dialog&, const DialogTemplate&)> onShown;

private:
    std::vector<std::pair<std::unique_ptr<Dialog>, const DialogTemplate*>> dialogs_;
};

} // namespace platform
