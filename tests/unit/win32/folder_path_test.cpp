// The folder browser's choice as a path: whole, also where it is longer than MAX_PATH.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <string>
#include <vector>

#include "platform/win32/FolderPath.h"

namespace {

// Folders a/b/c/d/e under the temporary folder, each name 50 letters long, so that the
// deepest paths pass MAX_PATH; removed again at the end.
class DeepFolders : public testing::Test {
protected:
    void SetUp() override {
        CoInitialize(nullptr);
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        paths.push_back(std::wstring(temp) + L"figurine-folder-path-" + std::to_wstring(GetCurrentProcessId()));
        for (wchar_t letter = L'a'; letter <= L'e'; ++letter) paths.push_back(paths.back() + L"\\" + std::wstring(50, letter));
        for (const std::wstring& path : paths) ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + path).c_str(), nullptr));
    }
    void TearDown() override {
        for (auto path = paths.rbegin(); path != paths.rend(); ++path) RemoveDirectoryW((L"\\\\?\\" + *path).c_str());
        CoUninitialize();
    }

    // The shell's item of paths[depth], reached as the browser reaches it: from the first
    // folder (short enough to be parsed), one listed child at a time.
    PIDLIST_ABSOLUTE Item(std::size_t depth) const {
        PIDLIST_ABSOLUTE item = ILCreateFromPathW(paths[0].c_str());
        for (std::size_t level = 1; item && level <= depth; ++level) {
            IShellFolder* folder = nullptr;
            IShellFolder* desktop = nullptr;
            SHGetDesktopFolder(&desktop);
            const HRESULT bound = desktop->BindToObject(item, nullptr, IID_IShellFolder, reinterpret_cast<void**>(&folder));
            desktop->Release();
            IEnumIDList* children = nullptr;
            PITEMID_CHILD child = nullptr;
            if (SUCCEEDED(bound) && folder->EnumObjects(nullptr, SHCONTF_FOLDERS, &children) == S_OK) {
                if (children->Next(1, &child, nullptr) != S_OK) child = nullptr;
                children->Release();
            }
            if (folder) folder->Release();
            PIDLIST_ABSOLUTE next = child ? ILCombine(item, child) : nullptr;
            ILFree(child);
            ILFree(item);
            item = next;
        }
        return item;
    }

    std::vector<std::wstring> paths;
};

TEST_F(DeepFolders, PathsShorterAndLongerThanMaxPathComeBackWhole) {
    ASSERT_LT(paths[paths.size() - 2].size(), std::size_t(MAX_PATH));
    ASSERT_GT(paths.back().size(), std::size_t(MAX_PATH));
    for (std::size_t depth = 0; depth < paths.size(); ++depth) {
        const PIDLIST_ABSOLUTE item = Item(depth);
        if (!item) {
            EXPECT_GT(paths[depth].size(), std::size_t(MAX_PATH)) << "only a shell that keeps to MAX_PATH lists no deeper";
            continue;
        }
        EXPECT_EQ(win32::FileSystemPath(item), paths[depth]) << paths[depth].size() << " characters";
        ILFree(item);
    }
}

TEST(FolderPath, AnItemOutsideTheFileSystemHasNoPath) {
    CoInitialize(nullptr);
    PIDLIST_ABSOLUTE computer = nullptr;
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &computer), S_OK);
    EXPECT_EQ(win32::FileSystemPath(computer), std::nullopt);
    ILFree(computer);
    CoUninitialize();
}

}  // namespace
