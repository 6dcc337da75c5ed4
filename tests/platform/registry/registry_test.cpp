// The registry backends behind one face: the in-memory store the tests use, and the system's
// own (the file store on Linux, the Windows registry on Windows).
#include "support/memory_registry.h"
#include "system_store_for_tests.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

using namespace platform;

namespace {

constexpr char Subkey[] = "Software\\Brellmoor\\KORVALE";
constexpr std::uint32_t ReadWrite = KEY_QUERY_VALUE | KEY_SET_VALUE;

// Both backends, behind one face, with what each test needs to look inside.
struct Backend {
    virtual ~Backend() = default;
    virtual Registry& registry() = 0;
    virtual bool keyExists(std::string_view subkey) = 0;
    virtual std::size_t openKeys() = 0;
};

struct MemoryBackend final : Backend {
    MemoryRegistry store;
    Registry& registry() override { return store; }
    bool keyExists(std::string_view subkey) override { return store.keyExists(subkey); }
    std::size_t openKeys() override { return store.openKeyCount(); }
};

// The system's own store, in a place of the test's own.
struct SystemBackend final : Backend {
    SystemStoreForTests store;
    Registry& registry() override { return store.registry(); }
    bool keyExists(std::string_view subkey) override { return store.keyExists(subkey); }
    std::size_t openKeys() override { return store.openKeys(); }
};

using BackendFactory = std::function<std::unique_ptr<Backend>()>;

class RegistryBackends : public testing::TestWithParam<BackendFactory> {
protected:
    RegistryKeyHandle open(std::uint32_t access = ReadWrite)
    {
        RegistryKeyHandle key = nullptr;
        EXPECT_EQ(registry().createKey(PredefinedKey::LocalMachine, Subkey, access, &key), ERROR_SUCCESS);
        return key;
    }
    Registry& registry() { return backend->registry(); }

    std::unique_ptr<Backend> backend = GetParam()();
};

TEST_P(RegistryBackends, CreatingAKeyCreatesEveryLevelAndHandsOutOneHandle)
{
    EXPECT_FALSE(backend->keyExists("Software\\Brellmoor"));
    RegistryKeyHandle key = open();
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(backend->keyExists("Software"));
    EXPECT_TRUE(backend->keyExists("Software\\Brellmoor"));
    EXPECT_TRUE(backend->keyExists(Subkey));
    EXPECT_EQ(backend->openKeys(), 1u);
    registry().closeKey(key);
    EXPECT_EQ(backend->openKeys(), 0u);
    registry().closeKey(key);     // a closed handle is not closed twice
    registry().closeKey(nullptr); // nor is no handle at all
    char buffer[30];
    EXPECT_EQ(registry().queryValue(key, "NumParameters", buffer, sizeof buffer), ERROR_INVALID_PARAMETER);
}

TEST_P(RegistryBackends, QueryFailsUnlessTheDataAndItsNulFit)
{
    RegistryKeyHandle key = open();
    const std::string text29(29, 'x');
    ASSERT_EQ(registry().setStringValue(key, "Fits", text29), ERROR_SUCCESS);
    ASSERT_EQ(registry().setStringValue(key, "TooLong", text29 + "y"), ERROR_SUCCESS);
    ASSERT_EQ(registry().setStringValue(key, "Empty", ""), ERROR_SUCCESS);

    char buffer[30];
    ASSERT_EQ(registry().queryValue(key, "Fits", buffer, sizeof buffer), ERROR_SUCCESS);
    EXPECT_EQ(std::string(buffer), text29);

    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(registry().queryValue(key, "TooLong", buffer, sizeof buffer), ERROR_MORE_DATA);
    EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(30, '#')) << "a failed query leaves the buffer";
    EXPECT_EQ(registry().queryValue(key, "Fits", buffer, 29), ERROR_MORE_DATA);
    EXPECT_EQ(registry().queryValue(key, "Empty", buffer, 0), ERROR_MORE_DATA);

    ASSERT_EQ(registry().queryValue(key, "Empty", buffer, 1), ERROR_SUCCESS);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(registry().queryValue(key, "Missing", buffer, sizeof buffer), ERROR_FILE_NOT_FOUND);
    registry().closeKey(key);
}

