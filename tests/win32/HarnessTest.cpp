// The harness the Windows build's tests stand on: each runs under Wine in the locale ctest
// registered it for, in a prefix of the build's own, as a program that needs no DLL of the
// compiler's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>

#include "tests/win32/Win32TestSupport.h"

namespace {

// The DLLs a loaded program imports, from its PE import table.
std::vector<std::string> ImportedDlls(HMODULE module) {
    const auto* base = reinterpret_cast<const BYTE*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    std::vector<std::string> names;
    for (auto* import =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
         directory.VirtualAddress != 0 && import->Name != 0; ++import) {
        names.emplace_back(reinterpret_cast<const char*>(base + import->Name));
    }
    return names;
}

} // namespace

TEST(Harness, RunsInTheCodePageItWasRegisteredFor) {
    const UINT codePage = RegisteredCodePage();
    ASSERT_TRUE(codePage == 936 || codePage == 1252) << "ZR_TEST_CODE_PAGE is not set by ctest";
    EXPECT_EQ(::GetACP(), codePage);
    EXPECT_EQ(::GetOEMCP(), codePage == 936 ? 936u : 437u);
}

TEST(Harness, RunsUnderWineInTheBuildsOwnPrefix) {
    if (!RunsUnderWine()) {
        GTEST_SKIP() << "runs on Windows itself";
    }
    // The temporary directory lies in the prefix's C: drive, which the build tree holds.
    const std::wstring temp = TTempDirW::TempPath();
    EXPECT_TRUE(temp.starts_with(L"C:\\users\\")) << ToUtf8(temp);
    const char* binaryDir = std::getenv("ZR_TEST_BINARY_DIR");
    ASSERT_NE(binaryDir, nullptr);
    const char* prefix = std::getenv("WINEPREFIX");
    ASSERT_NE(prefix, nullptr);
    EXPECT_EQ(std::string(prefix), std::string(binaryDir) + "/wine/prefix");
}

TEST(Harness, ProgramNeedsNoRuntimeDllOfTheCompiler) {
    const std::vector<std::string> dlls = ImportedDlls(::GetModuleHandleW(nullptr));
    EXPECT_FALSE(dlls.empty());
    for (const std::string& dll : dlls) {
        // libstdc++-6.dll, libgcc_s_seh-1.dll, libwinpthread-1.dll: linked in, never shipped.
        EXPECT_FALSE(std::string(dll).starts_with("lib")) << dll << " would have to ship";
    }
}

TEST(Harness, ProbeGetsChineseArgumentsThroughCreateProcess) {
    TProbe probe({L"check-arguments", L"中文", L"網頁 空格.html", L"ä€", L"quote\"back\\"});
    EXPECT_EQ(probe.ReadLine(), "中文");
    EXPECT_EQ(probe.Finish(), 0u);
}
