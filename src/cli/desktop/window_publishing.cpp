#include "cli/desktop/window_publishing.h"

#include "cli/options/desktop_options.h"
#include "cli/outputs/frame_report.h"
#include "platform/core/console.h"

namespace cli {

std::unique_ptr<WindowPublishing> WindowPublishing::Start(const MqttOptions& options, std::FILE* errors,
                                                          std::string& error)
{
    platform::BrokerLogin login;
    if (!LoadMqttLogin(options, login, error))
        return nullptr;
    std::unique_ptr<WindowPublishing> publishing(new WindowPublishing(errors));
    publishing->publishing_ = TelemetryPublishing::Start(
        options, std::move(login),
        [raw = publishing.get()](NoticeKind kind, const std::string& text) { raw->notice(kind, text); }, error);
    if (!publishing->publishing_)
        return nullptr;
    return publishing;
}

void WindowPublishing::windowCreated(platform::WindowHandle window)
{
    const std::lock_guard lock(mutex_);
    window_ = window;
    if (!pending_.empty()) // told before the window was there
        window_->post(NoticeMessage, 0, 0);
}

void WindowPublishing::frameDecoded(const DecoderContext& context, const telemetry::DecodedFrame& frame)
{
    const FrameReport report = MakeFrameReport(context, frame);
    announceParameters(context, report);
    publishing_->publish(report);
}

// The window's thread: frames come one at a time.
void WindowPublishing::announceParameters(const DecoderContext& context, const FrameReport& frame)
{
    if (announced_ && announced_->parameterCount == frame.parameterCount && announced_->names == frame.names
        && announced_->units == frame.units)
        return;
    announced_ = frame;
    publishing_->announce(context, rules_);
}

void WindowPublishing::watchRulesChanged(const DecoderContext&, const watch::WatchRules& rules)
{
    rules_ = rules;
    announced_.reset();
}

std::string WindowPublishing::takeNotice()
{
    const std::lock_guard lock(mutex_);
    if (pending_.empty())
        return {};
    std::string text = std::move(pending_.front());
    pending_.pop_front();
    return text;
}

void WindowPublishing::windowDestroyed()
{
    const std::lock_guard lock(mutex_);
    window_ = nullptr;
}

void WindowPublishing::finish(std::chrono::milliseconds limit) { publishing_->finish(limit); }

void WindowPublishing::notice(NoticeKind kind, const std::string& text)
{
    platform::WriteText(errors_, std::string(DesktopProgram) + ": " + text + "\n");
    const bool shown = kind == NoticeKind::Trouble || kind == NoticeKind::Dropping;
    const std::lock_guard lock(mutex_);
    if (!shown || !shown_.insert(kind).second)
        return;
    pending_.push_back("MQTT: " + text);
    if (window_ != nullptr)
        window_->post(NoticeMessage, 0, 0);
}

} // namespace cli