TEST_P(RegistryBackends, SettingReplacesTheValueAndKeepsEightBitBytes)
{
    RegistryKeyHandle key = open();
    ASSERT_EQ(registry().setStringValue(key, "ParameterUnits1", "long old text"), ERROR_SUCCESS);
    ASSERT_EQ(registry().setStringValue(key, "ParameterUnits1",
                                        "\xB0"
                                        "C"),
              ERROR_SUCCESS);
    char buffer[30];
    ASSERT_EQ(registry().queryValue(key, "ParameterUnits1", buffer, sizeof buffer), ERROR_SUCCESS);
    EXPECT_STREQ(buffer,
                 "\xB0"
                 "C");
    registry().closeKey(key);
}

TEST_P(RegistryBackends, AKeyGrantsOnlyTheRightsAskedFor)
{
    RegistryKeyHandle writer = open(ReadWrite);
    ASSERT_EQ(registry().setStringValue(writer, "NumParameters", "3"), ERROR_SUCCESS);
    RegistryKeyHandle reader = open(KEY_QUERY_VALUE);
    RegistryKeyHandle setter = open(KEY_SET_VALUE);
    char buffer[30];
    EXPECT_EQ(registry().queryValue(reader, "NumParameters", buffer, sizeof buffer), ERROR_SUCCESS);
    EXPECT_EQ(registry().setStringValue(reader, "NumParameters", "4"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(registry().queryValue(setter, "NumParameters", buffer, sizeof buffer), ERROR_ACCESS_DENIED);
    EXPECT_EQ(registry().setStringValue(setter, "NumParameters", "5"), ERROR_SUCCESS);
    for (RegistryKeyHandle key : {writer, reader, setter})
        registry().closeKey(key);
    EXPECT_EQ(backend->openKeys(), 0u);
}

TEST_P(RegistryBackends, NamesThatCouldLeaveTheKeyAreRefused)
{
    RegistryKeyHandle key = open();
    char buffer[30];
    const std::string_view names[] = {"", ".", "..", "../Escape", "a/b", "x..y", std::string_view("a\0b", 3)};
    for (const std::string_view name : names) {
        EXPECT_EQ(registry().setStringValue(key, name, "1"), ERROR_INVALID_PARAMETER) << name;
        EXPECT_EQ(registry().queryValue(key, name, buffer, sizeof buffer), ERROR_INVALID_PARAMETER) << name;
    }
    registry().closeKey(key);
    for (const char* subkey : {"Software\\..\\Escape", "Software\\\\KORVALE", "Soft/ware", "", "Software\\"}) {
        RegistryKeyHandle bad = key; // any stale value is cleared
        EXPECT_EQ(registry().createKey(PredefinedKey::LocalMachine, subkey, ReadWrite, &bad), ERROR_INVALID_PARAMETER)
            << subkey;
        EXPECT_EQ(bad, nullptr);
    }
    EXPECT_EQ(backend->openKeys(), 0u);
}

INSTANTIATE_TEST_SUITE_P(, RegistryBackends,
                         testing::Values(BackendFactory([] { return std::make_unique<MemoryBackend>(); }),
                                         BackendFactory([] { return std::make_unique<SystemBackend>(); })),
                         [](const auto& test) { return test.index == 0 ? "Memory" : "System"; });

TEST(MemoryRegistry, AReadOnlyKeyOpensOnlyForQueryingAndCannotBeCreated)
{
    MemoryRegistry store;
    RegistryKeyHandle key = nullptr;
    store.setReadOnly(Subkey, true);
    EXPECT_EQ(store.createKey(PredefinedKey::LocalMachine, Subkey, KEY_QUERY_VALUE, &key), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(store.keyExists(Subkey));

    store.storeValue(Subkey, "NumParameters", "4");
    EXPECT_EQ(store.createKey(PredefinedKey::LocalMachine, Subkey, ReadWrite, &key), ERROR_ACCESS_DENIED);
    EXPECT_EQ(key, nullptr);
    ASSERT_EQ(store.createKey(PredefinedKey::LocalMachine, Subkey, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
    char buffer[30];
    ASSERT_EQ(store.queryValue(key, "NumParameters", buffer, sizeof buffer), ERROR_SUCCESS);
    EXPECT_STREQ(buffer, "4");
    store.closeKey(key);

    store.setReadOnly(Subkey, false);
    EXPECT_EQ(store.createKey(PredefinedKey::LocalMachine, Subkey, ReadWrite, &key), ERROR_SUCCESS);
    store.closeKey(key);
}

} // namespace
