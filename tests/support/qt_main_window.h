// Runs the whole desktop window on Qt for tests and measurements: the real widgets, settings in
// memory, the log in a scratch directory and the wave-input devices the caller gives.
#pragma once

#include "platform/audio/wave_in_sources.h"
#include "platform/window/qt/qt_dialog.h"
#include "resources/resources.h"
#include "support/memory_registry.h"
#include "ui/app_instance.h"
#include "ui/main_window.h"
#include "ui/win_main.h"

#include "support/decoder_state.h"
#include "support/qt_test_window_system.h"
#include "support/scratch_directory.h"
#include "support/service_scopes.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QtMainWindowSession {
public:
    explicit QtMainWindowSession(std::vector<std::unique_ptr<platform::WaveInSource>> sources = {})
    {
        ResetDecoderState();
        waveIn_.add(std::move(sources));
        platform::InstallWaveInSystem(&waveIn_);
        KeepLogDirectory(logs_.file(""));
    }
    ~QtMainWindowSession()
    {
        KeepLogDirectory({});
        KeepAppInstance(nullptr);
        platform::InstallWaveInSystem(nullptr);
    }
    QtMainWindowSession(const QtMainWindowSession&) = delete;
    QtMainWindowSession& operator=(const QtMainWindowSession&) = delete;

    // Runs WinMain; `onDialog` is called on the main thread, inside each dialog's running loop,
    // with every dialog the program opens and the ID of its template.
    int run(std::function<void(platform::qt::QtDialog&, int templateId)> onDialog)
    {
        windows_.onShown = [onDialog](platform::qt::QtDialog& dialog, const platform::DialogTemplate& source) {
            onDialog(dialog, source.id);
        };
        return WinMain(&instance_);
    }

    const ScratchDirectory& logs() const { return logs_; }
    platform::MemoryRegistry& registry() { return registry_; }

private:
    platform::MemoryRegistry registry_;
    RegistryScope registryScope_{registry_};
    platform::SourceWaveInSystem waveIn_;
    platform::qt::QtTestWindowSystem windows_;
    platform::Instance instance_{resources::KorvaleResources(), &windows_};
    ScratchDirectory logs_;
};

// The texts of the main window's controls, as the widgets show them.
inline std::string WidgetText(platform::qt::QtDialog& dialog, int id)
{
    QWidget* widget = dialog.itemWidget(id);
    if (auto* edit = qobject_cast<QPlainTextEdit*>(widget))
        return edit->toPlainText().toStdString();
    if (auto* line = qobject_cast<QLineEdit*>(widget))
        return line->text().toStdString();
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text().toStdString();
    return {};
}

inline std::vector<std::string> HistoryEntries(platform::qt::QtDialog& dialog)
{
    std::vector<std::string> entries;
    if (auto* list = qobject_cast<QListWidget*>(dialog.itemWidget(resources::HistoryList)))
        for (int i = 0; i < list->count(); ++i)
            entries.push_back(list->item(i)->text().toStdString());
    return entries;
}
