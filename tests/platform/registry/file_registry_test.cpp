// The file store: a key is a directory, a value a file holding exactly its text.
#include "platform/registry/file_registry.h"

#include "support/child_process.h"
#include "support/environment_variable.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace platform;

namespace {

constexpr char Subkey[] = "Software\\Brellmoor\\KORVALE";
constexpr std::uint32_t ReadWrite = KEY_QUERY_VALUE | KEY_SET_VALUE;

std::string ReadFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class FileRegistryTest : public testing::Test {
protected:
    fs::path keyDirectory() const
    {
        return scratch.path() / "HKEY_LOCAL_MACHINE" / "Software" / "Brellmoor" / "KORVALE";
    }
    RegistryKeyHandle open(std::uint32_t access = ReadWrite)
    {
        RegistryKeyHandle key = nullptr;
        EXPECT_EQ(store.createKey(PredefinedKey::LocalMachine, Subkey, access, &key), ERROR_SUCCESS);
        return key;
    }

    ScratchDirectory scratch;
    FileRegistry store{scratch.path()};
};

TEST_F(FileRegistryTest, AValueIsAFileHoldingExactlyItsTextAndNothingElseIsLeft)
{
    RegistryKeyHandle key = open();
    ASSERT_EQ(store.setStringValue(key, "NumParameters", "3"), ERROR_SUCCESS);
    ASSERT_EQ(store.setStringValue(key, "NumParameters", "4"), ERROR_SUCCESS);
    store.closeKey(key);
    EXPECT_EQ(ReadFile(keyDirectory() / "NumParameters"), "4");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(keyDirectory()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"NumParameters"}) << "no temporary file stays behind";
    EXPECT_EQ(fs::status(keyDirectory() / "NumParameters").permissions() & fs::perms::others_read,
              fs::perms::others_read);
}

TEST_F(FileRegistryTest, AFileEditedByHandIsReadAsItsBytesAndOnlyRegularFilesCanBeRead)
{
    RegistryKeyHandle key = open();
    std::ofstream(keyDirectory() / "NumParameters", std::ios::binary) << "5\n";
    fs::create_directory(keyDirectory() / "ParameterName1");                  // not a value
    ASSERT_EQ(mkfifo((keyDirectory() / "ParameterUnits1").c_str(), 0644), 0); // nor is this, and it must not stall
    char buffer[30];
    ASSERT_EQ(store.queryValue(key, "NumParameters", buffer, sizeof buffer), ERROR_SUCCESS);
    EXPECT_STREQ(buffer, "5\n");
    // Something is there, so the value is not missing: it cannot be read.
    EXPECT_EQ(store.queryValue(key, "ParameterName1", buffer, sizeof buffer), ERROR_CANTREAD);
    EXPECT_EQ(store.queryValue(key, "ParameterUnits1", buffer, sizeof buffer), ERROR_CANTREAD);
    EXPECT_EQ(store.queryValue(key, "ParameterOffset1", buffer, sizeof buffer), ERROR_FILE_NOT_FOUND);
    store.closeKey(key);
}

TEST_F(FileRegistryTest, AKeyBelowARegularFileCannotBeCreated)
{
    std::ofstream(scratch.path() / "HKEY_LOCAL_MACHINE") << "not a directory";
    RegistryKeyHandle key = nullptr;
    EXPECT_EQ(store.createKey(PredefinedKey::LocalMachine, Subkey, KEY_QUERY_VALUE, &key), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
    FileRegistry nowhere{fs::path()};
    EXPECT_EQ(nowhere.createKey(PredefinedKey::LocalMachine, Subkey, KEY_QUERY_VALUE, &key), ERROR_PATH_NOT_FOUND);
}

// Directory permissions do not bind root, so the check runs in a child that has given up root.
TEST_F(FileRegistryTest, AKeyDirectoryTheUserMayNotWriteOpensOnlyForQuerying)
{
    RegistryKeyHandle key = open();
    ASSERT_EQ(store.setStringValue(key, "NumParameters", "4"), ERROR_SUCCESS);
    store.closeKey(key);
    fs::permissions(keyDirectory(),
                    fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec
                        | fs::perms::others_read | fs::perms::others_exec);

    const ChildResult child = RunInChild([&] {
        if (!BecomeUnprivileged())
            return 10;
        FileRegistry userStore{scratch.path()};
        RegistryKeyHandle userKey = nullptr;
        if (userStore.createKey(PredefinedKey::LocalMachine, Subkey, ReadWrite, &userKey) != ERROR_ACCESS_DENIED)
            return 11;
        if (userStore.createKey(PredefinedKey::LocalMachine, Subkey, KEY_QUERY_VALUE, &userKey) != ERROR_SUCCESS)
            return 12;
        char buffer[30];
        if (userStore.queryValue(userKey, "NumParameters", buffer, sizeof buffer) != ERROR_SUCCESS
            || std::string(buffer) != "4")
            return 13;
        userStore.closeKey(userKey);
        // A key below the read-only one cannot be created either.
        if (userStore.createKey(PredefinedKey::LocalMachine, "Software\\Brellmoor\\KORVALE\\Sub", KEY_QUERY_VALUE,
                                &userKey)
            != ERROR_ACCESS_DENIED)
            return 14;
        return 0;
    });
    EXPECT_TRUE(child.exited);
    EXPECT_EQ(child.exitCode, 0);
    EXPECT_EQ(ReadFile(keyDirectory() / "NumParameters"), "4");
}

TEST(DefaultRegistryRoot, ComesFromTheFirstVariableThatIsSet)
{
    {
        EnvironmentVariable registry("KORVALE_REGISTRY", "/srv/registry");
        EnvironmentVariable config("XDG_CONFIG_HOME", "/cfg");
        EXPECT_EQ(DefaultRegistryRoot(), fs::path("/srv/registry"));
    }
    {
        EnvironmentVariable registry("KORVALE_REGISTRY", nullptr);
        EnvironmentVariable config("XDG_CONFIG_HOME", "/cfg");
        EXPECT_EQ(DefaultRegistryRoot(), fs::path("/cfg/korvale/registry"));
    }
    {
        EnvironmentVariable registry("KORVALE_REGISTRY", "");
        EnvironmentVariable config("XDG_CONFIG_HOME", nullptr);
        EnvironmentVariable home("HOME", "/home/op");
        EXPECT_EQ(DefaultRegistryRoot(), fs::path("/home/op/.config/korvale/registry"));
    }
    {
        EnvironmentVariable registry("KORVALE_REGISTRY", nullptr);
        EnvironmentVariable config("XDG_CONFIG_HOME", nullptr);
        EnvironmentVariable home("HOME", nullptr);
        EXPECT_EQ(DefaultRegistryRoot(), fs::path());
    }
}

} // namespace
