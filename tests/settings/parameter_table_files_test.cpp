// The parameter table on the Linux file store: what a first run leaves, and values the user
// may not read or that are not files.
#include "settings/parameter_table.h"

#include "context/decoder_context.h"
#include "platform/registry/file_registry.h"
#include "support/child_process.h"
#include "support/file_text.h"
#include "support/headless_dialog.h"
#include "support/scratch_directory.h"
#include "support/service_scopes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/stat.h>

namespace {

TEST(ParameterTableOnFiles, TheFirstRunLeavesTwentyOneFilesThatTheSecondRunReads)
{
    ScratchDirectory scratch;
    platform::FileRegistry store{scratch.path()};
    RegistryScope installed{store};
    auto context = std::make_unique<DecoderContext>();
    settings::LoadParameters(*context); // without a window: only the table is filled
    EXPECT_EQ(context->parameters[0].offset, 72.73292);
    const auto key = scratch.path() / "HKEY_LOCAL_MACHINE" / "Software" / "Brellmoor" / "KORVALE";
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(key))
        ++files;
    EXPECT_EQ(files, 21u);
    settings::LoadParameters(*context);
    EXPECT_EQ(context->parameters[0].offset, 72.7329);
    EXPECT_STREQ(context->parameters[0].units,
                 "\xB0"
                 "C");
    EXPECT_EQ(store.openKeyCount(), 0u);
}

std::filesystem::path KeyDirectory(const std::filesystem::path& root)
{
    return root / "HKEY_LOCAL_MACHINE" / "Software" / "Brellmoor" / "KORVALE";
}

// A calibrated offset that the user may not read, in a key directory the user may write: the
// default used to be renamed over it.
TEST(ParameterTableOnFiles, AValueFileTheUserMayNotReadKeepsItsTextAndMode)
{
    namespace fs = std::filesystem;
    ScratchDirectory scratch;
    platform::FileRegistry store{scratch.path()};
    RegistryScope installed{store};
    const fs::path key = KeyDirectory(scratch.path());
    fs::create_directories(key);
    fs::permissions(key, fs::perms::all);
    std::ofstream(key / "ParameterOffset1") << "70.125";
    fs::permissions(key / "ParameterOffset1", fs::perms::owner_read | fs::perms::owner_write);

    const ChildResult child = RunInChild([] {
        if (!BecomeUnprivileged())
            return 10;
        platform::HeadlessDialog window;
        auto context = std::make_unique<DecoderContext>();
        context->MainWindowHandle = &window;
        settings::LoadParameters(*context);
        if (context->parameters[0].offset != 72.73292)
            return 11;
        const bool told = window.messageBoxes().size() == 1
            && window.messageBoxes()[0].text.find("ParameterOffset1 (access denied)") != std::string::npos;
        return told ? 0 : 12;
    });
    EXPECT_TRUE(child.exited);
    EXPECT_EQ(child.exitCode, 0);
    EXPECT_EQ(ReadFileText((key / "ParameterOffset1").string()), "70.125");
    EXPECT_EQ(fs::status(key / "ParameterOffset1").permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(fs::exists(key / "ParameterOffset2")) << "the missing ones were written";
}

// A value file that holds no number, as a user's editor left it: told, and not touched.
TEST(ParameterTableOnFiles, AValueFileThatHoldsNoNumberIsToldAndLeftAlone)
{
    namespace fs = std::filesystem;
    ScratchDirectory scratch;
    platform::FileRegistry store{scratch.path()};
    RegistryScope installed{store};
    const fs::path key = KeyDirectory(scratch.path());
    fs::create_directories(key);
    std::ofstream(key / "ParameterOffset1") << "abc";
    std::ofstream(key / "NumParameters") << "three";
    const fs::file_time_type written = fs::last_write_time(key / "ParameterOffset1") - std::chrono::hours(24);
    fs::last_write_time(key / "ParameterOffset1", written);
    fs::last_write_time(key / "NumParameters", written);

    platform::HeadlessDialog window;
    auto context = std::make_unique<DecoderContext>();
    context->MainWindowHandle = &window;
    settings::LoadParameters(*context);
    EXPECT_EQ(context->parameters[0].offset, 0.0);
    EXPECT_EQ(context->NumParameters, 3);
    ASSERT_EQ(window.messageBoxes().size(), 1u);
    EXPECT_EQ(window.messageBoxes()[0].text,
              "Could not use the settings NumParameters (\"three\" is not a whole number from 1 to 5: 3 applies for "
              "this run), ParameterOffset1 (\"abc\" is not a number: 0 applies for this run); the stored texts are "
              "kept until new values are saved");
    for (const char* name : {"ParameterOffset1", "NumParameters"}) {
        EXPECT_EQ(fs::last_write_time(key / name), written) << name;
    }
    EXPECT_EQ(ReadFileText((key / "ParameterOffset1").string()), "abc");
    EXPECT_EQ(ReadFileText((key / "NumParameters").string()), "three");
    EXPECT_TRUE(fs::exists(key / "ParameterMultiplier1")) << "the missing ones were written";
}

// Something other than a file in a value's place is there, so it is not replaced either.
TEST(ParameterTableOnFiles, AFifoInAValuesPlaceIsLeftAlone)
{
    ScratchDirectory scratch;
    platform::FileRegistry store{scratch.path()};
    RegistryScope installed{store};
    const std::filesystem::path key = KeyDirectory(scratch.path());
    std::filesystem::create_directories(key);
    ASSERT_EQ(mkfifo((key / "ParameterUnits2").c_str(), 0644), 0);
    platform::HeadlessDialog window;
    auto context = std::make_unique<DecoderContext>();
    context->MainWindowHandle = &window;
    settings::LoadParameters(*context);
    EXPECT_STREQ(context->parameters[1].units, "W");
    EXPECT_TRUE(std::filesystem::is_fifo(key / "ParameterUnits2"));
    ASSERT_EQ(window.messageBoxes().size(), 1u);
    EXPECT_EQ(window.messageBoxes()[0].text,
              "Could not read the setting ParameterUnits2 (not readable); its default "
              "applies for this run, and the stored value is kept");
}

} // namespace
