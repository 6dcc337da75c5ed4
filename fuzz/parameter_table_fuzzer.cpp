// The input is the stored settings, one line each in the order of Settings below (bytes as
// another program might have stored them: any length, NULs included); settings after the
// last line are missing. The table loaded from them must hold 1 to 5 parameters and texts
// that end within their 30 bytes, must be what the settings now say, must show on the main
// window as loaded, must leave every setting it could read as it was stored, and must load
// again without another write.
#include "fuzz_check.h"

#include "context/decoder_context.h"
#include "platform/core/crt.h"
#include "settings/parameter_table.h"
#include "settings/setting_names.h"
#include "settings/settings_store.h"
#include "support/headless_dialog.h"
#include "support/memory_registry.h"
#include "support/service_scopes.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using settings::MaxParameters;
using settings::SettingSize;
using settings::TelemetryParameter;

const std::vector<std::string>& Settings = settings::AllSettingNames();

struct Row {
    int nameLabel, unitsLabel;
};
constexpr Row Rows[MaxParameters] = {{1019, 1021}, {1022, 1023}, {1025, 1026}, {1028, 1029}, {1034, 1035}};

// What a reader of the setting gets: the text up to its first NUL, when it fits.
std::optional<std::string> Readable(const std::optional<std::string>& stored)
{
    if (!stored || stored->size() >= SettingSize)
        return std::nullopt;
    return std::string(stored->c_str());
}

class Table {
public:
    explicit Table(platform::MemoryRegistry& registry) : registry_(registry) {}

    // The table as loaded, with every text byte garbage beforehand so that a missing NUL shows.
    const DecoderContext& load()
    {
        context_->MainWindowHandle = &window_;
        context_->NumParameters = 0;
        for (TelemetryParameter& parameter : context_->parameters) {
            std::memset(parameter.name, 'x', sizeof parameter.name);
            std::memset(parameter.units, 'x', sizeof parameter.units);
        }
        settings::LoadParameters(*context_);
        return *context_;
    }

    std::optional<std::string> stored(const std::string& name) const
    {
        return registry_.value(settings::SettingsKey, name);
    }
    platform::HeadlessDialog& window() { return window_; }

private:
    platform::MemoryRegistry& registry_;
    platform::HeadlessDialog window_;
    std::unique_ptr<DecoderContext> context_ = std::make_unique<DecoderContext>();
};

bool SameNumber(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

void CheckText(const char (&text)[SettingSize], const std::optional<std::string>& now, int label,
               platform::HeadlessDialog& window)
{
    Require(std::memchr(text, '\0', SettingSize) != nullptr, "a text ends within its 30 bytes");
    Require(Readable(now) == std::string(text), "a text is what its setting now says");
    Require(window.control(label).text == text, "the window shows the text loaded");
}

void CheckNumber(double value, const std::optional<std::string>& before, const std::optional<std::string>& now)
{
    const std::optional<std::string> stored = Readable(now);
    Require(stored.has_value(), "a number setting is readable after loading");
    if (Readable(before)) {
        Require(SameNumber(value, platform::ParseDouble(*stored)), "a readable number is loaded as it reads");
        return;
    }
    const double written = platform::ParseDouble(*stored);
    Require(std::abs(written - value) <= 1e-5 * std::abs(value), "a default is written back in six digits");
}

void CheckTable(const DecoderContext& context, Table& table, const std::vector<std::optional<std::string>>& before)
{
    Require(context.NumParameters >= 1 && context.NumParameters <= MaxParameters, "1 to 5 parameters are in use");
    const std::optional<std::string> count = Readable(table.stored(Settings[0]));
    Require(count.has_value(), "the count setting is readable after loading");
    const int read = platform::ParseInt(*count);
    Require(context.NumParameters == (read >= 1 && read <= MaxParameters ? read : settings::DefaultNumParameters),
            "the count is what its setting reads as, else the default");
    for (int n = 1; n <= MaxParameters; ++n) {
        const TelemetryParameter& parameter = context.parameters[n - 1];
        const std::size_t first = static_cast<std::size_t>(1 + 4 * (n - 1));
        const Row& row = Rows[n - 1];
        CheckText(parameter.name, table.stored(Settings[first]), row.nameLabel, table.window());
        CheckNumber(parameter.offset, before[first + 1], table.stored(Settings[first + 1]));
        CheckNumber(parameter.multiplier, before[first + 2], table.stored(Settings[first + 2]));
        CheckText(parameter.units, table.stored(Settings[first + 3]), row.unitsLabel, table.window());
        Require(table.window().control(row.nameLabel).visible == (n <= context.NumParameters),
                "exactly the rows in use are shown");
    }
}

bool SameTexts(const DecoderContext& a, const DecoderContext& b)
{
    if (a.NumParameters != b.NumParameters)
        return false;
    for (int n = 0; n < MaxParameters; ++n)
        if (std::strcmp(a.parameters[n].name, b.parameters[n].name) != 0
            || std::strcmp(a.parameters[n].units, b.parameters[n].units) != 0)
            return false;
    return true;
}

std::vector<std::optional<std::string>> StoredNow(const platform::MemoryRegistry& registry)
{
    std::vector<std::optional<std::string>> values;
    for (const std::string& name : Settings)
        values.push_back(registry.value(settings::SettingsKey, name));
    return values;
}

std::vector<std::optional<std::string>> Store(platform::MemoryRegistry& registry, std::string_view input)
{
    std::vector<std::optional<std::string>> values(Settings.size());
    for (std::size_t i = 0; i < Settings.size() && !input.empty(); ++i) {
        const std::size_t end = std::min(input.find('\n'), input.size());
        values[i] = std::string(input.substr(0, end));
        registry.storeValue(settings::SettingsKey, Settings[i], *values[i]);
        input.remove_prefix(std::min(end + 1, input.size()));
    }
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    platform::MemoryRegistry registry;
    const RegistryScope installed(registry);
    const auto before = Store(registry, std::string_view(reinterpret_cast<const char*>(data), size));

    Table first(registry);
    const DecoderContext& loaded = first.load();
    CheckTable(loaded, first, before);
    Require(registry.openKeyCount() == 0, "every key opened is closed again");
    Require(first.window().messageBoxes().size() <= 1, "a load tells what it could not use in one message");
    for (std::size_t i = 0; i < Settings.size(); ++i)
        Require(!Readable(before[i]) || registry.value(settings::SettingsKey, Settings[i]) == before[i],
                "a setting that could be read is never written over");

    // The defaults written back are read on the next run (an offset in six digits then), and
    // from there on nothing changes.
    const auto settled = StoredNow(registry);
    const int written = registry.valuesSet();
    Table again(registry);
    const DecoderContext& reloaded = again.load();
    CheckTable(reloaded, again, settled);
    Require(registry.valuesSet() == written, "a second load writes nothing");
    Require(SameTexts(reloaded, loaded), "a second load gives the same count, names and units");
    return 0;
}
