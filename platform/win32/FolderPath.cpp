#include "platform/win32/FolderPath.h"

#include <shlobj.h>
#include <shlwapi.h>

#include <memory>
#include <vector>

namespace win32 {
namespace {

struct ItemListFree {
    void operator()(ITEMIDLIST* list) const { ILFree(list); }
};

// The item's name in its folder, as the file system spells it.
std::optional<std::wstring> NameInFolder(PCIDLIST_ABSOLUTE item) {
    IShellFolder* parent = nullptr;
    PCUITEMID_CHILD last = nullptr;
    if (FAILED(SHBindToParent(item, IID_IShellFolder, reinterpret_cast<void**>(&parent), &last))) return std::nullopt;
    STRRET name{};
    wchar_t* text = nullptr;
    std::optional<std::wstring> result;
    if (SUCCEEDED(parent->GetDisplayNameOf(last, SHGDN_INFOLDER | SHGDN_FORPARSING, &name)) &&
        SUCCEEDED(StrRetToStrW(&name, last, &text))) {
        result = text;
        CoTaskMemFree(text);
    }
    parent->Release();
    return result;
}

}  // namespace

std::optional<std::wstring> FileSystemPath(PCIDLIST_ABSOLUTE item) {
    std::vector<wchar_t> buffer(32768);  // the longest path Windows has
    if (!SHGetPathFromIDListEx(item, buffer.data(), DWORD(buffer.size()), GPFIDL_DEFAULT)) return std::nullopt;
    std::wstring path(buffer.data());
    if (path.size() < MAX_PATH - 1 || ILIsEmpty(item)) return path;  // short enough never to have been cut
    const std::unique_ptr<ITEMIDLIST, ItemListFree> parent(ILClone(item));
    if (!parent || !ILRemoveLastID(parent.get())) return std::nullopt;
    const std::optional<std::wstring> parentPath = FileSystemPath(parent.get());
    const std::optional<std::wstring> name = NameInFolder(item);
    if (!parentPath || !name || name->empty()) return std::nullopt;
    return *parentPath + (parentPath->ends_with(L'\\') ? L"" : L"\\") + *name;
}

}  // namespace win32
