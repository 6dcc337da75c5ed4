// The manifest and version resource that each built program carries, read back as Windows
// reads them: the version through the system's version API, the manifest as the resource the
// loader takes it from.
#include "program_list.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

// The system's headers last, after every header of ours.
#include <windows.h>

// A program in a test's name and messages.
void PrintTo(const BuiltProgram& program, std::ostream* out) { *out << program.name; }

namespace {

std::wstring Wide(const std::string& utf8)
{
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
    return wide;
}

std::string Utf8(std::wstring_view wide)
{
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), length, nullptr,
                          nullptr);
    return utf8;
}

// The four numbers of a version "1.1" or "1.2.3" as the fixed part of a version resource
// holds them, unnamed ones 0.
std::vector<DWORD> VersionNumbers(const std::string& version)
{
    std::vector<DWORD> numbers;
    std::size_t at = 0;
    while (at <= version.size() && numbers.size() < 4) {
        const std::size_t end = std::min(version.find('.', at), version.size());
        numbers.push_back(static_cast<DWORD>(std::stoul(version.substr(at, end - at))));
        at = end + 1;
    }
    numbers.resize(4, 0);
    return numbers;
}

class VersionResource {
public:
    explicit VersionResource(const std::string& path)
    {
        const std::wstring file = Wide(path);
        DWORD ignored = 0;
        data_.resize(::GetFileVersionInfoSizeW(file.c_str(), &ignored));
        if (data_.empty() || !::GetFileVersionInfoW(file.c_str(), 0, static_cast<DWORD>(data_.size()), data_.data()))
            data_.clear();
    }
    bool found() const { return !data_.empty(); }

    const VS_FIXEDFILEINFO* fixed() const
    {
        void* value = nullptr;
        UINT size = 0;
        if (!::VerQueryValueW(data_.data(), L"\\", &value, &size) || size < sizeof(VS_FIXEDFILEINFO))
            return nullptr;
        return static_cast<const VS_FIXEDFILEINFO*>(value);
    }

    // A text of the US English table, as Explorer's Properties show it.
    std::string text(const wchar_t* name) const
    {
        const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
        void* value = nullptr;
        UINT length = 0;
        if (!::VerQueryValueW(data_.data(), path.c_str(), &value, &length) || length == 0)
            return "(none)";
        return Utf8(std::wstring_view(static_cast<const wchar_t*>(value), length - 1));
    }

private:
    std::vector<char> data_;
};

// The manifest the loader reads when it starts the program: resource 1 of type RT_MANIFEST.
std::string EmbeddedManifest(const std::string& path)
{
    const HMODULE module =
        ::LoadLibraryExW(Wide(path).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (module == nullptr)
        return {};
    std::string text;
    const HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)); // RT_MANIFEST
    const HGLOBAL loaded = found != nullptr ? ::LoadResource(module, found) : nullptr;
    if (loaded != nullptr)
        text.assign(static_cast<const char*>(::LockResource(loaded)), ::SizeofResource(module, found));
    ::FreeLibrary(module);
    return text;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class ProgramResources : public ::testing::TestWithParam<BuiltProgram> {};

TEST_P(ProgramResources, TheVersionIsTheProjectsWithTheProgramsNamesAndDescription)
{
    const BuiltProgram& program = GetParam();
    const VersionResource version(program.path);
    ASSERT_TRUE(version.found()) << program.path << " has no version resource";
    const VS_FIXEDFILEINFO* fixed = version.fixed();
    ASSERT_NE(fixed, nullptr);
    const std::vector<DWORD> numbers = VersionNumbers(KORVALE_VERSION); // the project's
    const std::vector<DWORD> file = {HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
                                     HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS)};
    const std::vector<DWORD> product = {HIWORD(fixed->dwProductVersionMS), LOWORD(fixed->dwProductVersionMS),
                                        HIWORD(fixed->dwProductVersionLS), LOWORD(fixed->dwProductVersionLS)};
    EXPECT_EQ(file, numbers);
    EXPECT_EQ(product, numbers);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    EXPECT_EQ(version.text(L"ProductName"), "KORVALE");
    EXPECT_EQ(version.text(L"ProductVersion"), KORVALE_VERSION);
    EXPECT_EQ(version.text(L"FileVersion"), KORVALE_VERSION);
    EXPECT_EQ(version.text(L"FileDescription"), program.description);
    EXPECT_EQ(version.text(L"OriginalFilename"), program.name + ".exe");
    EXPECT_EQ(version.text(L"InternalName"), program.name);
    EXPECT_EQ(version.text(L"CompanyName"), "Brellmoor");
}

// Every program runs with the rights of whoever starts it and draws at each monitor's own
// resolution; the window's controls are Common Controls 6 and its texts keep the system's
// code page (they are Windows-1252), a console program's code page is UTF-8.
TEST_P(ProgramResources, TheManifestAsksForTheUsersRightsAndEachMonitorsResolution)
{
    const BuiltProgram& program = GetParam();
    const std::string manifest = EmbeddedManifest(program.path);
    ASSERT_FALSE(manifest.empty()) << program.path << " has no manifest";
    EXPECT_TRUE(Has(manifest, "<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>")) << manifest;
    EXPECT_TRUE(Has(manifest, ">PerMonitorV2, PerMonitor</dpiAwareness>")) << manifest;
    EXPECT_TRUE(Has(manifest, ">true/pm</dpiAware>")) << manifest;
    EXPECT_TRUE(Has(manifest, "name=\"Brellmoor.KORVALE." + program.name + "\"")) << manifest;
    const bool commonControls6 = Has(manifest, "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"");
    const bool utf8CodePage = Has(manifest, ">UTF-8</activeCodePage>");
    EXPECT_EQ(commonControls6, program.window) << manifest;
    EXPECT_EQ(utf8CodePage, !program.window) << manifest;
}

INSTANTIATE_TEST_SUITE_P(Built, ProgramResources, ::testing::ValuesIn(BuiltPrograms),
                         [](const ::testing::TestParamInfo<BuiltProgram>& shown) {
                             std::string name;
                             for (const char c : shown.param.name)
                                 name += c == '-' ? '_' : c;
                             return name;
                         });

} // namespace
