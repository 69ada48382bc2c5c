// The samples-folder setting as Windows stores it: only a string value the
// ANSI code page can spell counts.

#include "platform/Platform.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

HKEY openKey()
{
    wchar_t key[256];
    int i = 0;
    for (; platform::kSettingsKey[i] != 0; ++i)
        key[i] = wchar_t(platform::kSettingsKey[i]);
    key[i] = 0;
    HKEY hkey = nullptr;
    RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hkey, nullptr);
    return hkey;
}

void writeValue(DWORD type, const void* data, DWORD bytes)
{
    HKEY hkey = openKey();
    ASSERT_NE(hkey, nullptr);
    RegSetValueExW(hkey, L"samples_folder", 0, type, static_cast<const BYTE*>(data), bytes);
    RegCloseKey(hkey);
}

std::wstring readRaw(DWORD& type)
{
    HKEY hkey = openKey();
    wchar_t buffer[600] = {};
    DWORD bytes = sizeof buffer - sizeof(wchar_t);
    type = REG_NONE;
    const LONG rc = RegQueryValueExW(hkey, L"samples_folder", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bytes);
    RegCloseKey(hkey);
    return rc == ERROR_SUCCESS ? std::wstring(buffer) : std::wstring();
}

void writeString(const std::wstring& s)
{
    writeValue(REG_SZ, s.c_str(), DWORD((s.size() + 1) * sizeof(wchar_t)));
}

}  // namespace

TEST(SamplesFolderSetting, OnlyRepresentableStringsCount)
{
    DWORD originalType = 0;
    const std::wstring original = readRaw(originalType);

    char folder[platform::kFolderCapacity];

    writeString(L"C:\\Samples\\Guitar");
    EXPECT_TRUE(platform::readSamplesFolder(folder));
    EXPECT_STREQ(folder, "C:\\Samples\\Guitar");

    // Latin-1 letters are part of the Western code page.
    writeString(L"C:\\Gitarren\\Kl\u00e4nge");
    EXPECT_TRUE(platform::readSamplesFolder(folder));
    EXPECT_STREQ(folder, "C:\\Gitarren\\Kl\xe4nge");

    // A letter the code page lacks would name some other folder.
    writeString(L"C:\\\u4e2d\u6587");
    EXPECT_FALSE(platform::readSamplesFolder(folder));
    EXPECT_STREQ(folder, "");

    const DWORD number = 42;
    writeValue(REG_DWORD, &number, sizeof number);
    EXPECT_FALSE(platform::readSamplesFolder(folder));

    const wchar_t binary[] = L"C:\\x";
    writeValue(REG_BINARY, binary, sizeof binary);
    EXPECT_FALSE(platform::readSamplesFolder(folder));

    // 300 characters do not fit the 512-byte query: no folder.
    writeString(std::wstring(300, L'a'));
    EXPECT_FALSE(platform::readSamplesFolder(folder));

    writeValue(originalType == REG_NONE ? REG_SZ : originalType, original.c_str(),
               DWORD((original.size() + 1) * sizeof(wchar_t)));
}
