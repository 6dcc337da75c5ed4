// A window system for tests of a backend's own dialogs (Qt's, the system's): it builds each
// dialog as the backend's window system does, hands it and its template to the test once it is
// on the screen and its loop runs (from inside that loop, on the main thread), and keeps it,
// its posting refused, until the system goes, so that a test may still ask it about itself.
//
// The backend's support header gives, beside the dialog class, IsShown(dialog) and
// WhenTrue(dialog, condition, action, onGiveUp): look at the condition on every few
// milliseconds of whichever loop the dialog's thread runs, and act once it holds. Its window
// driver may build on TestSystemDriver.
#pragma once

#include "platform/window/dialog.h"

#include "support/window_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

template <typename Dialog> class TestWindowSystem : public WindowSystem {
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
            *dialogs_
                 .emplace_back(Built{std::make_unique<Dialog>(dialog, menu, dynamic_cast<Dialog*>(owner), procedure),
                                     &dialog, menu})
                 .dialog;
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

    // Runs the dialog of the template with `procedure`; `whenShown` runs in its loop once it is
    // on the screen.
    std::intptr_t run(const Instance& instance, int templateId, DialogProc procedure,
                      std::function<void(Dialog&)> whenShown)
    {
        onShown = [templateId, whenShown = std::move(whenShown)](Dialog& dialog, const DialogTemplate& source) {
            if (source.id == templateId)
                whenShown(dialog);
        };
        return DialogBoxParam(&instance, templateId, nullptr, procedure, 0);
    }

    // The templates a dialog of this system was built from; nullptr for any other window.
    const DialogTemplate* templateOf(WindowHandle window) const { return find(window).source; }
    const MenuTemplate* menuOf(WindowHandle window) const { return find(window).menu; }
    std::size_t dialogsRun() const { return dialogs_.size(); }

    std::function<void(Dialog&, const DialogTemplate&)> onShown;

private:
    struct Built {
        std::unique_ptr<Dialog> dialog;
        const DialogTemplate* source = nullptr;
        const MenuTemplate* menu = nullptr;
    };

    const Built& find(WindowHandle window) const
    {
        static const Built none;
        const auto found = std::find_if(dialogs_.begin(), dialogs_.end(),
                                        [window](const Built& built) { return built.dialog.get() == window; });
        return found != dialogs_.end() ? *found : none;
    }

    std::vector<Built> dialogs_;
};

// What the window driver of a backend with such dialogs takes from this system.
template <typename Dialog> class TestSystemDriver : public WindowDriver {
public:
    TestSystemDriver()
    {
        system_.onShown = [this](Dialog& dialog, const DialogTemplate& source) {
            if (onShown)
                onShown(&dialog, source.id);
        };
    }

    WindowSystem& system() override { return system_; }
    int templateOf(WindowHandle dialog) override { return system_.templateOf(dialog)->id; }
    std::size_t dialogsRun() override { return system_.dialogsRun(); }

protected:
    TestWindowSystem<Dialog> system_;
};

} // namespace platform
