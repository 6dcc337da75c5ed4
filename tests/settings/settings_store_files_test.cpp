// The settings store on the Linux file store, as users with fewer rights meet it.
#include "settings/settings_store.h"

#include "platform/registry/file_registry.h"
#include "support/child_process.h"
#include "support/scratch_directory.h"
#include "support/service_scopes.h"

#include <gtest/gtest.h>

using settings::ReadSetting;
using settings::SettingSize;
using settings::WriteSetting;

namespace {

// The same through the file store, with a key directory that a user other than root may
// not write.
TEST(SettingsStoreOnFiles, AUserWhoMayOnlyReadStillReadsTheSettings)
{
    ScratchDirectory scratch;
    platform::FileRegistry store{scratch.path()};
    RegistryScope installed{store};
    ASSERT_EQ(WriteSetting("NumParameters", "4"), 1);
    const auto key = scratch.path() / "HKEY_LOCAL_MACHINE" / "Software" / "Brellmoor" / "KORVALE";
    namespace fs = std::filesystem;
    fs::permissions(key, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);

    const ChildResult child = RunInChild([] {
        if (!BecomeUnprivileged())
            return 10;
        char buffer[SettingSize];
        if (ReadSetting("NumParameters", buffer, sizeof buffer) != 1 || std::string(buffer) != "4")
            return 11;
        if (WriteSetting("NumParameters", "2") != 0)
            return 12;
        return 0;
    });
    EXPECT_TRUE(child.exited);
    EXPECT_EQ(child.exitCode, 0);
    char buffer[SettingSize];
    ASSERT_EQ(ReadSetting("NumParameters", buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "4");
    EXPECT_EQ(store.openKeyCount(), 0u);
}

TEST(SettingsStoreOnFiles, TheFirstReadCreatesTheKeyDirectoryWhereTheUserMay)
{
    ScratchDirectory scratch;
    platform::FileRegistry store{scratch.path()};
    RegistryScope installed{store};
    const auto key = scratch.path() / "HKEY_LOCAL_MACHINE" / "Software" / "Brellmoor" / "KORVALE";
    namespace fs = std::filesystem;

    fs::create_directory(scratch.path() / "HKEY_LOCAL_MACHINE");
    fs::permissions(scratch.path() / "HKEY_LOCAL_MACHINE",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const ChildResult child = RunInChild([&] {
        if (!BecomeUnprivileged())
            return 10;
        char buffer[SettingSize];
        return ReadSetting("NumParameters", buffer, sizeof buffer) == 0 && !fs::exists(key) ? 0 : 11;
    });
    EXPECT_TRUE(child.exited);
    EXPECT_EQ(child.exitCode, 0);

    char buffer[SettingSize];
    EXPECT_EQ(ReadSetting("NumParameters", buffer, sizeof buffer), 0);
    EXPECT_TRUE(fs::is_directory(key));
    EXPECT_TRUE(fs::is_empty(key));
}

} // namespace
